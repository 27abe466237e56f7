#pragma once
// The life of one open packet: unpacking it into the Work path, the
// restart file, recognising its family from the files found there, opening
// it through msgbase::openPacket, settling an old reply packet, the packet
// menu (packet_menu.h), and the closing steps that build the reply packet,
// save the read marks into the packet, update "PACKETS.INF" and rename,
// move or delete the packet file.
//
// Invariant: at most one packet is open (openPacketState().is_open); while
// it is, msgbase::openedPacket() is its object and the restart file is
// open. A failed opening leaves nothing half-open: no packet object, no
// restart file.

#include <cstdint>
#include <string>

#include "packets/archiver.h"
#include "packets/packet_record.h"
#include "packets/open_request.h"
#include "packets/reply_packet.h"
#include "packets/restart_file.h"
#include "ui/hooks.h"

namespace quillon::packets {

// What the close dialog decided.
struct CloseChoices {
    bool save_bookmarks = false;
    bool description_set = false;
    std::string description;  // at most 70 characters
    bool rename = false;
    std::string new_name;     // at most 12 characters
    bool delete_packet = false;
    bool move = false;
    // The dialog has been shown for this packet: its boxes are the user's.
    bool initialised = false;
};

// What the life of the open packet keeps besides the facts its owner
// (msgbase::theOpenPacket()) holds: the identifier, the family, the
// archiver type and the reply-only (information-only) mode are asked of
// the owner.
struct OpenPacketState {
    bool is_open = false;
    bool restart = false;        // reopened after an interruption
    bool kept_unpacked = false;  // listed from its packet record, no archive to unpack
    std::string browse_dir;      // host path ending in "/"
    std::string file_name;       // the packet file (name, dot, extension)
    std::string omen_board;      // two characters, OMEN only
    std::string reply_extension;    // ".NEW", ".HRA", ".REP", OMEN the archiver's
    std::string reply_packet_path;  // in the Reply packets directory
    bool settled = false;           // the reply-packet-settled flag
    PacketRecord record{};          // updated at close
    CloseChoices choices;
    int64_t packet_time = 0;        // seconds since 1970
    uint32_t packet_size = 0;
    unsigned messages = 0;          // in the areas selectArea accepts
    unsigned personal = 0;
    bool replies_open = false;      // openReplies was called
    RestartFile restart_file;
};

OpenPacketState& openPacketState();
// Opens the open packet's reply store unless it is open, and tells the
// user what the store was found to need mending.
void openReplyStore(OpenPacketState& st);
// Back to no packet: every field cleared, the restart file closed (left
// on disk).
void resetOpenPacketState();

// The archiver seams of the opening, the closing and reply-only mode: the
// program's wiring plugs in the platform's program runner and the screen
// boxes; tests and benchmarks plug in others (nullptr empties a seam, which
// then falls back to those two). Benchmarks time the runner this way.
void setOpeningSeams(ProgramRunner* runner, ArchiverUi* ui);
ProgramRunner& openingRunner();
ArchiverUi& openingUi();
// The two seams by name ("runner", "ui").
ui::HookSlots openingSeamSlots();

// The packet family's name for the macros: "BW", "Hippo", "OMEN", "QWK";
// "" when no packet is open.
std::string formatName();

// The archiver type of the open packet, as its owner keeps it.
ArchiverType openArchiver();

// "Blue Wave", "Hippo", "OMEN", "QWK" for the information window.
std::string familyDisplayName(uint8_t family);

// The family the files of an unpacked packet in work_dir show: identifier
// + ".HD" Hippo, "CONTROL.DAT" QWK, any "NEWMSG??.TXT" OMEN, any "*.INF"
// Blue Wave (tested in this order); 0 when none is there.
uint8_t detectFamily(const std::string& work_dir, const std::string& identifier);

// The box that tells why msgbase::openPacket failed for a packet of this
// family (codes 1, 2, 4, 5, and OPEN_NOT_BUILT: "QWK packets are not
// supported yet"), shown for 5 seconds or until a key; nothing for other
// codes.
void showOpenResultBox(int code, uint8_t family);

// Opening steps up to the packet menu, for the packet the selection
// names. True when the packet is open. On false nothing is open and the
// user has been told why (or chose to give up).
bool beginPacket(const PacketSelection& selection);

// The closing steps, with the choices of openPacketState().choices. Does
// nothing when no packet is open.
void closeOpenedPacket();

// The reply packet to build for the open packet, with its reply count and
// whether offline-configuration changes are waiting to be sent (identifier,
// family and archiver from the packet's owner).
ReplyPacketJob replyPacketJobFor(const OpenPacketState& st, unsigned reply_count, bool pending);

// The whole visit: beginPacket, the packet menu until the close dialog
// ends with Enter, closeOpenedPacket. The screen is put back afterwards.
// False when the packet could not be opened.
bool openMailPacket(const PacketSelection& selection);

// Every change to replies, file requests or offline configuration asks
// this first and gives up on false: with an unsettled old reply packet the
// old reply packet dialog is shown (without its "not now" choice). True
// when the flag is (now) set or there is no old reply packet.
bool ensureReplyPacketSettled();

// The old reply packet dialog and what its choice does: load the reply
// packet into the reply store, delete it, or (when_opening only) leave it
// for later. Rewrites the restart file's flag unless in reply-only mode.
void settleOldReplyPacket(bool when_opening);

// Sums over the areas the open packet's selectArea accepts.
struct PacketTotals {
    unsigned messages = 0;
    unsigned personal = 0;
    unsigned unread = 0;
};
PacketTotals packetTotals(bool with_unread);

// Read percentage of a packet record: 0 without messages, else
// 100 - unread * 100 / messages, unread limited to messages.
uint8_t readPercentage(unsigned messages, unsigned unread);

// "dd Mon yy  hh:mm" in local time with the language file's months.
std::string packetTimeString(int64_t seconds);

}  // namespace quillon::packets

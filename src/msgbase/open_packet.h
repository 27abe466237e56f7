#pragma once
// The one owner of the open packet.
//
// OpenPacket holds everything that belongs to the packet being worked on:
// the family object behind MailPacket, the packet identifier, the family
// code, the archiver type, the information-only switch, the current
// MessageHeader, the header list of the reader screen and the settings the
// message base takes from the configuration, the language file and the
// preferences in use. There is one instance (theOpenPacket()); whoever needs
// one of these facts asks it, nobody keeps a copy.
//
// Life: openPacket() sets the facts of the request and makes and opens the
// family object; closePacket() closes and discards the object but keeps
// identifier, family and archiver, which the closing steps after it still
// need; end() clears them when the closing (or a failed opening) is done.
//
// The reply store's state lives in the family object (MailPacket's reply
// fields), and so ends with it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "msgbase/packet.h"

namespace quillon::msgbase {

// What the message base needs to know of the program around it, filled by
// whoever opens a packet (from the configuration, the language file and the
// effective preferences) so that the message base includes none of them.
struct PacketSettings {
    // The screen width and the configured margins give the text width.
    int screen_columns = 80;
    int left_margin = 0;
    int right_margin = 0;
    // "Strip RE: from subjects" of the preferences in use; refreshed each
    // time preferences are selected for another area.
    bool strip_re = false;
    // The Reply work path, where the reply store and the reply texts are
    // (a host path ending in "/"; empty: no reply store).
    std::string reply_work_dir;
    // The Work path, where the packet is unpacked and the area change list
    // ("OFFLINE.TMP") is kept (a host path ending in "/").
    std::string work_dir;
    // Month abbreviations for date texts (the language file's).
    std::array<std::string, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

// How a packet is to be opened.
struct OpenRequest {
    std::string base_path;        // directory + name up to and with the dot
    uint8_t family = 0;           // FAMILY_*
    std::string identifier;       // names the work files (Blue Wave may replace it)
    uint8_t archiver_type = 0;    // 0 AUX, 1 ZIP, 2 ARJ, 3 RAR, 4 LHA, 5 UC2
    bool information_only = false;
};

// Makes the object of a family.
using PacketFactory = std::unique_ptr<MailPacket> (*)();
// The message base's own family.
std::unique_ptr<MailPacket> makeBlueWavePacket();

class OpenPacket {
public:
    OpenPacket();
    OpenPacket(const OpenPacket&) = delete;
    OpenPacket& operator=(const OpenPacket&) = delete;

    // --- life -----------------------------------------------------------
    // Takes the facts of the request, makes the family's object and opens
    // it. OPEN_OK: it is the open packet. Otherwise the object is closed
    // and discarded, and open's result is returned: OPEN_NOT_BUILT when no
    // object of the family can be made yet, OPEN_NO_MEMORY when making it
    // fails. A packet object already open is closed first.
    int open(const OpenRequest& request);
    // Closes and discards the family object; nothing when none is open.
    // Identifier, family and archiver stay until end().
    void close();
    // Back to no packet: the object closed, every fact cleared, the header
    // list mode off. The factories, the formatter and the settings stay.
    void end();

    // --- the facts --------------------------------------------------------
    // The open family object, or nullptr.
    MailPacket* packet() const { return packet_.get(); }
    // The packet identifier: names every work file of the packet (at most 8
    // characters as packets carry it).
    const std::string& identifier() const { return identifier_; }
    // The Blue Wave family takes the identifier of its area file; an OMEN
    // packet is known as "RETURN" + board id once open.
    void setIdentifier(std::string_view identifier) { identifier_ = std::string(identifier); }
    uint8_t family() const { return family_; }
    // Stored in the host information file by saveAreaFile.
    uint8_t archiverType() const { return archiver_type_; }
    // Reply-only mode: only the area file is used.
    bool informationOnly() const { return information_only_; }

    // The one current message header.
    MessageHeader& currentHeader() { return header_; }
    // The one reply in memory: the composer fills it before storing,
    // loadReply fills it from the reply store.
    ReplyView& replyView() { return reply_view_; }

    // Header-list mode: the reader screen holds the headers of the area it
    // shows; loadMessage (n) then copies record n - 1 of the list. The list
    // stays owned by the caller and must outlive the mode.
    void setHeaderList(const MessageHeader* list, size_t count);
    void clearHeaderList();
    bool headerListMode() const { return header_list_mode_; }
    // Record n - 1 of the header list, or nullptr when n is outside it.
    const MessageHeader* headerListRecord(long n) const;

    // --- what the program around gives ----------------------------------------
    PacketSettings& settings() { return settings_; }
    const PacketSettings& settings() const { return settings_; }
    void setSettings(const PacketSettings& settings) { settings_ = settings; }
    // "Jan" .. "Dec" (or the language file's); "???" outside 1..12.
    std::string monthAbbreviation(int month) const;

    // The family objects; the Blue Wave slot starts with the message base's
    // own family, the others start empty.
    void setFactory(uint8_t family, PacketFactory factory);
    PacketFactory factory(uint8_t family) const;
    // Turns texts into display lines; without one formatText gives none.
    void setTextFormatter(TextFormatter* formatter) { formatter_ = formatter; }
    TextFormatter* textFormatter() const { return formatter_; }

private:
    std::unique_ptr<MailPacket> packet_;
    std::string identifier_;
    uint8_t family_ = 0;
    uint8_t archiver_type_ = 0;
    bool information_only_ = false;
    MessageHeader header_{};
    ReplyView reply_view_{};
    const MessageHeader* header_list_ = nullptr;
    size_t header_list_count_ = 0;
    bool header_list_mode_ = false;
    PacketSettings settings_;
    std::array<PacketFactory, 5> factories_{};
    TextFormatter* formatter_ = nullptr;
};

// The one instance.
OpenPacket& theOpenPacket();

// Shorthands for the operations every screen uses.
inline MailPacket* openedPacket() { return theOpenPacket().packet(); }
inline MessageHeader& currentHeader() { return theOpenPacket().currentHeader(); }
inline ReplyView& replyView() { return theOpenPacket().replyView(); }
inline int openPacket(const OpenRequest& request) { return theOpenPacket().open(request); }
// A packet with no identifier of its own yet, archiver AUX, not
// information-only.
inline int openPacket(const std::string& base_path, uint8_t family) {
    OpenRequest request;
    request.base_path = base_path;
    request.family = family;
    return openPacket(request);
}
inline void closePacket() { theOpenPacket().close(); }

}  // namespace quillon::msgbase

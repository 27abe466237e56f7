#pragma once
// Carrying the message status file inside the packet archive: at close
// the status file of the Work path is added to the packet, so that the
// next unpacking brings back the read and reply marks. The packet keeps
// its modification time.

#include <string>

#include "packets/archiver.h"

namespace quillon::packets {

struct StatusSaveJob {
    std::string browse_dir;        // where the packet file lies
    std::string packet_file_name;
    ArchiverType archiver = ArchiverType::Aux;
    std::string status_file_name;  // identifier + ".XTI" (OMEN: "OMEN" + board id + ".XTI")
    bool kept_unpacked = false;
    bool save_bookmarks = false;   // the close dialog's box
    // Kept-unpacked packets: the stored status file's name in the
    // Unpacked packets directory, from the unpacked-packet index.
    std::string stored_status_name;
};

// "identifier.XTI", or for OMEN "OMEN" + board id + ".XTI".
std::string statusFileName(bool omen, const std::string& identifier, const std::string& omen_board_id);

// Called when a packet is closed and not deleted. The Work path is the
// current directory only while the archiver runs: relative directory
// settings keep their meaning afterwards. Archived packet with bookmarks to save: when the packet file still
// exists and the Work path holds the status file, runs the compression command with " " + browse directory +
// packet file name + " " + status file name in the Work path (box:
// language string 20) and gives the packet back its modification time.
// Kept-unpacked packet without bookmarks to save: copies the Work path's
// status file back over the stored one, undoing the marks of this visit.
void saveStatusFileIntoPacket(const StatusSaveJob& job, const ArchiverSettings& settings,
                              ProgramRunner& runner, ArchiverUi& ui);

}  // namespace quillon::packets

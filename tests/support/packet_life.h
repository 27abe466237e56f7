#pragma once
// A reader home for the tests of opening and closing packets: the seven
// configured directories under a scratch directory, the host's default
// archiver command lines, language strings with the hot keys the packet
// screens use, and zipped or arj'd Blue Wave packets made with the real
// archivers from the fixture builder.

#include <filesystem>
#include <string>
#include <vector>

#include "packets/open_request.h"
#include "support/bluewave_builder.h"
#include "support/test_paths.h"

namespace quillon::testing {

// Language strings for the packet screens (others are "S<n>").
std::vector<std::string> packetLifeLanguage();

class PacketHome {
public:
    // Installs the configuration (defaults of the host, directories
    // below the scratch directory), the language strings and a fresh
    // message base and open-packet state.
    PacketHome();
    ~PacketHome();

    std::filesystem::path root() const { return tmp_.path(); }
    std::filesystem::path data() const { return tmp_ / "DATA"; }
    std::filesystem::path packets() const { return tmp_ / "DOWNLOAD"; }
    std::filesystem::path replies() const { return tmp_ / "UPLOAD"; }
    std::filesystem::path work() const { return tmp_ / "WORK"; }
    std::filesystem::path replyWork() const { return tmp_ / "REPLY"; }
    std::filesystem::path unpacked() const { return tmp_ / "PACKETS"; }
    std::filesystem::path oldPackets() const { return tmp_ / "OLDPKTS"; }

    // The builder's packet packed with `zip -j` (or `arj a -e`) into
    // dir/file_name; the archive's path.
    std::filesystem::path zipPacket(const BlueWaveBuilder& b, const std::string& file_name) const;
    std::filesystem::path arjPacket(const BlueWaveBuilder& b, const std::string& file_name) const;
    // Any files packed with zip into the Message packets directory.
    std::filesystem::path zipFiles(const std::vector<std::pair<std::string, std::string>>& files,
                                   const std::string& file_name) const;

    // The selection the packet list makes from the restart file left in
    // the Work path when the user answers yes; restart is false when there
    // is no restart file.
    packets::PacketSelection restartSelection() const;

private:
    TempDir tmp_;
};

// A packet of two areas and three messages, one of them to the user.
BlueWaveBuilder samplePacket(const std::string& identifier = "MYBBS");

// Runs a shell command line; its exit status.
int runCommand(const std::string& command);

// Stores a reply in the open packet as the composer does: its text file
// ("Text to <to>") in reply_work, then the record. False when no packet is
// open or the store does not take it.
struct TestReply {
    std::string from;
    std::string to;
    std::string subject;
    std::string area_tag;
    std::string text_file;
};
bool storeTestReply(const std::filesystem::path& reply_work, const TestReply& reply);

// Unzips archive into dir; the names it held, sorted.
std::vector<std::string> zipMembers(const std::filesystem::path& archive, const std::filesystem::path& dir);
// shellWord (test_paths.h) under the name the packet tests know it by.
inline std::string shellQuoted(const std::string& s) { return shellWord(s); }

}  // namespace quillon::testing

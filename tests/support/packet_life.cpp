#include "support/packet_life.h"

#include <cstdlib>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "packets/packet_menu.h"
#include "packets/packet_open.h"
#include "packets/restart_file.h"
#include "packets/restart_prompt.h"
#include "platform/fixed_text.h"
#include "ui/texts.h"

namespace quillon::testing {

namespace fs = std::filesystem;

std::vector<std::string> packetLifeLanguage() {
    std::vector<std::string> s(275);
    for (int i = 0; i < 275; ++i) s[i] = "S" + std::to_string(i);
    s[11] = "Packet menu";
    s[12] = "~Read messages";
    s[13] = "~Outbound mail";
    s[14] = "~New message";
    s[15] = "~Bulletins";
    s[16] = "New ~files";
    s[17] = "Offline ~config";
    s[18] = "C~lose packet";
    s[19] = "Unpacking";
    s[20] = "Packing";
    s[39] = "Packet information";
    s[40] = "Format";
    s[41] = "Date";
    s[42] = "Size";
    s[43] = "Messages";
    s[44] = "Personal";
    s[45] = "Replies";
    s[46] = "User";
    s[47] = "not settled";
    s[48] = "Closing packet ";
    s[49] = "~Save bookmarks";
    s[50] = "~Description";
    s[51] = "~Rename packet";
    s[52] = "D~elete packet";
    s[53] = "Description of %s";
    s[54] = "Rename packet";
    s[55] = "New name for";
    s[56] = "Old reply packet";
    s[57] = "%s of %02d %s %02d %02d:%02d";
    s[58] = "is waiting. What to do?";
    s[59] = "~Load it";
    s[60] = "~Delete it";
    s[61] = "~Not now";
    s[204] = "Reply only";
    s[205] = "~Outbound mail";
    s[206] = "~New message";
    s[207] = "Offline ~config";
    s[208] = "~File requests";
    s[209] = "~Leave";
    s[240] = "~Move to old packets";
    return s;
}

int runCommand(const std::string& command) { return std::system(command.c_str()); }

PacketHome::PacketHome() {
    frame::setConfigDefaults();
    frame::ConfigRecord& cfg = frame::config();
    auto set = [](char (&field)[256], const fs::path& p) {
        fs::create_directories(p);
        setFieldText(field, p.string() + "/");
    };
    set(cfg.data_dir, data());
    set(cfg.packet_dir, packets());
    set(cfg.reply_packet_dir, replies());
    set(cfg.work_dir, work());
    set(cfg.reply_work_dir, replyWork());
    set(cfg.unpacked_dir, unpacked());
    set(cfg.old_packet_dir, oldPackets());
    cfg.packet_flags = 0;
    cfg.display_flags = 0;
    ui::setLanguageStrings(packetLifeLanguage());
    frame::resetPreferenceState();
    frame::setPreferenceDataDirectory(data().string() + "/");
    frame::selectPreferences();
    MessageBaseState::reset();
    packets::resetOpenPacketState();
    packets::resetPacketMenuHooks();
}

PacketHome::~PacketHome() {
    packets::resetOpenPacketState();
    MessageBaseState::reset();
    packets::resetPacketMenuHooks();
    frame::resetPreferenceState();
    frame::setConfigDefaults();
}

fs::path PacketHome::zipPacket(const BlueWaveBuilder& b, const std::string& file_name) const {
    TempDir staging;
    b.write(staging.path());
    const fs::path out = packets() / file_name;
    runCommand("cd " + shellWord(staging.path().string()) + " && zip -q -j " + shellWord(out.string()) +
               " *");
    return out;
}

fs::path PacketHome::arjPacket(const BlueWaveBuilder& b, const std::string& file_name) const {
    TempDir staging;
    b.write(staging.path());
    const fs::path out = packets() / file_name;
    // arj wants an extension it knows; the archive is renamed afterwards.
    const fs::path made = staging.path() / "PACKET.ARJ";
    runCommand("cd " + shellWord(staging.path().string()) + " && arj a -y -e PACKET.ARJ " +
               b.identifier + ".* >/dev/null");
    fs::rename(made, out);
    return out;
}

fs::path PacketHome::zipFiles(const std::vector<std::pair<std::string, std::string>>& files,
                              const std::string& file_name) const {
    TempDir staging;
    for (const auto& [name, bytes] : files) writeFile(staging / name, bytes);
    const fs::path out = packets() / file_name;
    runCommand("cd " + shellWord(staging.path().string()) + " && zip -q -j " + shellWord(out.string()) +
               " *");
    return out;
}

packets::PacketSelection PacketHome::restartSelection() const {
    const auto record = packets::readRestartFile(work().string());
    if (!record) return {};
    packets::selectRestart(*record);
    return packets::packetSelection();
}

BlueWaveBuilder samplePacket(const std::string& identifier) {
    BlueWaveBuilder b(identifier);
    b.area("1", "LOCAL", "Local chat")
        .message("Ann", "All", "Hello", "First line\rSecond line")
        .message("Bob", "John Doe", "Re: Hello", "Hi John");
    b.area("2", "FIDO.TALK", "Fido talk").message("Cid", "All", "News", "Nothing new");
    b.area("3", "EMPTY", "Nothing here");
    return b;
}

}  // namespace quillon::testing

/*
 * Sets up the process-wide state that opening and closing packets works on, and makes packets for
 * it with the real command-line archivers. A PacketHome points the configuration at its scratch
 * directories and resets the message base, preferences and packet state, then resets them again
 * when it ends, so two of them must not be alive at once. Packets are built in a separate staging
 * directory and land in packets(). The helpers for replies and restarts act on the same global
 * state, so they need a living PacketHome.
 */
#include "support/packet_life.h"

#include <algorithm>
#include <cstdlib>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_store.h"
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
    // Every slot first gets its own number as text, so a string not named below shows up on a
    // screen as, say, "S12" and can be traced to its index. The named entries must come after this
    // loop, or it would overwrite them.
    for (int i = 0; i < 275; ++i) s[i] = "S" + std::to_string(i);
    s[kLangPacketMenuTitle] = "Packet menu";
    s[kLangPacketMenuRead] = "~Read messages";
    s[kLangPacketMenuOutbound] = "~Outbound mail";
    s[kLangPacketMenuEnterMessage] = "~New message";
    s[kLangPacketMenuBulletins] = "~Bulletins";
    s[kLangPacketMenuFiles] = "New ~files";
    s[kLangPacketMenuOffline] = "Offline ~config";
    s[kLangPacketMenuClose] = "C~lose packet";
    s[kLangUnpacking] = "Unpacking";
    s[kLangPacking] = "Packing";
    s[kLangInfoTitle] = "Packet information";
    s[kLangInfoFamily] = "Format";
    s[kLangInfoTime] = "Date";
    s[kLangInfoSize] = "Size";
    s[kLangInfoMessages] = "Messages";
    s[kLangInfoPersonal] = "Personal";
    s[kLangInfoReplies] = "Replies";
    s[kLangInfoUserName] = "User";
    s[kLangRepliesUnsettled] = "not settled";
    s[kLangCloseFirstLine] = "Closing packet ";
    s[kLangCloseBookmarks] = "~Save bookmarks";
    s[kLangCloseDescription] = "~Description";
    s[kLangCloseRename] = "~Rename packet";
    s[kLangCloseDelete] = "D~elete packet";
    s[kLangDescriptionTitle] = "Description of %s";
    s[kLangRenameTitle] = "Rename packet";
    s[kLangRenameLine] = "New name for";
    s[kLangOldReplyTitle] = "Old reply packet";
    // The conversions are part of the contract with the code that formats this line: a string, a
    // number, a string, then three numbers, in that order.
    s[kLangOldReplyNamed] = "%s of %02d %s %02d %02d:%02d";
    s[kLangOldReplyQuestion] = "is waiting. What to do?";
    s[kLangOldReplyLoad] = "~Load it";
    s[kLangOldReplyDelete] = "~Delete it";
    s[kLangOldReplyNotNow] = "~Not now";
    s[kLangReplyOnlyMenuTitle] = "Reply only";
    s[kLangReplyOnlyOutbound] = "~Outbound mail";
    s[kLangReplyOnlyEnterMessage] = "~New message";
    s[kLangReplyOnlyOffline] = "Offline ~config";
    s[kLangReplyOnlyRequests] = "~File requests";
    s[kLangReplyOnlyLeave] = "~Leave";
    s[kLangCloseMove] = "~Move to old packets";
    return s;
}

int runCommand(const std::string& command) { return std::system(command.c_str()); }

bool storeTestReply(const fs::path& reply_work, const TestReply& reply) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    // Without an open packet nothing is written, not even the text file.
    if (!p) return false;
    writeFile(reply_work / reply.text_file, "Text to " + reply.to + "\r\n");
    msgbase::ReplyView& v = msgbase::replyView();
    // The view is shared, so it is emptied first; otherwise fields not set here would carry over
    // from an earlier reply.
    v = msgbase::ReplyView{};
    setFieldText(v.from, reply.from);
    setFieldText(v.addressee, reply.to);
    setFieldText(v.subject, reply.subject);
    setFieldText(v.text_file, reply.text_file);
    setFieldText(v.area_tag, reply.area_tag);
    return p->appendReply();
}

std::vector<std::string> zipMembers(const fs::path& archive, const fs::path& dir) {
    // The shell changes into dir before unzip runs, so dir must exist and archive should be an
    // absolute path. -o overwrites files without asking, which would otherwise wait for an answer.
    if (runCommand("cd " + shellWord(dir.string()) + " && unzip -q -o " + shellWord(archive.string())) != 0)
        return {};
    std::vector<std::string> names;
    // This lists the directory, not the archive, so dir must start out empty for the result to be
    // the archive's members. Directory order is unspecified, hence the sort.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

PacketHome::PacketHome() {
    // Defaults come first, because the directories and the cleared flags below replace parts of
    // them.
    frame::setConfigDefaults();
    frame::ConfigRecord& cfg = frame::config();
    // Takes only a 256-character field, creates the directory and stores its path with a closing
    // "/".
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
    // The open packet and message base are let go while the scratch directories still exist, since
    // tmp_ is destroyed after this body.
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
    // The shell expands * inside the staging directory, and -j stores bare file names. zip adds to
    // an archive that is already there, so a second packet under the same file_name would be
    // merged with the first. The name needs an extension, because zip appends ".zip" to one
    // without a dot.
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
    // The rename replaces a packet of the same name instead of merging with it, and throws if arj
    // made no archive.
    fs::rename(made, out);
    return out;
}

fs::path PacketHome::zipFiles(const std::vector<std::pair<std::string, std::string>>& files,
                              const std::string& file_name) const {
    TempDir staging;
    for (const auto& [name, bytes] : files) writeFile(staging / name, bytes);
    const fs::path out = packets() / file_name;
    // The * skips names that begin with a dot, and with an empty list there is nothing for zip to
    // pack.
    runCommand("cd " + shellWord(staging.path().string()) + " && zip -q -j " + shellWord(out.string()) +
               " *");
    return out;
}

packets::PacketSelection PacketHome::restartSelection() const {
    const auto record = packets::readRestartFile(work().string());
    if (!record) return {};
    // Selecting changes the global selection, which is then read back, although this method is
    // const. Without a restart file that selection is left untouched and a default one is
    // returned.
    packets::selectRestart(*record);
    return packets::packetSelection();
}

BlueWaveBuilder samplePacket(const std::string& identifier) {
    // Area 1 holds two messages, area 2 one and area 3 none, so counts per area differ and an
    // empty area is covered. Only Bob's message is addressed to John Doe. The \r in the first text
    // separates its two lines.
    BlueWaveBuilder b(identifier);
    b.area("1", "LOCAL", "Local chat")
        .message("Ann", "All", "Hello", "First line\rSecond line")
        .message("Bob", "John Doe", "Re: Hello", "Hi John");
    b.area("2", "FIDO.TALK", "Fido talk").message("Cid", "All", "News", "Nothing new");
    b.area("3", "EMPTY", "Nothing here");
    return b;
}

}  // namespace quillon::testing

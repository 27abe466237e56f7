/*
 * Feeds argument lists to parseCommandLine and compares the fields of the CommandLine it returns,
 * then checks the texts that unixOptionText gives for the Unix-style options. Arguments are taken
 * in order, and a later packet name replaces an earlier one. Arguments that cannot be used set
 * show_help instead of raising an error. The path test passes its own directory check, so its
 * results do not depend on which directories the machine has.
 */
#include "frame/command_line.h"

#include <gtest/gtest.h>

namespace quillon::frame {
namespace {

TEST(CommandLine, OptionsAndPacketNames) {
    struct Case {
        std::vector<std::string> args;
        std::string config;
        bool keep_video;
        std::string packet;
        bool help;
    };
    // Options start with a slash or a dash and ignore letter case. The file name for /c follows
    // without a space and keeps its own case. /t is accepted but changes none of these fields,
    // whereas an unknown letter or a bare slash asks for help. A packet name may have 12
    // characters, eight, a dot and three; a longer one is dropped and help is shown.
    const Case cases[] = {
        {{}, "QlnDOS.CFG", false, "", false},
        {{"/v"}, "QlnDOS.CFG", true, "", false},
        {{"-V"}, "QlnDOS.CFG", true, "", false},
        {{"/t", "-T"}, "QlnDOS.CFG", false, "", false},
        {{"/cother.cfg"}, "other.cfg", false, "", false},
        {{"-CAlt.Cfg", "/v"}, "Alt.Cfg", true, "", false},
        {{"/x"}, "QlnDOS.CFG", false, "", true},
        {{"/"}, "QlnDOS.CFG", false, "", true},
        {{"MYBBS.001"}, "QlnDOS.CFG", false, "MYBBS.001", false},
        {{"first.001", "second.002"}, "QlnDOS.CFG", false, "second.002", false},
        {{"ABCDEFGH.12X"}, "QlnDOS.CFG", false, "ABCDEFGH.12X", false},  // exactly 12
        {{"ABCDEFGHI.12X"}, "QlnDOS.CFG", false, "", true},               // 13
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        CommandLine cl = parseCommandLine(c.args);
        EXPECT_EQ(cl.config_file_name, c.config);
        EXPECT_EQ(cl.keep_video_mode, c.keep_video);
        EXPECT_EQ(cl.command_line_packet, c.packet);
        EXPECT_EQ(cl.show_help, c.help);
    }
}

TEST(CommandLine, APacketNamedWithADirectoryOpensFromThere) {
    // The directories that exist for this test; everything else does not.
    auto is_directory = [](const std::string& dir) { return dir == "/tmp/" || dir == "/home/me/mail/"; };
    struct Case {
        std::string arg;
        std::string packet;
        std::string dir;
        bool keep_video;
        std::string config;
        bool help;
    };
    // The split is at the last slash, which stays with the directory. A packet's directory need
    // not exist: /tmp/none/ fails the check and is still returned. "/v/MYBBS.001" is a path
    // because text follows the letter, so keep_video stays false. For "/C/tmp/MYBBS.001" the
    // directory that counts is /C/tmp/, not /tmp/; it does not exist, so everything after /C
    // becomes the configuration name. The length limit covers the file name alone, so
    // "mail/ABCDEFGH.12X" passes with 17 characters.
    const Case cases[] = {
        {"mail/MYBBS.001", "MYBBS.001", "mail/", false, "QlnDOS.CFG", false},
        {"./MYBBS.001", "MYBBS.001", "./", false, "QlnDOS.CFG", false},
        {"../up/MYBBS.001", "MYBBS.001", "../up/", false, "QlnDOS.CFG", false},
        {"/tmp/MYBBS.001", "MYBBS.001", "/tmp/", false, "QlnDOS.CFG", false},
        {"/home/me/mail/MYBBS.001", "MYBBS.001", "/home/me/mail/", false, "QlnDOS.CFG", false},
        {"/tmp/none/MYBBS.001", "MYBBS.001", "/tmp/none/", false, "QlnDOS.CFG", false},
        {"/v/MYBBS.001", "MYBBS.001", "/v/", false, "QlnDOS.CFG", false},
        // The DOS options: /c takes a file name, a path only when its
        // directory exists.
        {"/v", "", "", true, "QlnDOS.CFG", false},
        {"/c/etc/alt.cfg", "", "", false, "/etc/alt.cfg", false},
        {"/C/tmp/MYBBS.001", "", "", false, "/tmp/MYBBS.001", false},
        {"-c/tmp/alt.cfg", "", "", false, "/tmp/alt.cfg", false},
        // The file name keeps its 12-character limit; a directory alone names no packet.
        {"mail/ABCDEFGH.12X", "ABCDEFGH.12X", "mail/", false, "QlnDOS.CFG", false},
        {"mail/ABCDEFGHI.12X", "", "", false, "QlnDOS.CFG", true},
        {"mail/", "", "", false, "QlnDOS.CFG", true},
        {"averyveryverylongdirectoryname/X.001", "X.001", "averyveryverylongdirectoryname/", false,
         "QlnDOS.CFG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        CommandLine cl = parseCommandLine({c.arg}, is_directory);
        EXPECT_EQ(cl.command_line_packet, c.packet);
        EXPECT_EQ(cl.command_line_packet_dir, c.dir);
        EXPECT_EQ(cl.keep_video_mode, c.keep_video);
        EXPECT_EQ(cl.config_file_name, c.config);
        EXPECT_EQ(cl.show_help, c.help);
    }
    // A later bare name replaces a packet path, directory and all.
    CommandLine cl = parseCommandLine({"mail/A.001", "B.002"}, is_directory);
    EXPECT_EQ(cl.command_line_packet, "B.002");
    // The directory must be cleared along with the name, or B.002 would be looked for in mail/.
    EXPECT_EQ(cl.command_line_packet_dir, "");
}

TEST(CommandLine, UnixOptionsGiveTheirTextWherever) {
    EXPECT_EQ(unixOptionText({"--help"}), usageText());
    EXPECT_EQ(unixOptionText({"/v", "-h"}), usageText());
    EXPECT_EQ(unixOptionText({"--version"}), versionText());
    // With both options present, the first one decides.
    EXPECT_EQ(unixOptionText({"--version", "--help"}), versionText());
    EXPECT_EQ(unixOptionText({}), std::nullopt);
    // The match is exact, including letter case, unlike the DOS options above. Without a match the
    // result is nullopt, not an empty text.
    EXPECT_EQ(unixOptionText({"/h", "-H", "--helpme", "MYBBS.001"}), std::nullopt);
    // rfind with position 0 can match only at the start, so this fixes the first line and leaves
    // the rest of the usage text free to change.
    EXPECT_EQ(usageText().rfind("Usage: quillon [/v] [/c<file>] [packet]\n", 0), 0u);
    EXPECT_EQ(versionText(), "quillon (Quillon/DOS v0.60b)\n");
}

}  // namespace
}  // namespace quillon::frame

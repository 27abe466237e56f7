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

}  // namespace
}  // namespace quillon::frame

#pragma once
// The reader's command line: options /c<file>, /v, /t (also with "-") and
// an optional packet file name.

#include <string>
#include <vector>

namespace quillon::frame {

struct CommandLine {
    std::string config_file_name = "QlnDOS.CFG";
    bool keep_video_mode = false;
    std::string command_line_packet;  // empty when none was given
    bool show_help = false;           // an unknown option or a too-long name
};

// Looks at every argument after the program name in turn.
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace quillon::frame

#pragma once
// The reader's command line: options /c<file>, /v, /t (also with "-") and
// an optional packet file name, bare (looked up in the Message packets
// directory) or with a directory (opened from that directory). And the
// Unix options --help, -h and --version, answered on the standard output
// before the terminal is used.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillon::frame {

struct CommandLine {
    std::string config_file_name = "QlnDOS.CFG";
    bool keep_video_mode = false;
    std::string command_line_packet;      // the file name; empty when none was given
    std::string command_line_packet_dir;  // its directory ("dir/"); empty for a bare name
    bool show_help = false;               // an unknown option or a too-long name
};

// Looks at every argument after the program name in turn. An argument
// that begins with "/" is a packet path rather than an option when the
// directory it names exists (is_directory; the file system when not given).
CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::function<bool(const std::string&)>& is_directory = {});

// The text of --help and of --version.
std::string usageText();
std::string versionText();
// --help, -h or --version anywhere in args: the text to print and exit
// with status 0; nothing otherwise (the reader runs as usual).
std::optional<std::string> unixOptionText(const std::vector<std::string>& args);

// The directory the command-line packet opens from: its own, or the
// Message packets directory of the configuration for a bare name.
std::string commandLinePacketDirectory();

}  // namespace quillon::frame

#include "frame/command_line.h"

#include <cctype>

namespace quillon::frame {

namespace {
constexpr size_t kMaxPacketName = 12;  // an 8.3 DOS name
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (const std::string& arg : args) {
        if (!arg.empty() && (arg[0] == '/' || arg[0] == '-')) {
            char option = arg.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1]))) : 0;
            switch (option) {
                case 'C':
                    cl.config_file_name = arg.substr(2);
                    break;
                case 'V':
                    cl.keep_video_mode = true;
                    break;
                case 'T':
                    break;
                default:
                    cl.show_help = true;
                    break;
            }
        } else if (arg.size() > kMaxPacketName) {
            cl.show_help = true;
        } else {
            cl.command_line_packet = arg;
        }
    }
    return cl;
}

}  // namespace quillon::frame

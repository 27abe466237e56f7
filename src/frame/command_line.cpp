/*
 * Sorts the arguments into packet paths, options and bare packet names, and supplies the help and
 * version texts. isPacketPath sees each argument first, because an absolute path and an option can
 * both begin with "/". Later arguments replace what earlier ones set, and a bad one sets show_help
 * without stopping the loop. unixOptionText scans the same arguments on its own, while
 * commandLinePacketDirectory works from the frame state and the configuration.
 */
#include "frame/command_line.h"

#include <cctype>

#include "frame/config_record.h"
#include "frame/frame_state.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::frame {

namespace {

constexpr size_t kMaxPacketName = 12;  // an 8.3 DOS name

// "/tmp/X.001" is a path, "/v" an option. Only /c takes text after its
// letter, so "/c/etc/q.cfg" stays the option unless its directory exists.
bool isPacketPath(const std::string& arg, const std::function<bool(const std::string&)>& is_directory) {
    const size_t slash = arg.rfind('/');
    if (slash == std::string::npos) return false;
    // Without a leading "/", any slash makes a path, as in "mail/A.QWK", unless "-" comes first:
    // "-c/etc/q.cfg" is an option.
    if (arg[0] != '/') return arg[0] != '-';
    // The only slash is the leading one, so "/v" is left to the option branch.
    if (slash == 0) return false;
    // toupper is undefined for negative values, hence the cast. Other letters need no look at the
    // file system.
    if (std::toupper(static_cast<unsigned char>(arg[1])) != 'C') return true;
    // For "/c/etc/q.cfg" the directory asked about is "/c/etc/".
    const std::string dir = arg.substr(0, slash + 1);
    return is_directory ? is_directory(dir) : platform::isDirectory(dir);
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::function<bool(const std::string&)>& is_directory) {
    CommandLine cl;
    for (const std::string& arg : args) {
        if (isPacketPath(arg, is_directory)) {
            const size_t slash = arg.rfind('/');
            const std::string name = arg.substr(slash + 1);
            // The name is empty when the argument ends in a slash, as "mail/" does. The length
            // limit applies to the name alone, not to its directory.
            if (name.empty() || name.size() > kMaxPacketName) {
                cl.show_help = true;
                continue;
            }
            cl.command_line_packet = name;
            cl.command_line_packet_dir = arg.substr(0, slash + 1);
        } else if (!arg.empty() && (arg[0] == '/' || arg[0] == '-')) {
            // A lone "/" or "-" has no letter; it becomes 0 and ends in the default case, which
            // asks for help.
            char option = arg.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1]))) : 0;
            switch (option) {
                case 'C':
                    // The file name follows the letter directly: "-cmy.cfg" gives "my.cfg".
                    cl.config_file_name = arg.substr(2);
                    break;
                case 'V':
                    cl.keep_video_mode = true;
                    break;
                // Accepted without effect, so that it does not bring up the help.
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
            // Name and directory belong together: after "mail/A.QWK B.QWK" a kept directory would
            // wrongly place B.QWK in "mail/".
            cl.command_line_packet_dir.clear();
        }
    }
    return cl;
}

std::string usageText() {
    return "Usage: quillon [/v] [/c<file>] [packet]\n"
           "       quillon --help | --version\n"
           "\n"
           "Offline mail reader for Blue Wave, QWK, OMEN and Hippo v2 mail packets.\n"
           "It runs in the current directory, which holds its configuration file,\n"
           "language, colour and key files and its work directories.\n"
           "\n"
           "  packet      open this mail packet at once: a bare name (MYBBS.SU1) is\n"
           "              looked up in the Message packets directory, a name with a\n"
           "              directory (./MYBBS.SU1, mail/MYBBS.SU1, /path/MYBBS.SU1)\n"
           "              opens from that directory\n"
           "  /v          keep the start video mode (the terminal's size)\n"
           "  /c<file>    read the configuration from <file> instead of QlnDOS.CFG\n"
           "  -h, --help  print this help and exit\n"
           "  --version   print the version and exit\n"
           "\n"
           "Options also start with \"-\" (-v, -c<file>). The terminal must be at\n"
           "least 80 columns wide and 25 rows high.\n";
}

std::string versionText() { return std::string("quillon (") + kProductName + ")\n"; }

// Only whole arguments match, and the first match in argument order decides which text is
// returned.
std::optional<std::string> unixOptionText(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") return usageText();
        if (arg == "--version") return versionText();
    }
    return std::nullopt;
}

std::string commandLinePacketDirectory() {
    const FrameState& st = frameState();
    // The packet's own directory wins; an empty one stands for a bare name.
    if (!st.command_line_packet_dir.empty()) return st.command_line_packet_dir;
    return fieldText(config().packet_dir);
}

}  // namespace quillon::frame

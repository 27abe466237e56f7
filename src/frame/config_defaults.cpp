#include "frame/config_defaults.h"

#include <cstdlib>

namespace quillon::frame {

namespace {

// zip -j / unzip -j: stored directories are dropped. arj "e" extracts
// without paths. unrar-free needs --extract-no-paths. lha "xfi": extract,
// force overwrite, ignore stored paths (lhasa understands the same).
// There is no UC2 for this host; the lines keep the program's own syntax
// for a user who installs one. The user-defined archiver has no default.
constexpr ArchiverCommandDefaults kArchivers[kArchiverDefaultCount] = {
    {ArchiverDefault::Zip, "zip -9 -j", "unzip -o -j"},
    {ArchiverDefault::Arj, "arj a -jm -y", "arj e -y"},
    {ArchiverDefault::Rar, "rar a -m5 -ep -y", "unrar-free -x -f --extract-no-paths"},
    {ArchiverDefault::Uc2, "uc2 a -tt", "uc2 e"},
    {ArchiverDefault::Lha, "lha a", "lha xfi"},
    {ArchiverDefault::Aux, "", ""},
};

}  // namespace

const ArchiverCommandDefaults* archiverDefaults() { return kArchivers; }

const ArchiverCommandDefaults& archiverDefault(ArchiverDefault archiver) {
    for (const auto& row : kArchivers)
        if (row.archiver == archiver) return row;
    return kArchivers[kArchiverDefaultCount - 1];
}

std::string defaultEditorCommand() {
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "vi";
}

}  // namespace quillon::frame

#pragma once
// The defaults of the settings that name outside programs, for this host.
// The archiver command lines live in one table here so that they can be
// checked against the real tools in one place.
//
// Every unpack line extracts all files of the archive named after it into
// the current directory, without creating subdirectories and without
// following the paths stored in the archive. Every pack line adds the files
// named after the archive to the archive.

#include <string>

namespace quillon::frame {

enum class ArchiverDefault { Zip, Arj, Rar, Uc2, Lha, Aux };

struct ArchiverCommandDefaults {
    ArchiverDefault archiver;
    const char* pack;
    const char* unpack;
};

// One row per archiver of the configuration record, in record order.
const ArchiverCommandDefaults* archiverDefaults();
constexpr int kArchiverDefaultCount = 6;
const ArchiverCommandDefaults& archiverDefault(ArchiverDefault archiver);

// The message editor: $VISUAL, else $EDITOR, else "vi".
std::string defaultEditorCommand();

}  // namespace quillon::frame

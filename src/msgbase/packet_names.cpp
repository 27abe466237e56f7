#include "msgbase/packet_names.h"

#include "platform/dos_files.h"

namespace quillon::msgbase {

// The names as the modules that write them spell them; the tests hold this
// list against their constants.
const std::string_view kReaderOwnFileNames[] = {
    "PACKETS.INF",       // the packet database (Data files)
    "DEFAULT.INI",       // the default preferences (Data files)
    "DEFAULT.TAG",       // the default tagline file
    "~RESTART.QLN",      // the restart file (Work path)
    "~RESTART.QLN.$$$",  // ... while it is written
    "~QLNPROBE.$$$",     // the probe of a writable work directory
    "QLN_PERS.IDX",      // the personal-mail index (Work path)
    "ATAGGED.DAT",       // the crosspost tags (Work path)
    "TMP_ANSI.",         // a message text for the ANSI viewer
    "MSGTEMP.TXT",       // the composer's text
    "CARBON.MSG",        // the composer's carbon copies
    "QLNSIG.TXT",        // the default signature
    "QlnDOS.CFG",        // the files of the start directory, which may
    "LANGUAGE.DAT",      // also be one of the directories above
    "COLORS.CFG",
    "readmsg.kbd",
    "TABLES.DAT",
};
const size_t kReaderOwnFileNameCount = std::size(kReaderOwnFileNames);

bool usablePacketIdentifier(std::string_view identifier) {
    if (!platform::isPlainFileName(identifier) || identifier.front() == '-') return false;
    for (unsigned char c : identifier)
        if (c < 32 || c == 127) return false;
    const std::string stem = platform::upperAscii(identifier) + ".";
    for (std::string_view own : kReaderOwnFileNames)
        if (platform::upperAscii(own).compare(0, stem.size(), stem) == 0) return false;
    return true;
}

bool usablePacketFileName(std::string_view name) {
    if (!platform::isPlainFileName(name) || name.front() == '-') return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127) return false;
    for (std::string_view own : kReaderOwnFileNames)
        if (platform::equalsCaseless(own, name)) return false;
    return true;
}

}  // namespace quillon::msgbase

#pragma once
// The installer: asks for the directory to install into and creates it,
// puts an out-of-date colour or language file from an earlier installation
// aside as ".bak", unpacks the distribution archive into the directory and,
// when no usable language file is left there, lets the user choose the
// language of the interface.
//
// It reads no configuration, colour or language file of its own: every
// colour is a fixed attribute byte, every text its own.
//
// The distribution archive is a 7-Zip archive, "quillon.7z", unpacked by
// the 7-Zip program "7z" with "x quillon.7z * -o<directory> -y". The
// archive is looked for in the current directory, then in the installed
// data directory. A failing extraction is reported and ends the installer
// with a non-zero status; nothing is then said to be installed.

#include <string>

namespace quillon::installer {

struct InstallerSettings {
    std::string default_directory = "~/quillon";
    std::string archive = "quillon.7z";
    std::string extractor = "7z";
};

// Entry lines of a colour or language file: a line counts unless, after
// its leading spaces (only spaces), it is empty or starts with ";". Lines
// end in LF or CR LF. -1 when the file cannot be read.
int countEntryLines(const std::string& path);

// The checks of an earlier installation's file. Missing: nothing said;
// UpToDate: the file has `expected` entry lines; OutOfDate: it was renamed
// to bak_name (an older one of that name removed first).
enum class FileCheck { Missing, UpToDate, OutOfDate };
FileCheck checkInstalledFile(const std::string& directory, const std::string& name, const std::string& bak_name,
                             int expected);

// The directory as typed, "~" and "~/" standing for the home directory and
// one trailing "/" removed (a lone "/" stays).
std::string installDirectoryOf(const std::string& typed);

// The whole run on the console now installed. 0 when everything was
// installed (the caller then says so), 1 when the extraction failed.
int runInstaller(const InstallerSettings& settings = {});

}  // namespace quillon::installer

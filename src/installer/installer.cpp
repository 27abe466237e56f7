/*
 * Runs an installation as one straight sequence on the text screen: directory question, checks of
 * two files left by an earlier installation, a key press, unpacking, and perhaps a language
 * question. The checks must come before the unpacking, because they count the entry lines of the
 * old files and move unfit ones aside before the archive's files arrive. The result of the
 * language check is kept until the end and decides whether the question is asked. Log lines share
 * one row counter, and a failed unpacking comes back as text for a box, an empty string meaning
 * success.
 */
#include "installer/installer.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "frame/directories.h"
#include "frame/frame_state.h"
#include "frame/programs.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "platform/program_runner.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace quillon::installer {

namespace {

constexpr const char* kTitle = "Quillon/DOS v0.60b";
constexpr const char* kShellTopLine = "Type EXIT \x11\xD9 to return Quillon";
constexpr int kColourEntries = 120;
constexpr int kLanguageEntries = 275;
constexpr int kFirstLogRow = 9;
constexpr int kLastLogRow = 11;

// --- the log lines in the installation window --------------------------------

int g_log_row = kFirstLogRow;

// Writes on blue by adding 0x10 to the colour, so 15 becomes 0x1F; colours must stay in 0 to 15 to
// leave that background alone.
void logLine(const std::string& text, uint8_t colour) {
    ui::putString(6, g_log_row, text, static_cast<uint8_t>(colour + 0x10));
    // Once row 11 is written the area moves up at once and row 11 is blanked, so the counter stays
    // at 11 and the next line finds an empty row. From a fresh start, three lines end on rows 8, 9
    // and 10.
    if (g_log_row == kLastLogRow) {
        ui::scrollRectUp(6, 4, 74, kLastLogRow);
        ui::fillRect(6, kLastLogRow, 74, kLastLogRow, 0x10);
    } else {
        ++g_log_row;
    }
}

// --- the screens ----------------------------------------------------------------

void drawDesktop() {
    ui::hideCursor();
    const int w = ui::screen().screen_width();
    const int h = ui::screen().screen_height();
    ui::fillRect(1, 1, w, 1, 0x1B);
    ui::putCentred(1, std::string(" ") + kTitle + " ", 0x1B);
    ui::screen().clock_colour = 0x1A;
    ui::fillRectWith(1, 2, w, h, 0xB1, 0x07);
    ui::drawWindow(w / 2 - 34, 15, w / 2 + 33, 21, 0x19, 0x1F, kTitle);
    ui::putCentred(17, "Blue Wave, QWK, OMEN & Hippo v2 Compatible Offline Mail Reader", 0x17);
    ui::putCentred(19, "Alt-J opens a shell while the directory is asked for", 0x1F);
    ui::redrawClock();
    ui::drawWindow(5, 3, 75, 12, 0x19, 0x1F, "Quillon Installation");
    ui::putCentred(5, "Directory where to install Quillon:", 0x1B);
}

// The red box of a failure: one line, then a key.
void failureBox(const std::string& text) {
    ui::SavedScreen saved = ui::saveScreen();
    ui::drawWindow(15, 10, 65, 14, 0x4C, 0x4C);
    ui::putCentred(12, text, 0x4F);
    ui::readKeyPress();
    ui::restoreScreen(saved);
}

// Asks until the directory exists or could be made; the directory.
std::string askDirectory(const InstallerSettings& settings) {
    // Kept outside the loop, so after a failure the user goes on from the text typed before.
    std::string typed = settings.default_directory;
    for (;;) {
        ui::resetEditState();
        ui::editField(7, 7, 255, 67, typed, 0, 0x1F, 0x17, 0x1A);
        const std::string dir = installDirectoryOf(typed);
        // An empty directory is refused before anything is looked up or created; an existing one
        // is taken as it is.
        if (!dir.empty() && (frame::directoryExists(dir) || frame::createPath(dir))) return dir;
        failureBox("Could not create directory! Try again.");
    }
}

// The language question; true for Finnish.
bool askFinnish() {
    ui::drawWindow(25, 10, 55, 16, 0x19, 0x19);
    ui::putCentred(12, "Language file to use?", 0x1F);
    ui::putCentred(13, "English", 0x1B);
    ui::putCentred(14, "Finnish/Suomi", 0x1B);
    int row = 13;
    ui::setAttrRect(26, row, 54, row, 0x70);
    for (;;) {
        const ui::KeyPress key = ui::readKeyPress();
        if (!key.extended()) {
            // Enter tells the two rows apart: 13 is English and gives false, 14 is Finnish and
            // gives true. Other plain keys are ignored.
            if (key.ch == '\r') return row == 14;
            continue;
        }
        if (key.scan == ui::scan::kUp || key.scan == ui::scan::kDown) {
            // The old bar is put back to 0x1B while row still names it; with two rows, Up and Down
            // both come to a swap.
            ui::setAttrRect(26, row, 54, row, 0x1B);
            row = row == 13 ? 14 : 13;
            ui::setAttrRect(26, row, 54, row, 0x70);
        }
    }
}

// Where the archive is: the current directory, else the installed data
// directory; "" when in neither.
std::string findArchive(const std::string& name) {
    if (platform::fileSize(name) >= 0) return name;
    const std::string data = platform::installedDataDirectory();
    if (!data.empty()) {
        const std::string there = platform::joinPath(data, name);
        if (platform::fileSize(there) >= 0) return there;
    }
    return {};
}

// Unpacks the archive into dir; "" when it went well, else what went wrong.
std::string unpack(const InstallerSettings& settings, const std::string& dir) {
    const std::string archive = findArchive(settings.archive);
    if (archive.empty()) return "The archive " + settings.archive + " was not found.";
    if (platform::findProgram(settings.extractor).empty())
        return "The unpacking program " + settings.extractor + " was not found.";
    // The program uses the same terminal, so the screen is saved and a blank one shown first; the
    // saved one is put back whatever the status.
    ui::SavedScreen saved = ui::saveScreen();
    ui::clearScreen();
    platform::console().present(platform::video());
    // "-o" and the directory form one argument: "/opt/q" gives "-o/opt/q". With -y, 7-Zip does not
    // stop to ask about existing files.
    const int status = platform::runProgramArgs(settings.extractor, {"x", archive, "*", "-o" + dir, "-y"});
    ui::restoreScreen(saved);
    if (status == 0) return {};
    return "Unpacking " + settings.archive + " failed (status " + std::to_string(status) + ").";
}

}  // namespace

int countEntryLines(const std::string& path) {
    const std::optional<std::string> bytes = platform::readWholeFile(path);
    if (!bytes) return -1;
    int count = 0;
    size_t at = 0;
    while (at < bytes->size()) {
        size_t end = bytes->find('\n', at);
        if (end == std::string::npos) end = bytes->size();
        size_t first = at;
        while (first < end && (*bytes)[first] == ' ') ++first;
        // A lone CR before the line end counts as blank too, so "  \r\n" is no entry, while a line
        // holding only a tab is one.
        const bool blank = first == end || (first + 1 == end && (*bytes)[first] == '\r');
        if (!blank && (*bytes)[first] != ';') ++count;
        // For a last line without LF, end is the size, so at passes it and the loop ends.
        at = end + 1;
    }
    return count;
}

FileCheck checkInstalledFile(const std::string& directory, const std::string& name, const std::string& bak_name,
                             int expected) {
    const std::string path = platform::joinPath(directory, name);
    const int count = countEntryLines(path);
    if (count < 0) return FileCheck::Missing;
    if (count == expected) return FileCheck::UpToDate;
    const std::string bak = platform::joinPath(directory, bak_name);
    platform::deleteFile(bak);
    platform::renameFile(path, bak);
    return FileCheck::OutOfDate;
}

std::string installDirectoryOf(const std::string& typed) {
    std::string dir = typed;
    // "~/q" with HOME at "/opt/u" becomes "/opt/u/q", since substr(1) keeps the slash; "~u/q" is
    // left as typed.
    if (dir == "~" || dir.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        dir = std::string(home != nullptr ? home : "") + dir.substr(1);
    }
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

int runInstaller(const InstallerSettings& settings) {
    // The video mode is never changed, also not after a child program.
    frame::frameState().keep_video_mode = true;
    ui::setShellHandler([] { frame::dosShell(kShellTopLine); });
    drawDesktop();
    const std::string dir = askDirectory(settings);

    g_log_row = kFirstLogRow;
    logLine(" \xFE Analyzing directory", 15);
    switch (checkInstalledFile(dir, "colors.cfg", "colors.bak", kColourEntries)) {
        case FileCheck::OutOfDate: logLine(" \xFE colors.cfg file out of date, renaming to colors.bak", 12); break;
        case FileCheck::UpToDate: logLine(" \xFE colors.cfg file ok.", 10); break;
        case FileCheck::Missing: break;
    }
    // Set only for a file with exactly 275 entry lines; a missing and an out-of-date file both
    // lead to the language question later.
    bool language_ok = false;
    switch (checkInstalledFile(dir, "language.dat", "language.bak", kLanguageEntries)) {
        case FileCheck::OutOfDate:
            logLine(" \xFE language.dat file out of date, renaming to language.bak", 12);
            break;
        case FileCheck::UpToDate:
            logLine(" \xFE language.dat file ok.", 10);
            language_ok = true;
            break;
        case FileCheck::Missing: break;
    }
    logLine(" \xFE Press any key to start unpacking files", 15);
    ui::readKeyPress();

    const std::string failure = unpack(settings, dir);
    if (!failure.empty()) {
        failureBox(failure);
        ui::clearScreen();
        return 1;
    }
    if (!language_ok) {
        const bool finnish = askFinnish();
        // Renaming rather than copying means the chosen file gives up its .eng or .fin name; the
        // other one stays.
        platform::renameFile(platform::joinPath(dir, finnish ? "language.fin" : "language.eng"),
                             platform::joinPath(dir, "language.dat"));
    }
    ui::clearScreen();
    return 0;
}

}  // namespace quillon::installer

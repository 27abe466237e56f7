/*
 * Keeps directory settings in a form that file names can be appended to, and makes missing
 * directories. Tests and creation first pass the path through platform::normalizePath, so both
 * work on the host form with "/". askCreatePath puts the question on top and leaves the work to
 * createPath, which builds the path from the left.
 */
#include "frame/directories.h"

#include <cstring>

#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

void putCentred(int row, const std::string& text, uint8_t attr) {
    // A text wider than the screen would give a column below 1, so it starts at column 1 instead.
    int col = (ui::screen().screen_width() - static_cast<int>(text.size())) / 2 + 1;
    ui::putString(col < 1 ? 1 : col, row, text, attr);
}

}  // namespace

void addBackslash(std::string& path) {
    if (!path.empty() && !isSeparator(path.back())) path += '/';
}

void addBackslash(char* field, size_t width) {
    std::string text = fieldText(field, width);
    // Separator and closing NUL must both fit: in a field of 256, a text of 254 characters still
    // gets its "/", one of 255 does not.
    if (text.empty() || isSeparator(text.back()) || text.size() + 1 >= width) return;
    text += '/';
    setFieldText(field, width, text);
}

bool directoryExists(const std::string& path) {
    std::string host = platform::normalizePath(path);
    if (host.empty()) host = "/";
    return platform::isDirectory(host);
}

bool createPath(const std::string& path) {
    std::string host = platform::normalizePath(path);
    if (!host.empty() && host.back() == '/') host.pop_back();
    if (host.empty()) return directoryExists("/");

    std::string prefix;
    size_t pos = 0;
    if (host[0] == '/') {
        prefix = "/";
        pos = 1;
    }
    // Each round adds one component: "/MAIL/DATA" tests or makes "/MAIL", then "/MAIL/DATA". The
    // first failure ends the walk, and directories already made stay.
    while (pos <= host.size()) {
        size_t end = host.find('/', pos);
        if (end == std::string::npos) end = host.size();
        prefix += host.substr(pos, end - pos);
        if (!directoryExists(prefix) && !platform::makeDirectory(prefix)) return false;
        prefix += '/';
        pos = end + 1;
    }
    return true;
}

bool askCreatePath(const std::string& path) {
    ui::ScreenGuard guard;
    const int width = ui::screen().screen_width();
    ui::drawWindow(5, 5, width - 4, 11, ui::colour(kSlotDialogBody), ui::colour(kSlotDialogTitle),
                   "Path not found");
    // Only the shown text is cut to the window; createPath gets the whole path. The test on width
    // keeps a negative difference from becoming a huge size_t.
    size_t room = width > 12 ? static_cast<size_t>(width - 12) : 0;
    putCentred(7, path.substr(0, room), ui::colour(kSlotDialogText));
    putCentred(9, "Create it? (Y/n)", ui::colour(kSlotDialogStress));

    if (ui::waitYesNo(false) != ui::Answer::Yes) return false;
    if (createPath(path)) return true;

    ui::drawWindow(width / 2 - 13, 13, width / 2 + 13, 17, ui::colour(kSlotDialogBody),
                   ui::colour(kSlotDialogTitle));
    putCentred(15, "Could not create path!", ui::colour(kSlotDialogStress));
    ui::waitAnyKey();
    return false;
}

}  // namespace quillon::frame

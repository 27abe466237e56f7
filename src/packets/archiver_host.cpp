/*
 * Connects the archiver operations to the terminal: one class hands a command line to the
 * platform's program runner, the other draws the boxes with the screen toolkit. archiverStarting
 * and archiverFinished belong together around one run, the first keeping a copy of the screen in
 * saved_ and the second putting it back. The remaining boxes wait for a key before they return.
 * The two accessors at the end give out one instance each, so their callers share a single saved
 * screen.
 */
#include "packets/archiver_host.h"

#include <algorithm>

#include "platform/program_runner.h"
#include "ui/menu.h"
#include "ui/texts.h"

namespace quillon::packets {

int PlatformProgramRunner::run(const std::string& program, const std::string& argument, bool quiet) {
    platform::RunOptions options;
    options.quiet = quiet;
    // A quiet archiver writes nothing to the terminal: the screen, with
    // its box, stays up while it runs.
    options.suspend_console = !quiet;
    return platform::runProgram(program, argument, options);
}

namespace {

// A one-line box around text whose text row is row.
void drawOneLineBox(const std::string& text, int row) {
    const int width = ui::screen().screen_width();
    const int len = static_cast<int>(text.size());
    // The box is six columns wider than the text, but no wider than the screen. On 80 columns a
    // 12-character text gives a box of 18 from column 32 to 49, with the text at column 35.
    const int box_width = std::min(width, len + 6);
    const int x1 = (width - box_width) / 2 + 1;
    ui::drawWindow(x1, row - 1, x1 + box_width - 1, row + 1, ui::colour(kSlotDialogBody),
                   ui::colour(kSlotDialogTitle));
    ui::putString((width - len) / 2 + 1, row, text, ui::colour(kSlotDialogText));
}

}  // namespace

void ScreenArchiverUi::archiverStarting(int box_text, bool display_output) {
    // Saved before anything is drawn, so that the copy holds no box. A second start before
    // archiverFinished would replace it.
    saved_ = ui::saveScreen();
    const std::string& text = ui::lang(box_text);
    if (display_output) {
        // The archiver's own output scrolls below the box.
        ui::clearScreen();
        drawOneLineBox(text, 3);
        ui::gotoXY(1, 7);
        // While it runs the terminal shows its normal screen, not this one:
        // the box's text goes there first, as a line of its own.
        platform::console().writeStdout(text + "\n");
    } else {
        drawOneLineBox(text, 11);
    }
    // The runner waits until the archiver ends, so the box has to reach the terminal now.
    platform::console().present(platform::video());
}

void ScreenArchiverUi::archiverFinished() {
    if (saved_.valid) ui::restoreScreen(saved_);
}

void ScreenArchiverUi::packetNotFound() {
    ui::MessageBox box;
    box.title = "Packet not found!";
    box.lines = {
        "Reply packet not found, you possibly have invalid packer",
        "command line. Old reply packet is left in upload",
        "directory and work directory not erased. You can edit",
        "your settings and come back to try if is works now.",
    };
    ui::informBox(box);
}

void ScreenArchiverUi::notice(const std::string& title, const std::vector<std::string>& lines) {
    ui::MessageBox box;
    box.title = title;
    box.lines = lines;
    ui::informBox(box);
}

bool ScreenArchiverUi::confirmEraseUnsentReplies(const std::vector<std::string>& files) {
    constexpr size_t kListed = 5;
    ui::MessageBox box;
    box.title = "Unsent replies";
    box.lines = {"The reply work directory holds replies that never",
                 "went into a reply packet:", ""};
    for (size_t i = 0; i < files.size() && i < kListed; ++i) box.lines.push_back(files[i]);
    // Eight files show as five names and "and 3 more"; exactly five need no such line.
    if (files.size() > kListed)
        box.lines.push_back("and " + std::to_string(files.size() - kListed) + " more");
    box.lines.push_back("");
    box.lines.push_back("Opening a packet erases them. Erase them? (y/N)");
    // The question was pushed last: with two files there are seven lines and this is 6.
    box.stress_line = static_cast<int>(box.lines.size()) - 1;

    ui::ScreenGuard guard;
    ui::drawMessageBox(box, false);
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        // Extended keys never answer the question; only a plain key can end the loop.
        if (k.extended()) {
            if (k.scan == ui::scan::kAltJ) ui::runShell();
            continue;
        }
        if (k.ch == 'y' || k.ch == 'Y') return true;
        if (k.ch == 'n' || k.ch == 'N' || k.ch == 13 || k.ch == 27) return false;
    }
}

void ScreenArchiverUi::fatalMessage(const std::string& text) {
    // Printed as the terminal would print it: every "\n" starts a new row.
    ui::clearScreen();
    int row = 1;
    size_t start = 0;
    while (start < text.size()) {
        // The last line has no "\n", and the minimum turns the failed search into the end of the
        // text. "ab\ncd" gives ends 2 and 5 on rows 1 and 2.
        const size_t end = std::min(text.find('\n', start), text.size());
        ui::putString(1, row, text.substr(start, end - start), ui::kBlankAttr);
        if (end == text.size()) break;
        ++row;
        start = end + 1;
    }
    ui::gotoXY(1, std::min(row, ui::screen().screen_height()));
    ui::waitAnyKey();
    platform::console().writeStdout(text);
}

ProgramRunner& programRunner() {
    static PlatformProgramRunner runner;
    return runner;
}

ArchiverUi& archiverUi() {
    static ScreenArchiverUi ui;
    return ui;
}

}  // namespace quillon::packets

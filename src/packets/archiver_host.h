#pragma once
// The real seams of the archiver operations: programs started by the
// platform's program runner, boxes drawn with the screen toolkit. The
// opening and closing flow passes these to the archiver core.

#include <string>
#include <vector>

#include "packets/archiver.h"
#include "ui/screen.h"

namespace quillon::packets {

// Starts the archiver without a shell (see platform/program_runner.h).
// A quiet run sends its output to /dev/null and leaves the terminal as it
// is; otherwise the terminal is handed to the archiver while it runs.
class PlatformProgramRunner : public ProgramRunner {
public:
    int run(const std::string& program, const std::string& argument, bool quiet) override;
};

// The archiver boxes in dialog colours (slots 35 body, 36 title, 37 text,
// 38 stressed text).
class ScreenArchiverUi : public ArchiverUi {
public:
    void archiverStarting(int box_text, bool display_output) override;
    void archiverFinished() override;
    void packetNotFound() override;
    void notice(const std::string& title, const std::vector<std::string>& lines) override;
    // Lists up to five of the files; "Y" erases them, "N", Enter and
    // Escape keep them.
    bool confirmEraseUnsentReplies(const std::vector<std::string>& files) override;
    // The text at the top of a cleared screen; after a key it is also
    // written to the standard output, where it stays once the terminal
    // is back to normal.
    void fatalMessage(const std::string& text) override;

private:
    ui::SavedScreen saved_;
};

// The program-wide instances.
ProgramRunner& programRunner();
ArchiverUi& archiverUi();

}  // namespace quillon::packets

#pragma once
// Runs one of start-up's data-file loaders as the program does (headless
// console, idle work off, a key for the fatal box), with the data files
// searched in start and then installed; true when the load ended the
// program, which it may only do with status 1.

#include <string>

#include "fuzz_harness.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/headless_console.h"
#include "ui/screen.h"

namespace quillon::fuzzkit {

inline bool startUpLoadEnds(void (*load)(), const std::string& start, const std::string& installed) {
    platform::HeadlessConsole& con = platform::installHeadless();
    ui::resetScreenState();
    ui::screen().idle_enabled = false;
    con.type("\r");
    platform::setStartDirectory(start);
    platform::setInstalledDataDirectory(installed);
    try {
        load();
    } catch (const platform::ProgramExit& e) {
        FUZZ_CHECK(e.status == 1);
        return true;
    }
    return false;
}

}  // namespace quillon::fuzzkit

#pragma once
// Runs a real archiver for the tests the way the reader's program runner
// does: the argument split into words at blanks (double quotes group a
// word), a word with "*" or "?" expanded against the current directory
// (ignoring case; "*.*" matches every name), the program found on PATH and
// started without a shell, standard input from /dev/null.

#include <string>

#include "packets/archiver.h"

namespace quillon::testing {

class ToolRunner : public packets::ProgramRunner {
public:
    int run(const std::string& program, const std::string& argument, bool quiet) override;
    // Everything the last program wrote to its standard output and error.
    std::string output;
};

// True when the program is on PATH.
bool toolInstalled(const std::string& program);

}  // namespace quillon::testing

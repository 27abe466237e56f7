/*
 * Tells archive formats apart by their first bytes and runs external archiver programs in a given
 * directory. Whatever isn't recognised, can't be read or is out of range becomes the Aux type, so
 * callers get a valid type in each case. argumentWord makes a single path fit for an argument
 * string, and runArchiver joins such a string to a configured command line and hands it to the
 * runner.
 */
#include "packets/archiver.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "packets/work_dirs.h"

namespace quillon::packets {

namespace {

struct ArchiverInfo {
    const char* name;
    const char* extension;
};

// Indexed by ArchiverType.
constexpr ArchiverInfo kArchivers[kArchiverTypeCount] = {
    {"AUX", ".AUX"}, {"ZIP", ".ZIP"}, {"ARJ", ".ARJ"},
    {"RAR", ".RAR"}, {"LHA", ".LZH"}, {"UC2", ".UC2"},
};

}  // namespace

// Maps a stored byte to a type; values past the table become Aux, whose entry is the first.
ArchiverType archiverTypeFromByte(uint8_t b) {
    return b < kArchiverTypeCount ? static_cast<ArchiverType>(b) : ArchiverType::Aux;
}

const char* archiverName(ArchiverType t) {
    // The type goes through archiverTypeFromByte again so that an enum value made from a bad
    // number can't index past the table.
    return kArchivers[static_cast<size_t>(archiverTypeFromByte(static_cast<uint8_t>(t)))].name;
}

const char* archiverDefaultExtension(ArchiverType t) {
    return kArchivers[static_cast<size_t>(archiverTypeFromByte(static_cast<uint8_t>(t)))].extension;
}

ArchiverType detectArchiverType(const uint8_t* b, size_t count) {
    // Five bytes are needed because the LHA test reads b[4]; a shorter file is Aux even if it
    // starts with "PK".
    if (count < 5) return ArchiverType::Aux;
    // Tried in this order; the first match decides.
    if (b[0] == 'P' && b[1] == 'K') return ArchiverType::Zip;
    if (b[0] == 0x60 && b[1] == 0xEA) return ArchiverType::Arj;
    if (std::memcmp(b, "Rar!", 4) == 0) return ArchiverType::Rar;
    // An LHA header has its method name, such as "-lh5-", from the third byte on, after two bytes
    // that vary.
    if (b[2] == '-' && b[3] == 'l' && b[4] == 'h') return ArchiverType::Lha;
    if (std::memcmp(b, "UC2", 3) == 0) return ArchiverType::Uc2;
    return ArchiverType::Aux;
}

ArchiverType detectArchiverTypeOfFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ArchiverType::Aux;
    uint8_t head[5] = {};
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // Passes on the count really read, so the zeros filling a short head are not taken for file
    // content.
    return detectArchiverType(head, got);
}

// Returns an empty string for a path holding a double quote, as quoting couldn't keep it in one
// piece; callers must check for that. "-a b.zip" becomes "./-a b.zip" inside quotes.
std::string argumentWord(const std::string& path) {
    if (path.find('"') != std::string::npos) return {};
    // A name starting with "-" would be read as an option.
    const std::string word = !path.empty() && path.front() == '-' ? "./" + path : path;
    if (word.find_first_of(" \t*?") == std::string::npos) return word;
    return "\"" + word + "\"";
}

bool runArchiver(const std::string& command_line, const std::string& argument,
                 const std::string& directory, int box_text, bool display_output,
                 ProgramRunner& runner, ArchiverUi& ui) {
    // The program is everything up to the first blank, the rest (with the
    // caller's argument string) is its argument.
    size_t start = command_line.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    size_t blank = command_line.find(' ', start);
    std::string program = command_line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    std::string rest = blank == std::string::npos ? std::string() : command_line.substr(blank);
    // Joined without a blank: "zip -j" with " out.zip" gives the program "zip" and the argument
    // "-j out.zip", but without the leading blank it would be "-jout.zip".
    std::string full_argument = rest + argument;
    size_t first = full_argument.find_first_not_of(' ');
    full_argument = first == std::string::npos ? std::string() : full_argument.substr(first);

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path previous = fs::current_path(ec);
    if (ec) return false;
    // The current directory belongs to the whole process, so relative paths used anywhere change
    // meaning until it is set back below.
    fs::current_path(hostPath(directory), ec);
    if (ec) return false;

    // Comes after the directory checks, so every start told to the ui is followed by its finish.
    ui.archiverStarting(box_text, display_output);
    int status = runner.run(program, full_argument, !display_output);
    ui.archiverFinished();

    fs::current_path(previous, ec);
    // Only -1 counts as failure; true doesn't mean that the archiver itself reported success.
    return status != -1;
}

}  // namespace quillon::packets

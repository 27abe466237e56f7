#pragma once
// The six external archivers: recognising which one made an archive from
// its first bytes, and running a configured command line in a given
// directory. The reader never reads or writes an archive format itself.
//
// Everything outside the core goes through two small seams: ProgramRunner
// starts the program, ArchiverUi draws the boxes. The real ones live in
// archiver_host.h; tests pass their own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/language_strings.h"

namespace quillon::packets {

// Stored as one byte in the packet record and the restart file.
enum class ArchiverType : uint8_t {
    Aux = 0,  // the user-defined archiver; also anything not recognised
    Zip = 1,
    Arj = 2,
    Rar = 3,
    Lha = 4,
    Uc2 = 5,
};
constexpr int kArchiverTypeCount = 6;

// A stored byte outside 0..5 is taken as the user-defined archiver.
ArchiverType archiverTypeFromByte(uint8_t b);

// "AUX", "ZIP", "ARJ", "RAR", "LHA", "UC2".
const char* archiverName(ArchiverType t);
// ".AUX", ".ZIP", ".ARJ", ".RAR", ".LZH", ".UC2".
const char* archiverDefaultExtension(ArchiverType t);

// The archiver that made an archive starting with these bytes. Fewer than
// five bytes are always the user-defined archiver.
ArchiverType detectArchiverType(const uint8_t* bytes, size_t count);
// Reads the first five bytes of the file; a file that cannot be read is
// the user-defined archiver.
ArchiverType detectArchiverTypeOfFile(const std::string& path);

// The command lines and the directories the archiver operations use,
// taken from the configuration. Directory strings may or may not end in
// a separator; they may use "\" or "/".
struct ArchiverSettings {
    std::array<std::string, kArchiverTypeCount> pack_cmd;    // by ArchiverType
    std::array<std::string, kArchiverTypeCount> unpack_cmd;
    bool display_output = false;  // "Display archiver output"
    std::string work_dir;
    std::string reply_work_dir;
    std::string reply_packet_dir;
    std::string unpacked_dir;

    const std::string& packCommand(ArchiverType t) const {
        return pack_cmd[static_cast<size_t>(t)];
    }
    const std::string& unpackCommand(ArchiverType t) const {
        return unpack_cmd[static_cast<size_t>(t)];
    }
};

// Starts an outside program and waits for it.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // program: the first word of the command line; argument: the rest,
    // split into words by the runner. quiet: the program's standard
    // output goes nowhere. Returns the exit status, -1 when the program
    // could not be started.
    virtual int run(const std::string& program, const std::string& argument, bool quiet) = 0;
};

// What the archiver operations show the user.
class ArchiverUi {
public:
    virtual ~ArchiverUi() = default;
    // Before an archiver runs: a one-line box with language string
    // box_text (kLangUnpacking or kLangPacking), centred on row 11
    // (display_output off), or the cleared screen with the box on row 3 and
    // the cursor at column 1, row 7 (on).
    virtual void archiverStarting(int box_text, bool display_output) = 0;
    // After it ended: puts back what archiverStarting covered.
    virtual void archiverFinished() = 0;
    // The "Packet not found!" box; waits for a key.
    virtual void packetNotFound() = 0;
    // A box with a title and lines that waits for a key.
    virtual void notice(const std::string& title, const std::vector<std::string>& lines) = 0;
    // The Reply work path still holds these files of replies that never
    // went into a reply packet. True: they may be erased. False: keep
    // them (the operation that wanted to erase them is given up).
    virtual bool confirmEraseUnsentReplies(const std::vector<std::string>& files) = 0;
    // Clears the screen, shows text, waits for a key. The caller ends the
    // program with status 1 afterwards.
    virtual void fatalMessage(const std::string& text) = 0;
};

// Runs command_line + argument (argument starts with a space) with
// directory as the current directory; the previous current directory is
// restored afterwards. The exit code is not examined: callers judge by
// the files produced. An empty command line, or a directory that cannot
// be entered, runs nothing (an archiver started in the wrong directory
// could scatter a stranger's files anywhere). Returns true when the
// program was started.
bool runArchiver(const std::string& command_line, const std::string& argument,
                 const std::string& directory, int box_text,
                 bool display_output, ProgramRunner& runner, ArchiverUi& ui);

// One word for an argument string: a path holding blanks or wildcard
// characters is put in double quotes so that the runner takes it as one
// word and expands nothing in it, and one starting with "-" becomes
// "./" + path so that no program takes it for an option. A path holding a
// double quote cannot be passed and gives an empty string.
std::string argumentWord(const std::string& path);

}  // namespace quillon::packets

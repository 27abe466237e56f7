#pragma once
// A reader-screen test bench: a Blue Wave packet built and opened in a
// scratch directory, the renderer installed, the reader's captions in the
// language table, a key file of test bindings in the start directory,
// chosen preferences in a DEFAULT.INI, and probe keys whose hooks take
// snapshots of the screen while the reader waits.
//
//   ReaderBench bench;
//   bench.builder.area("1", "LOCAL", "Local chat").message(...);
//   bench.open();
//   bench.con().type("x\x1b");     // x: snapshot, Esc: leave
//   readArea(1);
//   bench.shots[0] ...

#include <cstdint>
#include <string>
#include <vector>

#include "frame/preferences.h"
#include "msgbase/packet.h"
#include "platform/headless_console.h"
#include "support/bluewave_builder.h"
#include "support/test_paths.h"

namespace quillon::testing {

// Keys of the test key file, by command.
namespace rk {
constexpr char kNext = 'n';         // 7
constexpr char kPrev = 'p';         // 8
constexpr char kThreadNext = ']';   // 9
constexpr char kThreadPrev = '[';   // 10
constexpr char kGroupNext = 'g';    // 11
constexpr char kGroupPrev = 'h';    // 12
constexpr char kFirst = '<';        // 13
constexpr char kLast = '>';         // 14
constexpr char kJump = 'j';         // 15
constexpr char kQuit = 'q';         // 16
constexpr char kTitleScan = 't';    // 28
constexpr char kKludges = 'k';      // 31
constexpr char kAnsi = 'a';         // 34
constexpr char kSnapshot = 'x';     // 36 (address book hook: takes a snapshot)
constexpr char kReplyMark = 'r';    // 37 (bound as lower case)
constexpr char kSaveMark = 's';     // 38
constexpr char kPrintMark = 'i';    // 39
constexpr char kDelMark = 'd';      // 40
constexpr char kRead = '*';         // 41
constexpr char kReplied = '~';      // 42
constexpr char kSaved = 'v';        // 43
constexpr char kPrinted = 'w';      // 44
constexpr char kRot13 = 'o';        // 48
constexpr char kSearch = '/';       // 49
constexpr char kReformat = 'f';     // 51
constexpr char kNothing = 'z';      // 35
}  // namespace rk

class ReaderBench {
public:
    ReaderBench();
    ~ReaderBench();
    ReaderBench(const ReaderBench&) = delete;
    ReaderBench& operator=(const ReaderBench&) = delete;

    BlueWaveBuilder builder{"TESTBBS"};
    // Preferences written to DEFAULT.INI by open().
    frame::PreferenceRecord prefs{};
    TempDir dir;

    // Writes the packet and preferences, opens the packet. Fails the test
    // when it cannot be opened.
    void open();
    msgbase::MailPacket& packet();
    platform::HeadlessConsole& con();

    void setTitleScan(bool on);
    void setSort(uint8_t sort);
    void removeKeyFile();
    // Status word of message n of area a (by the packet's own reading).
    uint16_t status(int area, int n);

    // Screens taken by the snapshot key (and by the hooks that record).
    std::vector<std::string> shots;
    // Attribute dumps taken with each shot.
    std::vector<std::string> shot_attributes;
    void snapshot();
};

// The reader's captions in an otherwise empty language table.
void setReaderLanguage();

}  // namespace quillon::testing

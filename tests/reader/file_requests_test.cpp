// File requests: the ".REQ" records byte for byte, request files left by
// another program (cut short, longer than ten records), and the form on
// the headless screen: upper-cased names of at most 12 characters, the
// packet's limit, saving with gaps closed, removing, Escape, reopening.

#include "reader/file_requests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/bluewave_records.h"
#include "msgbase/open_packet.h"
#include "reader/reader_hooks.h"
#include "support/compose_bench.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"

namespace quillon::reader {
namespace {

namespace fs = std::filesystem;
using testing::ComposeBench;

constexpr uint8_t kUp = 0x48, kEnd = 0x4F, kF10 = 0x44;

std::string record(const std::string& name) {
    std::string r = name;
    r.resize(13, '\0');
    return r;
}

TEST(RequestFile, RecordsByteForByte) {
    testing::TempDir dir;
    const std::string path = (dir / "TESTBBS.REQ").string();
    ASSERT_TRUE(writeFileRequests(path, {"FILE1.ZIP", "", "  NAMEOFTWELV ", "TOOLONGNAME12.ZIP"}));
    EXPECT_EQ(testing::readFile(path), record("FILE1.ZIP") + record("NAMEOFTWELV") + record("TOOLONGNAME1"));
    EXPECT_EQ(readFileRequests(path), (std::vector<std::string>{"FILE1.ZIP", "NAMEOFTWELV", "TOOLONGNAME1", "", "",
                                                                "", "", "", "", ""}));
    // Not more than ten records.
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) many.push_back("F" + std::to_string(i));
    ASSERT_TRUE(writeFileRequests(path, many));
    EXPECT_EQ(fs::file_size(path), 130u);
    // No name left: the file goes.
    ASSERT_TRUE(writeFileRequests(path, {"", "  "}));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(writeFileRequests(path, {}));
    EXPECT_FALSE(fs::exists(path + ".$$$"));
}

TEST(RequestFile, FilesLeftByAnotherProgram) {
    testing::TempDir dir;
    const std::string path = (dir / "X.REQ").string();
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> first;  // the first entries, the rest empty
    };
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += record("N" + std::to_string(i));
    const Case cases[] = {
        {"cut inside the second record", record("ONE.ZIP") + "TWO.Z", {"ONE.ZIP", "TWO.Z"}},
        {"a name without its NUL", std::string(13, 'A'), {std::string(12, 'A')}},
        {"eleven records: the first ten", eleven, {"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9"}},
        {"empty file", "", {}},
        {"a gap stays a gap when read", record("A") + record("") + record("B"), {"A", "", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::writeFile(path, c.bytes);
        std::vector<std::string> expected = c.first;
        expected.resize(10);
        EXPECT_EQ(readFileRequests(path), expected);
    }
    EXPECT_EQ(readFileRequests((dir / "missing.REQ").string()), std::vector<std::string>(10));
}

class RequestForm : public ::testing::Test {
protected:
    ComposeBench bench;

    void SetUp() override { bench.builder.area("1", "LOCAL", "Local chat"); }
    fs::path req() const { return bench.replies / "TESTBBS.REQ"; }
    std::string lastShot() const { return bench.rec->shots.back(); }
};

TEST_F(RequestForm, ThreeFieldsSavedWithTheGapClosed) {
    bench.builder.header.max_file_requests = 3;
    bench.open();
    EXPECT_EQ(fileRequestPath(), req().string());
    // First field, skip the second, the third; F10 saves.
    bench.con().type("first.zip\r\rthird.arj").extended(kF10);
    editFileRequests();
    EXPECT_EQ(testing::readFile(req()), record("FIRST.ZIP") + record("THIRD.ARJ"));
}

TEST_F(RequestForm, TheFormShowsTheLimitOfThePacket) {
    bench.builder.header.max_file_requests = 3;
    bench.open();
    bench.con().type("\x1b");
    editFileRequests();
    const std::string shot = lastShot();
    EXPECT_NE(shot.find("File request  3:"), std::string::npos) << shot;
    EXPECT_EQ(shot.find("File request  4:"), std::string::npos) << shot;
    EXPECT_NE(shot.find("F10 = save, Esc = cancel"), std::string::npos) << shot;
    const std::string row = testing::lineWith(shot, "File request  1:");
    // Label and field where the form puts them on an 80-column screen.
    EXPECT_EQ(row.substr(0, 27), std::string(22, ' ') + "\u2502  ") << row;
}

TEST_F(RequestForm, NamesAreUpperCasedAndCutTo12AndKeptWhenTheFormOpensAgain) {
    bench.open();
    // The field takes 12 characters; further ones replace the last.
    bench.con().type("averylongfilename.zip").extended(kF10);
    editFileRequests();
    EXPECT_EQ(testing::readFile(req()), record("AVERYLONGFIP"));
    // Again: the name is there; Up from the first field wraps to the last
    // (the fifth), a name typed there is saved after the first.
    bench.con().extended(kUp).type("last.txt").extended(kF10);
    editFileRequests();
    EXPECT_NE(bench.rec->shots.back().find("AVERYLONGFIP"), std::string::npos);
    EXPECT_EQ(testing::readFile(req()), record("AVERYLONGFIP") + record("LAST.TXT"));
}

TEST_F(RequestForm, EscapeKeepsTheFileAndEmptyFieldsRemoveIt) {
    bench.open();
    testing::writeFile(req(), record("KEEP.ZIP"));
    bench.con().type("changed").type("\x1b");
    editFileRequests();
    EXPECT_EQ(testing::readFile(req()), record("KEEP.ZIP"));
    // Backspace over the name from its end, F10: no request left.
    bench.con().extended(kEnd).type(std::string(8, '\b')).extended(kF10);
    editFileRequests();
    EXPECT_FALSE(fs::exists(req()));
}

TEST_F(RequestForm, AFileWithMoreNamesThanThePacketAllowsSendsOnlyThoseShown) {
    bench.builder.header.max_file_requests = 2;
    bench.open();
    testing::writeFile(req(), record("A") + record("B") + record("C") + record("D"));
    bench.con().extended(kF10);
    editFileRequests();
    EXPECT_EQ(testing::readFile(req()), record("A") + record("B"));
}

TEST_F(RequestForm, PacketsWithoutRequestsSaySo) {
    struct Case {
        const char* name;
        uint16_t control_flags;
        uint8_t max;
    };
    const Case cases[] = {{"requests refused", msgbase::CF_NO_FILE_REQUESTS, 5}, {"a limit of none", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposeBench b;
        b.builder.area("1", "LOCAL", "Local chat");
        b.builder.header.control_flags = c.control_flags;
        b.builder.header.max_file_requests = c.max;
        b.open();
        b.con().type(" ");
        editFileRequests();
        EXPECT_TRUE(b.shown("File requests are not allowed in this packet!"));
        EXPECT_FALSE(fs::exists(b.replies / "TESTBBS.REQ"));
        EXPECT_EQ(b.con().keysLeft(), 0u);
    }
}

TEST_F(RequestForm, ARefusedOldReplyPacketLeavesTheFormClosed) {
    bench.open();
    readerHooks().reply_packet_settled = [] { return false; };
    editFileRequests();
    readerHooks().reply_packet_settled = nullptr;
    EXPECT_FALSE(bench.shown("File request  1:"));
}

}  // namespace
}  // namespace quillon::reader

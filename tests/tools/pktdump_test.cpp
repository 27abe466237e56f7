// quillon-pktdump run on packets the builder writes: the whole dump of a
// small packet, and the failure of a packet that cannot be opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "msgbase/bluewave_records.h"
#include "support/bluewave_builder.h"
#include "support/hippo_builder.h"
#include "support/omen_builder.h"
#include "support/packet_life.h"
#include "support/qwk_builder.h"
#include "support/test_paths.h"

namespace quillon::testing {
namespace {

// Status -1 means that the tool could not be started or did not exit by itself.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::filesystem::path toolPath() { return binaryDir() / "tools" / "quillon-pktdump"; }

// Runs the tool through the shell. popen reads only one stream, so standard output comes through
// the pipe and standard error goes to a file in scratch. args is put into the command line as it
// stands, so callers quote their paths.
RunResult runTool(const std::string& args, const TempDir& scratch) {
    RunResult r;
    std::filesystem::path err_file = scratch / "stderr.txt";
    std::string command = "'" + toolPath().string() + "' " + args + " 2>'" + err_file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    // Waits for the command to end, so the error file is complete when it is read below.
    int status = pclose(pipe);
    // A tool ended by a signal has no exit status and gives -1, which differs from the 0, 1 and 2
    // the tests expect.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The redirection creates the file even when the tool writes no error, so reading it gives ""
    // instead of throwing.
    r.err = readFile(err_file);
    return r;
}

class PktDump : public ::testing::Test {
protected:
    void SetUp() override {
        // An assertion in SetUp keeps the test body from running, so a missing tool gives this one
        // message instead of a failed dump comparison.
        ASSERT_TRUE(std::filesystem::exists(toolPath()))
            << "build quillon-pktdump first: " << toolPath();
    }
    // Packets go here and the error output into scratch, so the tool does not meet stderr.txt
    // while it looks for a packet.
    TempDir packet_dir;
    TempDir scratch;
};

// Compares the complete dump, so any change in its layout, order or counts shows up here.
TEST_F(PktDump, DumpsAreasMessagesAndDisplayLines) {
    BlueWaveBuilder b("TESTBBS");
    // The second message mixes text with control lines. The literal is split after the \x01 before
    // CHRS because the C would otherwise be read as another hex digit. The 76 w's and " tail" make
    // 81 characters, too many for one display line.
    b.area("1", "LOCAL", "Local chat")
        .message("Ann", "All", "Hello", "First line\r\nSecond line\r\n")
        .message("Bob", "John Doe", "Re: Hello",
                 "\x01MSGID: 1:2/3 abcd\r\x01" "CHRS: IBMPC 2\rHi Ann,\r" + std::string(76, 'w') +
                     " tail\r\r--- Editor\r * Origin: Test (1:2/3)\rSEEN-BY: 1/2\r",
                 msgbase::MF_PRIVATE);
    // These flags add up to 0x0039. Against the 0x0029 of the other two areas the extra bit is
    // 0x0010, and the dump answers it with attributes 0x000C instead of 0x0004.
    b.area("2", "NETMAIL", "Netmail", 0x0001 | 0x0008 | 0x0010 | 0x0020);
    // An area without an index entry must still be listed, with all its counts at zero.
    b.area("3", "EMPTY", "Nothing indexed").indexed = false;
    b.write(packet_dir.path());

    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Bob's message is personal because it goes to the packet's user, John Doe. Its subject loses
    // "Re: ", its MSGID and CHRS lines turn into the facts line, and SEEN-BY is left out. What
    // remains is six lines: the greeting, the w's, the wrapped "tail", a blank one, the editor
    // line and the origin line.
    EXPECT_EQ(r.out, R"(packet "TESTBBS"
family 1
user "John Doe"
alias "Johnny"
sysop "Sam Sysop"
bbs "Test Board"
areas 3
area 1: number "1" tag "LOCAL" title "Local chat" flags 0x0029 attributes 0x0004 total 2 personal 1 unread 2
  message 1: number 1 from "Ann" to "All" subject "Hello" date "01 Jan 24  12:00" private 0 status 0x0000
    lines 2
    |First line
    |Second line
  message 2: number 2 from "Bob" to "John Doe" subject "Hello" date "01 Jan 24  12:00" private 1 status 0x0004
    facts: charset "IBMPC" msgid "1:2/3 abcd" intl "" point 0
    lines 6
    |Hi Ann,
    |wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
    |tail
    |
    |--- Editor
    | * Origin: Test (1:2/3)
area 2: number "2" tag "NETMAIL" title "Netmail" flags 0x0039 attributes 0x000C total 0 personal 0 unread 0
area 3: number "3" tag "EMPTY" title "Nothing indexed" flags 0x0029 attributes 0x0004 total 0 personal 0 unread 0
)");
    // The status file the reader keeps was created beside the packet.
    EXPECT_TRUE(std::filesystem::exists(packet_dir / "TESTBBS.XTI"));
}

TEST_F(PktDump, DumpsAnUnpackedQwkPacketFoundByItsControlFile) {
    // -j drops any directories in the archive, so the files lie directly in packet_dir. The test
    // stops here when the sample or unzip is missing, since there would be nothing to dump.
    ASSERT_EQ(runCommand("cd " + shellQuoted(packet_dir.path().string()) + " && unzip -qq -j " +
                         shellQuoted((samplesDir() / "qwk" / "VISION3.QWK").string())),
              0);
    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    // The user is "testuser" and the first message goes to "TestUser", yet it counts as personal:
    // letter case does not matter. Its status 0x0004 goes with that, as private is 0.
    EXPECT_EQ(r.out,
              "packet \"VISION3\"\n"
              "family 4\n"
              "user \"testuser\"\n"
              "alias \"\"\n"
              "sysop \"SysOp\"\n"
              "bbs \"ViSiON/3 BBS\"\n"
              "areas 2\n"
              "area 1: number \"0\" tag \"0\" title \"Email\" flags 0x0024 attributes 0x0002 total 0 personal 0 "
              "unread 0\n"
              "area 2: number \"1\" tag \"1\" title \"General\" flags 0x0024 attributes 0x0002 total 2 personal 1 "
              "unread 2\n"
              "  message 1: number 1 from \"SysOp\" to \"TestUser\" subject \"Welcome\" date \"03-05-26 10:00\" "
              "private 0 status 0x0004\n"
              "    lines 2\n"
              "    |Welcome to ViSiON/3.\n"
              "    |Enjoy your stay.\n"
              "  message 2: number 2 from \"Alice\" to \"All\" subject \"Hello world\" date \"03-05-26 11:00\" "
              "private 0 status 0x0000\n"
              "    lines 1\n"
              "    |First post!\n");
    // The work files under the name "QWK", beside the packet's own.
    EXPECT_TRUE(std::filesystem::exists(packet_dir / "QWK.INF"));
    // The prefix differs from the packet name in the dump, which is VISION3.
    EXPECT_TRUE(std::filesystem::exists(packet_dir / "QWK.MIX"));
    EXPECT_TRUE(std::filesystem::exists(packet_dir / "QWK.XTI"));
}

TEST_F(PktDump, DumpsTheLongFieldsOfAQwkPacketAndHidesItsHeaderLines) {
    quillon::testing::QwkBuilder b;
    quillon::testing::QwkMessage m;
    m.conference = 7;
    // This name and the subject below are exactly 25 characters, the width of a QWK header field,
    // so both are cut short. The full texts come from the first lines of the message.
    m.from = "A WRITER WITH A VERY LONG";
    m.subject = "A subject longer than the";
    m.lines = {"From: A Writer With A Very Long Name", "Subject: A subject longer than the header field",
               "@MSGID: 1:2/3 4567", "The text."};
    // Conference 7 must be declared for the message to have an area; 8 stays empty and must still
    // be listed.
    b.user("Reader").conference("7", "Seven").conference("8", "Eight").message(m);
    b.write(packet_dir.path());
    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string expected =
        "areas 2\n"
        "area 1: number \"7\" tag \"7\" title \"Seven\" flags 0x0024 attributes 0x0002 total 1 personal 0 "
        "unread 1\n"
        "  message 1: number 1 from \"A Writer With A Very Long Name\" to \"ALL\" subject \"A subject longer than "
        "the header field\" date \"01-11-26 09:00\" private 0 status 0x0000\n"
        "    lines 1\n"
        "    |The text.\n"
        "area 2: number \"8\" tag \"8\" title \"Eight\" flags 0x0024 attributes 0x0002 total 0 personal 0 "
        "unread 0\n";
    // Guards the subtraction below, which is unsigned and would wrap if the output were shorter
    // than the expected text.
    ASSERT_GE(r.out.size(), expected.size()) << r.out;
    // Compares only the end of the dump, from the area count on; the packet, user and board lines
    // before it are not checked.
    EXPECT_EQ(r.out.substr(r.out.size() - expected.size()), expected) << r.out;
}

TEST_F(PktDump, DumpsAnUnpackedHippoPacketFoundByItsCommandFile) {
    HippoBuilder b("HIPPO");
    HippoInfo info;
    // One area with an empty second field; the dump gives it number and tag "1", from its place in
    // the list.
    info.areas = {{"General", "", "MEMBER, WRITE"}};
    b.info(info);
    HippoMessage m;
    // Differs from the message's place in the area, so the dump must read "message 1: number 5"
    // and a mix-up of the two would show.
    m.number = 5;
    m.lines = {"First line.", "Second line."};
    b.message(m);
    b.write(packet_dir.path());
    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    // The test sets only areas, number and lines; the names, subject and date expected here are
    // the builder's own defaults.
    EXPECT_EQ(r.out,
              "packet \"HIPPO\"\n"
              "family 2\n"
              "user \"John Doe\"\n"
              "alias \"\"\n"
              "sysop \"Sam Sysop\"\n"
              "bbs \"Hippo Test BBS\"\n"
              "areas 1\n"
              "area 1: number \"1\" tag \"1\" title \"General\" flags 0x0061 attributes 0x0010 total 1 personal 0 "
              "unread 1\n"
              "  message 1: number 5 from \"Sam Sysop\" to \"All\" subject \"Hello\" date \"12-25-26 09:30\" "
              "private 0 status 0x0000\n"
              "    lines 2\n"
              "    |First line.\n"
              "    |Second line.\n");
    // The converted files and the host information file beside it.
    for (const char* name : {"HIPPO.IDX", "HIPPO.DAT", "HIPPO.MIX", "HIPPO.INF", "HIPPO.XTI"})
        EXPECT_TRUE(std::filesystem::exists(packet_dir / name)) << name;
}

TEST_F(PktDump, DumpsAnUnpackedOmenPacketFoundByItsMessageFile) {
    OmenBuilder b("Q7");
    // Board 2 is given 0x01 and board 1 nothing; in the dump board 2 has flags 0x0020 where board
    // 1 has 0x0021.
    b.bbs("Omen Board").sysop("Olga Sysop").board(1, "General").board(2, "Chat", 0x01);
    // The links tie the two messages together: "-/4" here names the second, and "3/-" below names
    // this one.
    b.message({.number = 3, .board = "1", .links = "-/4", .from = "OLGA", .to = "ALL", .subject = "Hi",
               .lines = {"Hello.", "Bye."}});
    // The "(P)" attribute is what makes this message private 1 in the dump.
    b.message({.number = 4, .board = "1", .links = "3/-", .attributes = "(P)", .from = "BOB", .to = "OLGA",
               .subject = "Re: Hi", .lines = {"Thanks."}});
    b.write(packet_dir.path());
    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    // The packet has no user name, so no message counts as personal, not even the one to OLGA. The
    // private message keeps status 0x0000, and the reply's subject is shown without "Re: ".
    EXPECT_EQ(r.out,
              "packet \"RETURNQ7\"\n"
              "family 3\n"
              "user \"\"\n"
              "alias \"\"\n"
              "sysop \"Olga Sysop\"\n"
              "bbs \"Omen Board\"\n"
              "areas 2\n"
              "area 1: number \"1\" tag \"1\" title \"General\" flags 0x0021 attributes 0x0000 total 2 personal 0 "
              "unread 2\n"
              "  message 1: number 3 from \"OLGA\" to \"ALL\" subject \"Hi\" date \"12-24-26 09:00\" "
              "private 0 status 0x0000\n"
              "    lines 2\n"
              "    |Hello.\n"
              "    |Bye.\n"
              "  message 2: number 4 from \"BOB\" to \"OLGA\" subject \"Hi\" date \"12-24-26 09:00\" "
              "private 1 status 0x0000\n"
              "    lines 1\n"
              "    |Thanks.\n"
              "area 2: number \"2\" tag \"2\" title \"Chat\" flags 0x0020 attributes 0x0000 total 0 personal 0 "
              "unread 0\n");
    // The work files beside the packet's own, the host information file
    // named by the board id.
    for (const char* name : {"MSGS.IDX", "MSGS.DAT", "MSGS.MIX", "Q7.INF", "OMENQ7.XTI"})
        EXPECT_TRUE(std::filesystem::exists(packet_dir / name)) << name;
}

TEST_F(PktDump, EscapesBytesOutsidePrintableAscii) {
    BlueWaveBuilder b("ESC");
    // Each \x escape ends by itself, because the letter after it (r or h) is not a hex digit.
    b.area("1", "LOCAL", "Caf\x82").message("J\x94rg", "All", "Back\\slash", "\x84hnlich\r");
    b.write(packet_dir.path());
    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    // Raw strings: the dump holds a backslash, an x and two digits, not the byte itself.
    EXPECT_NE(r.out.find(R"(title "Caf\x82")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"(from "J\x94rg")"), std::string::npos) << r.out;
    // A backslash is printable but is escaped as well, so a \x that was in the text cannot be
    // taken for an escaped byte.
    EXPECT_NE(r.out.find(R"(subject "Back\x5Cslash")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    |\\x84hnlich\n"), std::string::npos) << r.out;
}

// One unusable message does not fail the run: the status stays 0, the message head is printed, and
// a note stands where the line count and text would be.
TEST_F(PktDump, TextThatCannotBeFormatted) {
    BlueWaveBuilder b("RAW");
    BwMessage m;
    m.from = "Ann";
    m.to = "All";
    m.subject = "Raw";
    m.text = "No leading space\r";
    // Marks the text as raw, so that it lacks the leading space its own wording mentions.
    m.raw_text = true;
    b.area("1", "LOCAL", "Local").add(m);
    b.write(packet_dir.path());
    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("private 0 status 0x0000\n    (the text cannot be formatted)\n"), std::string::npos)
        << r.out;
}

TEST_F(PktDump, FailedOpenReportsTheResult) {
    BlueWaveBuilder b("BROKEN");
    b.area("1", "LOCAL", "Local").message("A", "B", "C", "D\r");
    b.write(packet_dir.path());
    // Removed after the write, so the other packet files are there and the tool gets as far as
    // opening the packet. Without the area file it would stop earlier, as DirectoryWithoutPacket
    // shows.
    std::filesystem::remove(packet_dir / b.fileName("FTI"));
    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    EXPECT_EQ(r.status, 1);
    // Nothing of the dump may come out before the packet is open.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("result 1: a packet file is missing or unreadable"), std::string::npos) << r.err;
    // Exactly one line end: the failure is a single message.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

// The status file the tool would create is a dangling link: nothing is
// created where it points, and the tool says it cannot make the file.
TEST_F(PktDump, ADanglingStatusFileLinkCreatesNothing) {
    BlueWaveBuilder b("TESTBBS");
    b.area("1", "LOCAL", "Local").message("A", "B", "C", "D\r");
    b.write(packet_dir.path());
    const std::filesystem::path target = scratch / "made-by-the-link";
    // The target does not exist, and it lies outside packet_dir, so a file made through the link
    // would be easy to tell apart.
    std::filesystem::create_symlink(target, packet_dir / "TESTBBS.XTI");
    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("result 4: the status file cannot be created"), std::string::npos) << r.err;
    // exists follows links, so it is asked about the target; is_symlink looks at the link itself
    // and shows that it was not replaced by a file.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(packet_dir / "TESTBBS.XTI"));
}

// Tells the two failure statuses apart: 1 when the directory holds no packet, 2 when the tool is
// called without an argument.
TEST_F(PktDump, DirectoryWithoutPacket) {
    RunResult r = runTool("'" + packet_dir.path().string() + "'", scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no area file"), std::string::npos) << r.err;
    RunResult usage = runTool("", scratch);
    EXPECT_EQ(usage.status, 2);
}

}  // namespace
}  // namespace quillon::testing

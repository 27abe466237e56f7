// quillon-mkdemo DIR: puts sample mail packets into DIR (the demo home's
// Message packets directory): Blue Wave packets written with the fixture
// builder and packed with the real archivers, one with zip and one with
// arj, and a zipped QWK packet (several conferences, bulletins, personal
// mail, long subjects and names on the lines at the top of a text and in
// HEADERS.DAT), and a zipped Hippo packet (an area list, a bulletin, the
// new-files list, personal mail and a netmail), so that a demo shows
// opening, reading and closing real archives.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "msgbase/bluewave_records.h"
#include "platform/program_runner.h"
#include "support/bluewave_builder.h"
#include "support/hippo_builder.h"
#include "support/omen_builder.h"
#include "support/qwk_builder.h"

namespace {

namespace fs = std::filesystem;
using quillon::testing::BlueWaveBuilder;
using quillon::testing::BwMessage;

// Binary mode writes the CR LF pairs and escape bytes of the text just as given. A file already at
// p is replaced.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// The strings are taken by value and moved into the record, so callers can pass literals or joined
// strings. Lines of the text end in a bare CR, not CR LF, and a CR CR pair leaves an empty line.
// Fields not named here keep the defaults of BwMessage.
BwMessage message(std::string from, std::string to, std::string subject, std::string date,
                  std::string text) {
    BwMessage m;
    m.from = std::move(from);
    m.to = std::move(to);
    m.subject = std::move(subject);
    m.date = std::move(date);
    m.text = std::move(text);
    return m;
}

// Only fills the builder in memory; no file exists until main calls write() on it. The name
// DEMOBBS is also the stem of the archive name main gives this packet, so change both together.
BlueWaveBuilder demoBoard() {
    BlueWaveBuilder b("DEMOBBS");
    b.user_name = "Demo User";
    b.alias = "Demo";
    b.sysop_name = "Sam Sysop";
    b.bbs_name = "The Demo Board";
    // area() hands back the new area and each add() can be chained on it, so messages are in the
    // packet in the order written here. The second message is addressed to the user name set above
    // and the third quotes the first with the initials "SS>", which gives the demo both personal
    // mail and quoted text.
    b.area("1", "LOCAL", "Local chat")
        .add(message("Sam Sysop", "All", "Welcome to the demo board", "01 Mar 24  09:12",
                     "Hello everybody,\r\rthis packet was made for trying the reader out.\r"
                     "Read a message or two, then close the packet with\r"
                     "\"Save bookmarks\" checked: the read marks go into the\r"
                     "archive and are back the next time you open it.\r\r"
                     "Sam\r"))
        .add(message("Ann Author", "Demo User", "Your question", "02 Mar 24  18:40",
                     "Hi Demo,\r\r> How do I reply offline?\r\r"
                     "Write your reply in the reader; it goes into the reply\r"
                     "packet when you close this one.\r\rAnn\r"))
        .add(message("Bob Builder", "All", "Re: Welcome to the demo board", "03 Mar 24  07:05",
                     "SS> this packet was made for trying the reader out.\r\r"
                     "Works for me. Nice to see a Blue Wave reader again.\r"));
    // The first text carries the technical lines of an echo message: a MSGID line led by byte 01,
    // a tear line, an origin line and SEEN-BY. The escape \x01 ends at the M because M is no hex
    // digit; a word starting with A to F right after it would be read as part of the number.
    b.area("2", "FIDO.CHAT", "FidoNet chat echo")
        .add(message("Cid Caller", "All", "Anybody out there?", "04 Mar 24  22:31",
                     "\x01MSGID: 2:221/1 0001\rJust testing the echo.\r\r--- Demo\r"
                     " * Origin: The Demo Board (2:221/1)\rSEEN-BY: 221/1 6\r"))
        .add(message("Dee Dialer", "Cid Caller", "Re: Anybody out there?", "05 Mar 24  06:02",
                     "Loud and clear, Cid.\r"));
    // No message is added, so the packet also has an empty area. Its flags are the echo area flags
    // with bit 0x0010 set as well.
    b.area("3", "NETMAIL", "Netmail", quillon::testing::kEchoAreaFlags | 0x0010);
    return b;
}

BlueWaveBuilder retroBoard() {
    BlueWaveBuilder b("RETROBBS");
    b.user_name = "Demo User";
    b.alias = "Demo";
    b.sysop_name = "Rita Retro";
    b.bbs_name = "Retro Computing BBS";
    // The reference matters: with a plain auto the messages would go into a copy and the board's
    // own area would stay empty.
    auto& area = b.area("10", "RETRO.DOS", "DOS programs and tricks");
    for (int i = 1; i <= 12; ++i) {
        // Messages 4, 8 and 12 go to the demo user, the other nine to All. The day is "1" plus the
        // last digit of i, so it stays within 10 to 19: message 9 is dated 19 Feb, message 10 is
        // 10 Feb and message 12 is 12 Feb. The dates therefore do not rise with the message
        // numbers.
        area.add(message("Rita Retro", i % 4 == 0 ? "Demo User" : "All", "Tip of the day #" + std::to_string(i),
                         "1" + std::to_string(i % 10) + " Feb 24  12:00",
                         "Tip " + std::to_string(i) + ": keep a copy of your AUTOEXEC.BAT.\r"));
    }
    b.area("11", "RETRO.HW", "Old hardware").add(
        message("Hal Hacker", "All", "Found a 5.25\" drive", "20 Feb 24  20:20",
                "It still reads my old disks.\r"));
    return b;
}

// Unlike the Blue Wave texts, the text is a list of lines without line ends; an empty string is an
// empty line. The date is written month-day-year, as in 03-01-24 for 1 March.
quillon::testing::QwkMessage qwkMessage(uint16_t conference, uint32_t number, std::string from, std::string to,
                                        std::string subject, std::string date, std::vector<std::string> lines) {
    quillon::testing::QwkMessage m;
    m.conference = conference;
    m.number = number;
    m.from = std::move(from);
    m.to = std::move(to);
    m.subject = std::move(subject);
    m.date = std::move(date);
    m.lines = std::move(lines);
    return m;
}

// A QWK board: the long forms ride on the lines at the top of a text, or
// in HEADERS.DAT by the offset of the message's header block.
quillon::testing::QwkBuilder qwkBoard() {
    quillon::testing::QwkBuilder b;
    b.bbs("QWK Demo Board").sysop("Quentin Sysop, Sysop").bbsId("DEMOQWK").user("DEMO USER");
    // Messages refer to a conference by its number, so each number passed to qwkMessage below
    // needs its entry here. Conference 3 gets no message and shows how an empty one looks; the
    // jump from 3 to 1001 shows that the numbers need not be consecutive.
    b.conference("0", "Main Board")
        .conference("1", "General Chat")
        .conference("2", "Programming")
        .conference("3", "Quiet Corner")
        .conference("1001", "Far Away Conference");
    b.doorId("DOOR = QuillonDemo\r\nCONTROLNAME = QWKDEMO\r\nCONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\n"
             "MIXEDCASE = YES\r\n");
    // The list holds names only; contents are handed over separately with file(), under the same
    // spelling.
    b.bulletinNames({"HELLO", "NEWS", "GOODBYE"});
    b.file("HELLO", "\x1b[1;36mWelcome to the QWK Demo Board!\x1b[0m\r\n\r\n"
                    "This bulletin came with the packet: CONTROL.DAT names it.\r\n");
    b.file("NEWS", "News: the Far Away Conference is numbered 1001.\r\n");
    b.message(qwkMessage(0, 1, "Quentin Sysop", "All", "Welcome to QWK", "03-01-24",
                         {"Hello everybody,", "", "this QWK packet was made for trying the reader out.",
                          "Reply to a message, then close the packet: the replies go", "into DEMOQWK.REP.",
                          "", "Quentin"}));
    b.message(qwkMessage(0, 2, "Quentin Sysop", "DEMO USER", "Your account", "03-01-24",
                         {"Hi Demo,", "", "your account is set up. This message is personal mail."}));
    // The header gets just the start of the subject, and the "Subject:" line holds it whole. That
    // line and the two @ lines have to come first, before the readable text.
    b.message(qwkMessage(1, 3, "Penelope Longname-Smythe", "All", "A long subject that the QW", "03-02-24",
                         {"Subject: A long subject that the QWK header field could never hold",
                          "@MSGID: 1:2/3 0badc0de", "@TZ: 0100",
                          "The subject of this message is longer than 25 characters:",
                          "it came on a line at the top of the text, hidden like a kludge."}));
    // The header subject here is exactly 25 characters long, the width of the field, and breaks
    // off inside "the".
    b.message(qwkMessage(1, 4, "DEMO USER", "Penelope Longname-Smythe", "Re: A long subject that t", "03-02-24",
                         {"Subject: Re: A long subject that the QWK header field could never hold",
                          "It came through whole."}));
    // The sender's short form fills the 25 characters of the header field exactly. The full name
    // comes from the HEADERS.DAT section written below, which finds this message by its position
    // in the packet.
    b.message(qwkMessage(1, 5, "Bartholomew Q. Longfellow", "Penelope Longname-Smythe", "Names too",
                         "03-03-24", {"My whole name and yours are in HEADERS.DAT."}));
    b.message(qwkMessage(2, 6, "Cody Coder", "All", "Hello world in C", "03-04-24",
                         {"#include <stdio.h>", "", "int main(void)", "{", "    puts(\"Hello, world!\");",
                          "    return 0;", "}"}));
    // 1001 is 3 * 256 + 233, so this message needs both bytes of the conference number.
    b.message(qwkMessage(1001, 7, "Faraway Fred", "DEMO USER", "Greetings from afar", "03-05-24",
                         {"Conference 1001 has the index file 1001.NDX."}));
    char offset[16];
    // headerBlock(4) is the fifth message, counted from 0, which is number 5 above. Blocks are
    // counted from 1 and are 128 bytes long, so block 2 would give offset 128, written as "80" in
    // hex. This must follow the message() calls, and a message inserted before number 5 means
    // raising the 4.
    std::snprintf(offset, sizeof offset, "%x", (b.headerBlock(4) - 1) * 128);
    // The hex offset in brackets opens the section, and the fields under it belong to the message
    // whose header starts there.
    b.file("HEADERS.DAT", std::string("[") + offset +
                              "]\r\nFrom: Bartholomew Quincy Longfellow III\r\n"
                              "To: Penelope Longname-Smythe\r\nSubject: Names too long for the QWK header\r\n");
    return b;
}

// A Hippo board: its area list in the "Info" block, a bulletin, the
// new-files list, mail to the demo user and a netmail whose subject
// carries the sender's address.
quillon::testing::HippoBuilder hippoBoard() {
    using quillon::testing::HippoMessage;
    // main packs the file DEMOHIPP.HD by name, so this name and the one in main must agree.
    quillon::testing::HippoBuilder b("DEMOHIPP");
    quillon::testing::HippoInfo info;
    info.system = "Hippo Demo Board";
    info.sysop = "Hilda Hippo";
    info.user_name = "Demo User";
    info.address = "2:221/1.0, 2:221/0";
    // The mail below names its area by the first string of an entry, so the spelling must match.
    // The words in the other two strings differ from area to area to give the reader a mix:
    // Announcements, for one, lacks WRITE.
    info.areas = {{"General Chat", "", "MEMBER, WRITE"},
                  {"Netmail", "MAIL, NET", "MEMBER, WRITE"},
                  {"Announcements", "", "MEMBER"},
                  {"Retro Hardware", "NET", "WRITE"}};
    info.text = {"Area information for Demo User."};
    b.info(info);
    // Hides the Blue Wave message() function inside this one and adds straight to b, so the order
    // of calls is the order of the mail. A reply of 0, the default, means that no earlier message
    // is named.
    auto message = [&b](const std::string& area, uint32_t number, const std::string& from, const std::string& to,
                        const std::string& subject, const std::string& date, std::vector<std::string> lines,
                        uint32_t reply = 0) {
        HippoMessage m;
        m.area = area;
        m.number = number;
        m.from = from;
        m.to = to;
        m.subject = subject;
        m.date = date;
        m.reply = reply;
        m.lines = std::move(lines);
        b.message(m);
    };
    message("General Chat", 101, "Hilda Hippo", "All", "Welcome to the Hippo board", "202403011015",
            {"Hello everybody,", "", "this is a Hippo packet: one command file that the reader",
             "turns into areas and messages when it is opened.", "", "Hilda"});
    message("General Chat", 102, "Otto Offline", "Demo User", "Your first Hippo packet", "202403021130",
            {"Hi Demo,", "", "this one is addressed to you, so it shows up as personal mail.", "", "Otto"});
    // The closing 102 is the number of the message being answered, the one from Otto Offline just
    // above in the same area.
    message("General Chat", 103, "Demo User", "Otto Offline", "Re: Your first Hippo packet", "202403031245",
            {"Thanks Otto, it works!"}, 102);
    message("Netmail", 201, "Ned Netmail", "Demo User", "2:221/7 About the meeting", "202403040900",
            {"Hello Demo,", "", "answer this netmail and the address field is filled", "from its subject.", "",
             "Ned"});
    message("Announcements", 301, "Hilda Hippo", "All", "New files online", "202403050800",
            {"The new-files list came with this packet."});
    message("Retro Hardware", 401, "Rita Retro", "All", "Floppy drives", "202403061700",
            {"Who still has a working 5.25\" drive?"});
    b.bulletin({"Welcome to the Hippo Demo Board!", "", "Bulletins come inside the command file."});
    b.newFiles({"HIPPO.ZIP     12345  03-01-24  The Hippo door", "QUILLON.ZIP   54321  03-02-24  An offline reader"});
    return b;
}

// Packs the files of dir into archive with program and its words.
bool pack(const fs::path& dir, const std::string& program, std::vector<std::string> words) {
    // The archiver runs with dir as its directory, which lets callers pass bare file names; any
    // path outside dir must be absolute. Only exit status 0 counts as success, and callers still
    // check that the archive is there.
    quillon::platform::RunOptions options;
    options.directory = dir.string();
    options.quiet = true;
    options.suspend_console = false;
    return quillon::platform::runProgramArgs(program, words, options) == 0;
}

// Gives names without their directory, in whatever order the file system lists them. The list is a
// snapshot: files made later are not in it.
std::vector<std::string> filesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

// An OMEN board: long board names, a bulletin, a board the user has not
// selected, private mail to "Demo User" (personal once "Your name" is set
// to that in the setup).
quillon::testing::OmenBuilder omenBoard() {
    quillon::testing::OmenBuilder b("DM");
    // Board 3 is the one with a flag value, 0x01, and it gets no message below.
    b.bbs("OMEN Demo Board").sysop("Olga Sysop").board(1, "General").board(2, "Chatter").board(3, "Classifieds", 0x01);
    // Each entry is the board number, a colon and the long name; the number ties it to the board()
    // call above.
    b.longNames({"1:General discussion", "2:Chatter and small talk", "3:Classifieds (not selected)"});
    b.bulletin("\x1b[1;35mWelcome to the OMEN Demo Board!\x1b[0m\r\n\r\n"
               "This bulletin came with the packet (BULLETDM.BBS).\r\n");
    // The links join a thread from both sides: 101 has "-/102", nothing before it and 102 after,
    // and 102 answers with "101/-". Designated initializers must keep the order in which the
    // members are declared, and members left out keep their defaults.
    b.message({.number = 101, .board = "1", .board_name = "General", .date = "03-06-24", .time = "09:15",
               .links = "-/102", .from = "Olga Sysop", .to = "All", .subject = "Welcome to OMEN",
               .lines = {"Hello everybody,", "", "this OMEN packet was made for trying the reader out.",
                         "Reply to a message, then close the packet: the replies go",
                         "into RETURNDM.zip in the UPLOAD directory.", "", "Olga"}});
    b.message({.number = 102, .board = "1", .board_name = "General", .date = "03-06-24", .time = "10:02",
               .links = "101/-", .from = "Oscar Owl", .to = "Olga Sysop", .subject = "Re: Welcome to OMEN",
               .lines = {"Thanks, Olga. The long board names show in the area list."}});
    b.message({.number = 103, .board = "1", .board_name = "General", .date = "03-06-24", .time = "11:30",
               .attributes = "(P)", .from = "Olga Sysop", .to = "Demo User", .subject = "Your account",
               .lines = {"Hi Demo User,", "", "your account is ready. This message is private."}});
    // The two literals after "word-skip" have no comma between them, so they join into one line of
    // text; the message has three lines, not four.
    b.message({.number = 104, .board = "2", .board_name = "Chatter", .date = "03-07-24", .time = "08:45",
               .from = "Oscar Owl", .to = "Demo User", .subject = "Board selection",
               .lines = {"The offline configuration of an OMEN packet has the skip,", "word-skip and trash lists,"
                         " and the board selection.", "Classifieds is not selected yet."}});
    return b;
}

// Builds the five packets one after another through a single staging directory. An archive that
// fails is reported and counted, and the rest are still tried. The exit status is 0 when all were
// made, 1 when at least one failed and 2 for a wrong command line.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillon-mkdemo DIR\n");
        return 2;
    }
    // The archivers run inside the staging directory, where a relative DIR would point to the
    // wrong place.
    const fs::path target = fs::absolute(argv[1]);
    std::error_code ec;
    // An error is not reported here; if the directory cannot be had, making the archives fails and
    // is reported then.
    fs::create_directories(target, ec);
    // The process id keeps two runs at the same time out of each other's files.
    const fs::path staging = fs::temp_directory_path() / ("quillon-mkdemo-" + std::to_string(getpid()));
    int failures = 0;

    struct Job {
        BlueWaveBuilder board;
        std::string archive;
        bool arj;
    };
    std::vector<Job> jobs;
    jobs.push_back({demoBoard(), "DEMOBBS.SU1", false});
    jobs.push_back({retroBoard(), "RETROBBS.MO1", true});

    for (Job& job : jobs) {
        // Files left from the packet before would otherwise be packed into this one, since the
        // archive takes all that filesOf() finds.
        fs::remove_all(staging, ec);
        fs::create_directories(staging);
        job.board.write(staging);
        // The extra files must be in place before filesOf() lists the directory. Only the zipped
        // board gets them.
        if (!job.arj) {
            writeText(staging / "BLT-0.1", "\x1b[1;33mWelcome to The Demo Board!\x1b[0m\r\n\r\n"
                                           "Bulletins are shown by the ANSI viewer.\r\n");
            writeText(staging / "NEWFILES.LST", "New files on The Demo Board\r\n\r\n"
                                                "QLNDEMO.ZIP    48213  Offline mail reader, demo version\r\n"
                                                "TOOLS11.ARJ    12077  Handy tools for the sysop\r\n"
                                                "FONTS.LZH      99120  Screen fonts for text mode\r\n"
                                                "ANSIART.ZIP     3371  A gallery of ANSI drawings\r\n\r\n");
        }
        const fs::path out = target / job.archive;
        // zip adds to an archive that already exists, so old entries could survive a second run.
        // An old file would also satisfy the exists() check below.
        fs::remove(out, ec);
        bool ok;
        if (job.arj) {
            // arj names its archives itself; made under a plain name, then renamed.
            std::vector<std::string> words = {"a", "-y", "-e", "PACKET.ARJ"};
            // The names are collected before arj runs, so PACKET.ARJ is not on its own list.
            for (const auto& f : filesOf(staging)) words.push_back(f);
            ok = pack(staging, "arj", words);
            if (ok) {
                // A copy works even when the temporary directory and the target are on different
                // file systems, where a rename fails. The call clears ec when it succeeds, so an
                // error left by an earlier step does not count.
                fs::copy_file(staging / "PACKET.ARJ", out, fs::copy_options::overwrite_existing, ec);
                ok = !ec;
            }
        } else {
            // -j stores the files without directory names and -q keeps zip silent.
            std::vector<std::string> words = {"-q", "-j", out.string()};
            for (const auto& f : filesOf(staging)) words.push_back(f);
            ok = pack(staging, "zip", words);
        }
        if (!ok || !fs::exists(out)) {
            std::fprintf(stderr, "quillon-mkdemo: could not make %s (is %s installed?)\n", job.archive.c_str(),
                         job.arj ? "arj" : "zip");
            ++failures;
        }
    }
    {
        fs::remove_all(staging, ec);
        fs::create_directories(staging);
        qwkBoard().write(staging);
        const fs::path out = target / "DEMOQWK.QWK";
        fs::remove(out, ec);
        std::vector<std::string> words = {"-q", "-j", out.string()};
        for (const auto& f : filesOf(staging)) words.push_back(f);
        // exists() is asked only after zip reports success.
        if (!pack(staging, "zip", words) || !fs::exists(out)) {
            std::fprintf(stderr, "quillon-mkdemo: could not make DEMOQWK.QWK (is zip installed?)\n");
            ++failures;
        }
    }
    {
        fs::remove_all(staging, ec);
        fs::create_directories(staging);
        hippoBoard().write(staging);
        const fs::path out = target / "DEMOHIPP.WE1";
        fs::remove(out, ec);
        // Names the one command file instead of listing the directory, so anything else in staging
        // stays out of the archive.
        if (!pack(staging, "zip", {"-q", "-j", out.string(), "DEMOHIPP.HD"}) || !fs::exists(out)) {
            std::fprintf(stderr, "quillon-mkdemo: could not make DEMOHIPP.WE1 (is zip installed?)\n");
            ++failures;
        }
    }
    {
        fs::remove_all(staging, ec);
        fs::create_directories(staging);
        omenBoard().write(staging);
        const fs::path out = target / "OMENDM.MO1";
        fs::remove(out, ec);
        std::vector<std::string> words = {"-q", "-j", out.string()};
        for (const auto& f : filesOf(staging)) words.push_back(f);
        if (!pack(staging, "zip", words) || !fs::exists(out)) {
            std::fprintf(stderr, "quillon-mkdemo: could not make OMENDM.MO1 (is zip installed?)\n");
            ++failures;
        }
    }
    // A failed clean-up is ignored and leaves the exit status to the archives alone.
    fs::remove_all(staging, ec);
    return failures == 0 ? 0 : 1;
}

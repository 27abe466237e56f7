// quillon-mkdemo DIR: puts sample mail packets into DIR (the demo home's
// Message packets directory): Blue Wave packets written with the fixture
// builder and packed with the real archivers, one with zip and one with
// arj, so that a demo shows opening, reading and closing real archives.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "msgbase/bluewave_records.h"
#include "platform/program_runner.h"
#include "support/bluewave_builder.h"

namespace {

namespace fs = std::filesystem;
using quillon::testing::BlueWaveBuilder;
using quillon::testing::BwMessage;

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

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

BlueWaveBuilder demoBoard() {
    BlueWaveBuilder b("DEMOBBS");
    b.user_name = "Demo User";
    b.alias = "Demo";
    b.sysop_name = "Sam Sysop";
    b.bbs_name = "The Demo Board";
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
    b.area("2", "FIDO.CHAT", "FidoNet chat echo")
        .add(message("Cid Caller", "All", "Anybody out there?", "04 Mar 24  22:31",
                     "\x01MSGID: 2:221/1 0001\rJust testing the echo.\r\r--- Demo\r"
                     " * Origin: The Demo Board (2:221/1)\rSEEN-BY: 221/1 6\r"))
        .add(message("Dee Dialer", "Cid Caller", "Re: Anybody out there?", "05 Mar 24  06:02",
                     "Loud and clear, Cid.\r"));
    b.area("3", "NETMAIL", "Netmail", quillon::testing::kEchoAreaFlags | 0x0010);
    return b;
}

BlueWaveBuilder retroBoard() {
    BlueWaveBuilder b("RETROBBS");
    b.user_name = "Demo User";
    b.alias = "Demo";
    b.sysop_name = "Rita Retro";
    b.bbs_name = "Retro Computing BBS";
    auto& area = b.area("10", "RETRO.DOS", "DOS programs and tricks");
    for (int i = 1; i <= 12; ++i) {
        area.add(message("Rita Retro", i % 4 == 0 ? "Demo User" : "All", "Tip of the day #" + std::to_string(i),
                         "1" + std::to_string(i % 10) + " Feb 24  12:00",
                         "Tip " + std::to_string(i) + ": keep a copy of your AUTOEXEC.BAT.\r"));
    }
    b.area("11", "RETRO.HW", "Old hardware").add(
        message("Hal Hacker", "All", "Found a 5.25\" drive", "20 Feb 24  20:20",
                "It still reads my old disks.\r"));
    return b;
}

// Packs the files of dir into archive with program and its words.
bool pack(const fs::path& dir, const std::string& program, std::vector<std::string> words) {
    quillon::platform::RunOptions options;
    options.directory = dir.string();
    options.quiet = true;
    options.suspend_console = false;
    return quillon::platform::runProgramArgs(program, words, options) == 0;
}

std::vector<std::string> filesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillon-mkdemo DIR\n");
        return 2;
    }
    const fs::path target = fs::absolute(argv[1]);
    std::error_code ec;
    fs::create_directories(target, ec);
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
        fs::remove_all(staging, ec);
        fs::create_directories(staging);
        job.board.write(staging);
        if (!job.arj)
            writeText(staging / "BLT-0.1", "\x1b[1;33mWelcome to The Demo Board!\x1b[0m\r\n\r\n"
                                           "Bulletins are shown by the ANSI viewer.\r\n");
        const fs::path out = target / job.archive;
        fs::remove(out, ec);
        bool ok;
        if (job.arj) {
            // arj names its archives itself; made under a plain name, then renamed.
            std::vector<std::string> words = {"a", "-y", "-e", "PACKET.ARJ"};
            for (const auto& f : filesOf(staging)) words.push_back(f);
            ok = pack(staging, "arj", words);
            if (ok) {
                fs::copy_file(staging / "PACKET.ARJ", out, fs::copy_options::overwrite_existing, ec);
                ok = !ec;
            }
        } else {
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
    fs::remove_all(staging, ec);
    return failures == 0 ? 0 : 1;
}

// Reply store benchmark: storing one reply (appendReply, which writes the
// record and closes and reopens the store) into stores of several sizes,
// reopening a store (closeReplies / openReplies), and for comparison the
// other operations on one reply (load, rewrite, inactive mark, delete) and
// closing with the old reply index of a door below area-file version 3.
//
//   reply_store_bench [--sizes 50,5000,50000] [--runs N]
//
// The packet has 100 areas and every reply goes to the last one, so the
// area look-up of a store is at its longest. The stores are written
// straight as record files under a temporary directory; each operation is
// timed --runs times (default 200) and the median and the slowest run are
// shown.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/reply_store.h"
#include "platform/fixed_text.h"
#include "support/bluewave_builder.h"

using namespace quillon;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median_ms = 0;
    double max_ms = 0;
};

Figures timeRuns(int runs, const std::function<void()>& once) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        once();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void fillView(int i) {
    msgbase::ReplyView& v = msgbase::replyView();
    v = msgbase::ReplyView{};
    setFieldText(v.from, "John Doe");
    setFieldText(v.addressee, "Ann Other");
    setFieldText(v.subject, "Benchmark reply " + std::to_string(i));
    char name[16];
    std::snprintf(name, sizeof name, "%05d.MSG", i % 100000);
    setFieldText(v.text_file, name);
    setFieldText(v.area_tag, "AREA100");
    v.reply_to = 1;
}

// A store of `count` records written straight to the file.
void writeStore(const fs::path& path, const msgbase::AreaFileHeader& area_header, int count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const msgbase::UplHeader h = msgbase::newReplyStoreHeader(area_header);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    msgbase::ReplyRecord r{};
    for (int i = 1; i <= count; ++i) {
        setFieldText(r.from, "John Doe");
        setFieldText(r.to, "Ann Other");
        setFieldText(r.subject, "Stored reply " + std::to_string(i));
        std::snprintf(r.text_file, sizeof r.text_file, "%05d.MSG", i % 100000);
        setFieldText(r.area_tag, "AREA100");
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {50, 5000, 50000};
    int runs = 200;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--sizes" && i + 1 < argc) {
            sizes.clear();
            std::string list = argv[++i];
            for (size_t p = 0; p < list.size();) {
                size_t c = list.find(',', p);
                sizes.push_back(std::atoi(list.substr(p, c - p).c_str()));
                p = c == std::string::npos ? list.size() : c + 1;
            }
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: reply_store_bench [--sizes 50,5000,50000] [--runs N]\n");
            return 2;
        }
    }

    const fs::path top = fs::temp_directory_path() / ("quillon-reply-bench-" + std::to_string(::getpid()));
    const fs::path replies = top / "REPLY";
    fs::create_directories(replies);
    testing::BlueWaveBuilder b("BENCH");
    for (int a = 1; a <= 100; ++a) b.area(std::to_string(a), "AREA" + std::to_string(a), "Area " + std::to_string(a));
    const std::string base = b.write(top / "WORK");

    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    msgbase::PacketSettings settings;
    settings.reply_work_dir = replies.string() + "/";
    owner.setSettings(settings);

    std::printf("%-8s %-28s %12s %12s\n", "replies", "operation", "median ms", "slowest ms");
    for (int size : sizes) {
        writeStore(replies / "BENCH.UPL", b.finalHeader(), size);
        if (owner.open(msgbase::OpenRequest{base, msgbase::FAMILY_BLUEWAVE, "BENCH", 0, false}) != 0) {
            std::fprintf(stderr, "the packet does not open\n");
            return 1;
        }
        msgbase::MailPacket& p = *owner.packet();
        p.openReplies();
        if (!p.reply_store_open || p.info.reply_count != size) {
            std::fprintf(stderr, "the store of %d does not open\n", size);
            return 1;
        }
        auto row = [&](const char* what, const Figures& f) {
            std::printf("%-8d %-28s %12.3f %12.3f\n", size, what, f.median_ms, f.max_ms);
        };
        row("reopen (close + open)", timeRuns(runs, [&] {
                p.closeReplies();
                p.openReplies();
            }));
        int stored = 0;
        row("store one reply (append)", timeRuns(runs, [&] {
                fillView(++stored);
                if (!p.appendReply()) std::abort();
            }));
        row("load one reply", timeRuns(runs, [&] { p.loadReply(p.info.reply_count / 2 + 1); }));
        row("rewrite one reply", timeRuns(runs, [&] {
                fillView(1);
                p.rewriteReply(p.info.reply_count / 2 + 1);
            }));
        row("inactive on (and off)", timeRuns(runs, [&] {
                p.setReplyInactive(1, true);
                p.setReplyInactive(1, false);
            }));
        // Closing for a door of area-file version 2: the old reply index
        // is written from every record (only the close is timed).
        p.areaFileHeader().version = 2;
        std::vector<double> closing;
        for (int i = 0; i < std::min(runs, 20); ++i) {
            auto t0 = Clock::now();
            p.closeReplies();
            closing.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            p.openReplies();
        }
        std::sort(closing.begin(), closing.end());
        row("close writing the UPI", {closing[closing.size() / 2], closing.back()});
        p.areaFileHeader().version = 3;
        row("delete the first reply", timeRuns(std::min(runs, 20), [&] { p.deleteReply(1); }));
        p.closeReplies();
        owner.end();
        owner.setSettings(settings);
    }
    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}

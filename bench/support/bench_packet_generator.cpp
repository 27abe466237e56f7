/*
 * Produces a repeatable Blue Wave packet on disk, or hands back one that an earlier run left
 * there. A size name becomes a shape, ensureBenchPacket compares that shape with the first line of
 * shape.txt, and unless it matches and the files are present, writeBenchPacket streams areas and
 * messages through the writer. One random generator feeds all the lengths and word choices, so
 * adding, removing or reordering a draw changes the text that follows. The marker shape.txt is
 * removed first and written last, so an interrupted run leaves none and the next run starts over.
 */
#include "support/bench_packet_generator.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/bluewave_builder.h"

namespace quillon::bench {

namespace fs = std::filesystem;

namespace {

const char* const kWords[] = {
    "the",    "offline", "reader", "packet", "message", "area",   "board",  "sysop",   "reply",
    "quote",  "netmail", "echo",   "door",   "modem",   "upload", "file",   "request", "night",
    "call",   "again",   "thanks", "for",    "your",    "help",   "with",   "this",    "problem",
    "it",     "works",   "now",    "after",  "I",       "changed", "the",   "setting", "and",
    "then",   "restarted", "machine", "which", "was",   "slow",   "before", "but",     "fine",
    "today,", "really.", "maybe",  "next",   "week",    "we",     "can",    "meet",    "online",
};

class TextMaker {
public:
    explicit TextMaker(uint32_t seed) : rng_(seed) {}

    // Gives 0 to n - 1, and n must be positive. The output of mt19937 is fixed by the standard,
    // while a standard distribution may differ between libraries, so the plain remainder keeps the
    // bytes the same.
    int below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    // Joins random words with single spaces and stops before the line would pass max_len. With
    // max_len 20 and "offline reader" (14) so far, "message" needs 8 more and would give 22, so
    // the line ends at 14. The word that did not fit has still used up a draw.
    std::string words(int max_len) {
        std::string line;
        while (true) {
            const char* w = kWords[below(static_cast<int>(std::size(kWords)))];
            size_t add = std::char_traits<char>::length(w) + (line.empty() ? 0 : 1);
            if (line.size() + add > static_cast<size_t>(max_len)) break;
            if (!line.empty()) line += ' ';
            line += w;
        }
        return line;
    }

    // A message text of about `target` bytes.
    std::string text(size_t target, long serial) {
        std::string t;
        t += "\x01MSGID: 1:234/" + std::to_string(serial % 1000) + " " + std::to_string(10000000 + serial) + "\r";
        if (below(3) == 0) t += "\x01REPLY: 1:234/5 " + std::to_string(20000000 + serial) + "\r";
        // The literal is in two pieces because a hex escape takes in all the hex digits that
        // follow it: written together, \x01C would be one escape. The same holds for the F of FMPT
        // below.
        t += "\x01" "CHRS: IBMPC 2\r";
        if (below(4) == 0) t += "\x01" "FMPT " + std::to_string(below(20)) + "\r";
        t += "Hello " + words(20) + ",\r\r";
        // The size is tested before a line is added, so the text can run past the target by one
        // line, and the closing lines come on top. A target of 0 leaves just the kludges, the
        // greeting and the closing lines.
        while (t.size() < target) {
            int kind = below(10);
            if (kind < 2) {
                t += " JD> " + words(60) + "\r";
            } else if (kind == 2) {
                t += "\r";  // paragraph break
            } else if (kind == 3) {
                t += words(70) + "\r\n";  // DOS line ends
            } else if (kind == 4) {
                std::string w = words(75);
                if (w.size() > 20) w.insert(w.size() / 2, "\x8D");
                t += w + "\r";
            } else {
                // Long source lines that reflow and wrap.
                t += words(60 + below(140)) + "\r";
            }
        }
        t += "\r... " + words(50) + "\r--- Quillon bench\r * Origin: The Benchmark Board (1:234/5)\r";
        t += "SEEN-BY: 234/5 6 7 8 100 101 102 200\r\x01PATH: 234/5\r";
        return t;
    }

private:
    std::mt19937 rng_;
};

// Writes the packet files as messages arrive: the header and text files
// grow record by record, and only one small entry per area is kept until
// the area and index files are written at the end.
std::string shapeLine(const BenchPacketShape& s) {
    // The tag at the end is compared along with the values. Change it when the generated text
    // changes, or packets of the earlier form will still be accepted.
    std::ostringstream o;
    o << s.name << ' ' << s.areas << ' ' << s.messages << ' ' << s.text_bytes << ' ' << s.seed << " v3";
    return o.str();
}

}  // namespace

BenchPacketShape benchPacketShape(const std::string& size) {
    BenchPacketShape s;
    s.name = size;
    // The defaults of the struct are the large shape.
    if (size == "large") return s;
    if (size == "small") {
        s.messages = 2000;
        // Divided by the same factor as the message count, which keeps the average at 524 bytes a
        // message, as in the large size.
        s.text_bytes = s.text_bytes / 100;
        return s;
    }
    if (size == "areas") {
        // Many areas with a few messages each: what opening costs per area.
        s.areas = 50000;
        s.messages = 150000;
        s.text_bytes = 30ull << 20;
        return s;
    }
    if (size == "tiny") {
        s.areas = 10;
        s.messages = 200;
        s.text_bytes = s.text_bytes / 1000;
        return s;
    }
    throw std::invalid_argument("unknown packet size: " + size);
}

BenchPacket writeBenchPacket(const fs::path& dir, const BenchPacketShape& shape) {
    fs::create_directories(dir);
    fs::remove(dir / "shape.txt");
    for (const char* ext : {"INF", "MIX", "FTI", "DAT", "XTI"}) fs::remove(dir / (std::string("BENCH.") + ext));

    testing::BlueWaveBuilder settings("BENCH");
    settings.bbs_name = "The Benchmark Board";
    testing::BlueWaveStreamWriter writer(dir, settings);
    TextMaker maker(shape.seed);

    long big = shape.messages / 4;
    long rest = shape.messages - big;
    int others = std::max(1, shape.areas - 1);
    size_t average = static_cast<size_t>(shape.text_bytes / static_cast<uint64_t>(std::max(1L, shape.messages)));
    long serial = 0;
    for (int a = 1; a <= shape.areas; ++a) {
        // In the large shape 150,000 messages are left for 99 areas: 1,515 each with 15 over, so
        // areas 2 to 16 get 1,516.
        long count = a == 1 ? big : rest / others + (a - 2 < rest % others ? 1 : 0);
        testing::BwArea area;
        area.number = std::to_string(a);
        area.tag = "BENCH." + std::to_string(a);
        area.title = "Benchmark area " + std::to_string(a);
        area.flags = testing::kEchoAreaFlags;
        writer.beginArea(area);
        // The serial runs on across the areas, so message ids do not repeat within a packet.
        for (long n = 0; n < count; ++n, ++serial) {
            testing::BwMessage m;
            m.from = "Sender " + std::to_string(serial % 977);
            m.to = serial % 50 == 0 ? "John Doe" : "All";
            m.subject = "Subject " + std::to_string(serial % 3001);
            // Lengths from a third to five thirds of the average, some much longer.
            size_t target = average / 3 + static_cast<size_t>(maker.below(static_cast<int>(average * 4 / 3 + 1)));
            // With an average of 524 the length so far is 174 to 872; about one message in 200
            // becomes eight times as long, up to 6,976.
            if (maker.below(200) == 0) target *= 8;
            // The 200 bytes make room for the closing lines that text() adds past its target.
            // Smaller targets become 0, since the unsigned subtraction would wrap round to a huge
            // size.
            m.text = maker.text(target > 200 ? target - 200 : 0, serial);
            writer.addMessage(m);
        }
    }
    BenchPacket p;
    p.messages = static_cast<long>(writer.messagesWritten());
    p.text_bytes = writer.textBytesWritten();
    p.base = writer.finish();
    std::ofstream(dir / "shape.txt") << shapeLine(shape) << '\n' << p.messages << ' ' << p.text_bytes << '\n';
    return p;
}

BenchPacket ensureBenchPacket(const fs::path& dir, const BenchPacketShape& shape) {
    std::ifstream in(dir / "shape.txt");
    std::string line;
    BenchPacket p;
    // The first line must match in full, then the counts come from the second. Half-read counts do
    // no harm, because p is dropped when the packet is written anew.
    if (in && std::getline(in, line) && line == shapeLine(shape) && (in >> p.messages >> p.text_bytes) &&
        fs::exists(dir / "BENCH.DAT") && fs::exists(dir / "BENCH.INF")) {
        p.base = (dir / "BENCH").string() + ".";
        return p;
    }
    return writeBenchPacket(dir, shape);
}

}  // namespace quillon::bench

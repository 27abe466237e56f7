#include "support/bench_packet_generator.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "msgbase/bluewave_records.h"
#include "platform/fixed_text.h"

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

    int below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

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
        t += "\x01" "CHRS: IBMPC 2\r";
        if (below(4) == 0) t += "\x01" "FMPT " + std::to_string(below(20)) + "\r";
        t += "Hello " + words(20) + ",\r\r";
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
class StreamWriter {
public:
    explicit StreamWriter(const fs::path& dir) : dir_(dir) {
        fti_buffer_.resize(1 << 20);
        dat_buffer_.resize(1 << 20);
        fti_.rdbuf()->pubsetbuf(fti_buffer_.data(), static_cast<std::streamsize>(fti_buffer_.size()));
        dat_.rdbuf()->pubsetbuf(dat_buffer_.data(), static_cast<std::streamsize>(dat_buffer_.size()));
        fti_.open(dir / "BENCH.FTI", std::ios::binary | std::ios::trunc);
        dat_.open(dir / "BENCH.DAT", std::ios::binary | std::ios::trunc);
        if (!fti_ || !dat_) throw std::runtime_error("cannot create the benchmark packet");
    }
    void beginArea(const std::string& number, const std::string& tag, const std::string& title) {
        Area a;
        setFieldText(a.record.area_number, number);
        setFieldText(a.record.area_tag, tag);
        setFieldText(a.record.area_title, title);
        a.record.area_flags = 0x0001 | 0x0008 | 0x0020;  // scanned, networked, posting
        setFieldText(a.index.area_number, number);
        a.index.header_start = static_cast<uint32_t>(fti_size_);
        areas_.push_back(a);
    }
    void addMessage(const std::string& from, const std::string& to, const std::string& subject,
                    const std::string& text) {
        Area& a = areas_.back();
        ++a.index.total_messages;
        if (to == "John Doe") ++a.index.personal_messages;
        msgbase::HeaderRecord r{};
        setFieldText(r.from, from);
        setFieldText(r.to, to);
        setFieldText(r.subject, subject);
        setFieldText(r.date, "01 Jan 24  12:00");
        r.message_number = a.index.total_messages;
        r.text_offset = static_cast<uint32_t>(text_size_);
        r.text_length = static_cast<uint32_t>(text.size() + 1);
        dat_.write(" ", 1);  // Blue Wave texts begin with one space
        dat_.write(text.data(), static_cast<std::streamsize>(text.size()));
        text_size_ += text.size() + 1;
        fti_.write(reinterpret_cast<const char*>(&r), sizeof r);
        fti_size_ += sizeof r;
        ++messages_;
    }
    std::string finish() {
        fti_.close();
        dat_.close();
        msgbase::AreaFileHeader h{};
        h.version = 3;
        setFieldText(h.login_name, "John Doe");
        setFieldText(h.alias_name, "Johnny");
        setFieldText(h.sysop_name, "Sam Sysop");
        setFieldText(h.system_name, "The Benchmark Board");
        h.header_length = msgbase::AREA_FILE_HEADER_SIZE;
        h.area_record_length = msgbase::AREA_RECORD_SIZE;
        h.packet_id[0] = 5;
        std::memcpy(h.packet_id + 1, "BENCH", 5);
        std::ofstream inf(dir_ / "BENCH.INF", std::ios::binary | std::ios::trunc);
        inf.write(reinterpret_cast<const char*>(&h), sizeof h);
        std::ofstream mix(dir_ / "BENCH.MIX", std::ios::binary | std::ios::trunc);
        for (const Area& a : areas_) {
            inf.write(reinterpret_cast<const char*>(&a.record), sizeof a.record);
            mix.write(reinterpret_cast<const char*>(&a.index), sizeof a.index);
        }
        if (!inf || !mix) throw std::runtime_error("cannot write the benchmark packet");
        return (dir_ / "BENCH").string() + ".";
    }
    long messages() const { return messages_; }
    uint64_t textBytes() const { return text_size_; }

private:
    struct Area {
        msgbase::AreaRecord record{};
        msgbase::IndexRecord index{};
    };
    fs::path dir_;
    std::ofstream fti_, dat_;
    std::vector<char> fti_buffer_, dat_buffer_;
    std::vector<Area> areas_;
    uint64_t fti_size_ = 0;
    uint64_t text_size_ = 0;
    long messages_ = 0;
};

std::string specLine(const BenchPacketSpec& s) {
    std::ostringstream o;
    o << s.name << ' ' << s.areas << ' ' << s.messages << ' ' << s.text_bytes << ' ' << s.seed << " v2";
    return o.str();
}

}  // namespace

BenchPacketSpec benchPacketSpec(const std::string& size) {
    BenchPacketSpec s;
    s.name = size;
    if (size == "large") return s;
    if (size == "small") {
        s.messages = 2000;
        s.text_bytes = s.text_bytes / 100;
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

BenchPacket writeBenchPacket(const fs::path& dir, const BenchPacketSpec& spec) {
    fs::create_directories(dir);
    fs::remove(dir / "spec.txt");
    for (const char* ext : {"INF", "MIX", "FTI", "DAT", "XTI"}) fs::remove(dir / (std::string("BENCH.") + ext));

    StreamWriter writer(dir);
    TextMaker maker(spec.seed);

    long big = spec.messages / 4;
    long rest = spec.messages - big;
    int others = std::max(1, spec.areas - 1);
    size_t average = static_cast<size_t>(spec.text_bytes / static_cast<uint64_t>(std::max(1L, spec.messages)));
    long serial = 0;
    for (int a = 1; a <= spec.areas; ++a) {
        long count = a == 1 ? big : rest / others + (a - 2 < rest % others ? 1 : 0);
        writer.beginArea(std::to_string(a), "BENCH." + std::to_string(a), "Benchmark area " + std::to_string(a));
        for (long n = 0; n < count; ++n, ++serial) {
            std::string from = "Sender " + std::to_string(serial % 977);
            std::string to = serial % 50 == 0 ? "John Doe" : "All";
            std::string subject = "Subject " + std::to_string(serial % 3001);
            // Lengths from a third to five thirds of the average, some much longer.
            size_t target = average / 3 + static_cast<size_t>(maker.below(static_cast<int>(average * 4 / 3 + 1)));
            if (maker.below(200) == 0) target *= 8;
            writer.addMessage(from, to, subject, maker.text(target > 200 ? target - 200 : 0, serial));
        }
    }
    BenchPacket p;
    p.messages = writer.messages();
    p.text_bytes = writer.textBytes();
    p.base = writer.finish();
    std::ofstream(dir / "spec.txt") << specLine(spec) << '\n' << p.messages << ' ' << p.text_bytes << '\n';
    return p;
}

BenchPacket ensureBenchPacket(const fs::path& dir, const BenchPacketSpec& spec) {
    std::ifstream in(dir / "spec.txt");
    std::string line;
    BenchPacket p;
    if (in && std::getline(in, line) && line == specLine(spec) && (in >> p.messages >> p.text_bytes) &&
        fs::exists(dir / "BENCH.DAT") && fs::exists(dir / "BENCH.INF")) {
        p.base = (dir / "BENCH").string() + ".";
        return p;
    }
    return writeBenchPacket(dir, spec);
}

}  // namespace quillon::bench

/*
 * Writes an unpacked QWK packet of a given shape, or gives back the one already in the directory.
 * When shape.txt differs from shapeText, ensureQwkBenchPacket clears the directory, writes the
 * control files and then goes through the conferences, adding each message to MESSAGES.DAT and a
 * record for it to the conference's index. The running block number ties the two together, so it
 * must advance by exactly what was written. The marker comes last, which keeps a broken-off run
 * from passing as complete.
 */
#include "support/qwk_bench_packet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "packets/qwk/qwk_records.h"

namespace quillon::bench {

namespace {

namespace fs = std::filesystem;
using packets::QWK_BLOCK_SIZE;

constexpr const char* kUser = "BENCH READER";
constexpr const char* kWords[] = {"offline", "reader", "packet", "message", "board", "reply", "conference",
                                  "modem", "mail", "system", "night", "call", "door", "sysop", "echo", "net",
                                  "file", "upload", "the", "a", "and", "of", "to", "is", "in", "it"};

// Pads with spaces and cuts what is too long; no terminating null is written, as the fields have a
// fixed width.
void putText(char* field, size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Numbers are decimal digits from the left: 42 in a field of six is "42" and four spaces.
void putNumber(char* field, size_t width, uint64_t n) {
    const std::string s = std::to_string(n);
    putText(field, width, s);
}

// The marker is compared with this text as a whole. Raise the version when the generated content
// changes, or packets of the earlier form will be reused.
std::string shapeText(const QwkBenchShape& s) {
    std::ostringstream out;
    out << "messages " << s.messages << " conferences " << s.conferences << " bytes " << s.messages_dat_bytes
        << " seed " << s.seed << " version 1\n";
    return out.str();
}

// With 20,000 messages in 20 conferences, conference 0 gets 5,000 and 15,000 are left for 19: 789
// each with 9 over, so conferences 1 to 9 get 790.
long messagesIn(const QwkBenchShape& s, int conference) {
    const long first = s.messages / 4;
    if (conference == 0) return first;
    const long rest = s.messages - first;
    const int others = s.conferences - 1;
    return rest / others + (conference <= rest % others ? 1 : 0);
}

}  // namespace

QwkBenchShape qwkBenchShape(long messages) {
    QwkBenchShape s;
    s.messages = messages;
    s.messages_dat_bytes = uint64_t(messages) * 1990;
    return s;
}

QwkBenchPacket ensureQwkBenchPacket(const fs::path& dir, const QwkBenchShape& shape) {
    QwkBenchPacket pkt;
    pkt.dir = dir;
    pkt.messages = shape.messages;
    pkt.largest_conference = messagesIn(shape, 0);
    const fs::path marker = dir / "shape.txt";
    {
        std::ifstream in(marker);
        std::stringstream had;
        had << in.rdbuf();
        if (in && had.str() == shapeText(shape) && fs::exists(dir / "MESSAGES.DAT")) {
            // Taken from the file, because the size in the shape is met only roughly.
            pkt.messages_dat_bytes = fs::file_size(dir / "MESSAGES.DAT");
            return pkt;
        }
    }
    // Everything in dir is deleted, so it must be a directory that holds nothing but this packet.
    fs::remove_all(dir);
    fs::create_directories(dir);

    std::mt19937 rng(shape.seed);
    {
        std::ofstream control(dir / "CONTROL.DAT", std::ios::binary);
        // CONTROL.DAT is read by line position, so the order and the empty line matter. The line
        // after the message count is the highest conference number, one less than how many there
        // are.
        control << "Benchmark BBS\r\nNowhere\r\n555-0000\r\nBen Sysop, Sysop\r\n00000,BENCHQ\r\n"
                   "03-01-2024,12:00:00\r\n"
                << kUser << "\r\n\r\n0\r\n" << shape.messages << "\r\n" << shape.conferences - 1 << "\r\n";
        for (int c = 0; c < shape.conferences; ++c) control << c << "\r\nConference number " << c << "\r\n";
        control << "HELLO\r\nNEWS\r\nGOODBYE\r\n";
        std::ofstream door(dir / "DOOR.ID", std::ios::binary);
        door << "DOOR = Bench\r\nCONTROLNAME = BENCHQ\r\nCONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\n";
    }

    std::ofstream dat(dir / "MESSAGES.DAT", std::ios::binary);
    std::vector<char> dat_buffer(1 << 20);
    dat.rdbuf()->pubsetbuf(dat_buffer.data(), std::streamsize(dat_buffer.size()));
    std::string first = "Produced by the Quillon benchmark generator";
    first.resize(QWK_BLOCK_SIZE, ' ');
    dat << first;
    // Blocks count from 1 and the producer text fills the first, so the first message header is
    // block 2.
    uint64_t block = 2;
    // The text bytes a message has on average, past its header block.
    const uint64_t average = std::max<uint64_t>(256, shape.messages_dat_bytes / uint64_t(shape.messages) -
                                                         QWK_BLOCK_SIZE);
    // At 1,990 bytes a message and blocks of 128, the average is 1,862 and the lengths run from
    // 620 to 3,103.
    std::uniform_int_distribution<uint64_t> length(average / 3, average * 5 / 3);
    std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
    long number = 0;
    for (int c = 0; c < shape.conferences; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "%03d.NDX", c);
        std::ofstream ndx(dir / name, std::ios::binary);
        const long count = messagesIn(shape, c);
        for (long k = 0; k < count; ++k) {
            ++number;
            std::string text;
            const bool long_subject = number % 10 == 0;
            const std::string subject = "Topic " + std::to_string(number % 997) +
                                        (long_subject ? " with a subject longer than the header holds" : "");
            if (long_subject) {
                // The byte E3 ends a line in QWK text. The header field below gets the cut
                // subject, so the full one stands here.
                text += "Subject: " + subject + "\xE3";
                text += "@MSGID: 1:2/3 " + std::to_string(number) + "\xE3";
            }
            const uint64_t want = length(rng);
            while (text.size() < want) {
                std::string line = (rng() % 5 == 0) ? " XX> " : "";
                while (line.size() < 60 + rng() % 15) line += std::string(kWords[word(rng)]) + " ";
                line.pop_back();
                text += line + "\xE3";
            }
            // Rounds up to whole blocks, since the next header must begin on a block boundary:
            // 1,000 bytes take 8 blocks, the last 24 bytes being spaces.
            const size_t text_blocks = (text.size() + QWK_BLOCK_SIZE - 1) / QWK_BLOCK_SIZE;
            text.resize(text_blocks * QWK_BLOCK_SIZE, ' ');

            packets::QwkHeader h;
            std::memset(&h, ' ', sizeof h);
            putNumber(h.number, sizeof h.number, uint64_t(number));
            putText(h.date, sizeof h.date, "03-01-24");
            putText(h.time, sizeof h.time, "12:00");
            putText(h.to, sizeof h.to, number % 50 == 0 ? kUser : "All");
            putText(h.from, sizeof h.from, "Writer " + std::to_string(number % 311));
            putText(h.subject, sizeof h.subject, subject);
            // Each third message answers the one before it; 0 means no reference.
            putNumber(h.reference, sizeof h.reference, number > 1 && number % 3 == 0 ? uint64_t(number - 1) : 0);
            // The count includes the header block, so 8 blocks of text give 9.
            putNumber(h.blocks, sizeof h.blocks, 1 + text_blocks);
            h.active = packets::QWK_ACTIVE;
            h.conference = static_cast<uint16_t>(c);
            dat.write(reinterpret_cast<const char*>(&h), sizeof h);
            dat << text;

            packets::NdxRecord r{};
            // The index holds the block number of the message's header as a Microsoft binary
            // float, so it is stored before block moves on.
            packets::integerToMbf(static_cast<uint32_t>(block), r.block);
            r.conference = static_cast<uint8_t>(c);
            ndx.write(reinterpret_cast<const char*>(&r), sizeof r);
            // After a first message with 8 text blocks, block goes from 2 to 11.
            block += 1 + text_blocks;
        }
    }
    // Closing flushes the buffered tail, without which the size read next would be too small.
    dat.close();
    pkt.messages_dat_bytes = fs::file_size(dir / "MESSAGES.DAT");
    std::ofstream(dir / "HELLO", std::ios::binary) << "Hello from the benchmark board.\r\n";
    std::ofstream(marker) << shapeText(shape);
    return pkt;
}

}  // namespace quillon::bench

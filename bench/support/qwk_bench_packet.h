#pragma once
// A large unpacked QWK packet for the benchmarks, written message by
// message (MESSAGES.DAT and the index files are streamed; nothing of the
// packet is held).
//
// Conference 0 holds a quarter of the messages, the other conferences
// share the rest evenly, in conference order as the doors write them.
// Every tenth message carries a long subject and an "@MSGID:" line at the
// top of its text, every fiftieth is to the user; texts are ordinary lines
// and quotes whose lengths vary around the average that gives the wanted
// size of MESSAGES.DAT. Everything is drawn from a fixed seed.

#include <cstdint>
#include <filesystem>
#include <string>

namespace quillon::bench {

struct QwkBenchShape {
    long messages = 20000;
    int conferences = 20;
    uint64_t messages_dat_bytes = 38ull << 20;  // about this much in all
    uint32_t seed = 20240301;
};

// The shape of a packet of `messages` messages (MESSAGES.DAT growing with
// them, about 1,990 bytes a message).
QwkBenchShape qwkBenchShape(long messages);

struct QwkBenchPacket {
    std::filesystem::path dir;  // CONTROL.DAT, MESSAGES.DAT, DOOR.ID, NNN.NDX
    long messages = 0;
    long largest_conference = 0;  // messages in conference 0
    uint64_t messages_dat_bytes = 0;
};

// The packet in dir as a previous run wrote it for the same shape (a
// marker file records the shape), else a freshly written one.
QwkBenchPacket ensureQwkBenchPacket(const std::filesystem::path& dir, const QwkBenchShape& shape);

}  // namespace quillon::bench

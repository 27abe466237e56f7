#pragma once
// A large Blue Wave packet for the benchmarks, written message by message
// (the header and text files are streamed; nothing of the packet is held).
//
// The packet has `areas` areas; area 1 holds a quarter of the messages
// (50,000 of 200,000 in the large size) and the rest are spread evenly.
// Texts are made of ordinary lines, quotes, a kludge block at the top,
// tear line, origin and SEEN-BY lines at the end, some lines with line
// feeds and soft breaks; their lengths vary around the average that gives
// the wanted total. Everything is drawn from a fixed seed, so the same
// size always gives the same bytes.

#include <cstdint>
#include <filesystem>
#include <string>

namespace quillon::bench {

struct BenchPacketShape {
    std::string name = "large";
    int areas = 100;
    long messages = 200000;
    uint64_t text_bytes = 100ull << 20;  // about this much text in all
    uint32_t seed = 20240101;
};

// "small" (2,000 messages, about 1 MB), "large" (200,000 messages, about
// 100 MB), "areas" (50,000 areas, 150,000 messages, about 30 MB) or "tiny"
// (200 messages, for trying the programs out).
BenchPacketShape benchPacketShape(const std::string& size);

struct BenchPacket {
    std::string base;        // base path for openPacket
    long messages = 0;
    uint64_t text_bytes = 0;  // bytes of the text file
};

// Writes the packet into dir (created when missing), replacing what is
// there; its identifier is "BENCH".
BenchPacket writeBenchPacket(const std::filesystem::path& dir, const BenchPacketShape& shape);

// The packet in dir when a previous run wrote it for the same shape (a
// marker file records the shape), else a freshly written one.
BenchPacket ensureBenchPacket(const std::filesystem::path& dir, const BenchPacketShape& shape);

}  // namespace quillon::bench

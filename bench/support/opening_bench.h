#pragma once
// The driver of the opening benchmarks of a packet family: the reader's
// own work from the unpacked packet to the open packet, and its peak
// memory, for generated packets of several sizes so that the growth shows.
// Each opening runs in a fresh process of its own (the parent reads its
// peak resident size from wait4), and so does the making of each packet;
// an "idle" child that only starts gives the size the program has before
// it opens anything.
//
//   <program> [--messages N,N,...] [--runs R] [--dir DIR]
//
// Packets are made under DIR (default: <packets_dir> beside the program),
// one directory for each size.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "msgbase/open_packet.h"

namespace quillon::bench {

struct OpeningBench {
    std::string program;      // for the usage line
    std::string packets_dir;  // the default DIR beside the program
    std::string packet_file;  // the file whose size the table shows
    std::string file_label;   // its column heading ("command file")
    uint8_t family = 0;
    msgbase::PacketFactory factory = nullptr;
    // Makes the packet of `messages` messages in dir, unless it is there.
    std::function<void(const std::filesystem::path& dir, long messages)> make;
    // Copies the packet from dir into the empty work directory, points the
    // family's settings at the empty data directory and gives the request
    // that opens it.
    std::function<msgbase::OpenRequest(const std::filesystem::path& dir, const std::filesystem::path& work,
                                       const std::filesystem::path& data)>
        prepare;
};

// main() of a benchmark program; its exit status.
int runOpeningBench(int argc, char** argv, const OpeningBench& bench);

}  // namespace quillon::bench

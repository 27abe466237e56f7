// Replays fuzzer inputs through the Blue Wave message base and the
// renderer: the inputs kept in tests/data/fuzz_regressions (files named
// fuzz_bluewave-*) and a set of hostile packets built here. Each must open
// or fail with a result code, and format without breaking the line limits.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/bluewave_fuzz_input.h"
#include "support/bluewave_builder.h"
#include "support/test_paths.h"

namespace quillon::fuzzing {
namespace {

namespace fs = std::filesystem;

// Builds fuzzer inputs byte by byte and replays them, along with the inputs kept on disk, through
// writeFuzzPacket() and exercisePacket(). The helpers make fixed-width little-endian records,
// input() joins them behind a settings byte and four lengths, and the fixture's replay() writes
// the result out as a packet and runs it. The fixture puts shared configuration, preference,
// render and video state back after each test, but not between the replays within one test.
std::string u16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string u32(uint32_t v) { return u16(static_cast<uint16_t>(v)) + u16(static_cast<uint16_t>(v >> 16)); }

// Cuts or zero-pads to exactly width bytes, so that whatever follows keeps its offset. Text that
// fills the width leaves no terminating zero.
std::string field(const std::string& text, size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, '\0');
    return f;
}

std::string areaRecord(const std::string& number, const std::string& tag, uint16_t flags = 0x29) {
    return field(number, 6) + field(tag, 21) + field("Title " + tag, 50) + u16(flags) + std::string(1, '\0');
}

// 14 bytes. start is a byte offset into the header data, not a record number.
std::string indexRecord(const std::string& number, uint16_t total, uint16_t personal, uint32_t start) {
    return field(number, 6) + u16(total) + u16(personal) + u32(start);
}

// 186 bytes: 164 of text, three 16-bit values, two 32-bit ones and four more 16-bit ones.
// validInput() computes an index start from this size, so the two must change together.
std::string headerRecord(uint32_t offset, uint32_t length, uint16_t number = 1) {
    return field("Ann", 36) + field("John Doe", 36) + field("Subject", 72) + field("01 Jan 24  12:00", 20) +
           u16(number) + u16(0) + u16(0) + u32(offset) + u32(length) + u16(0) + u16(1) + u16(2) + u16(3);
}

// An input in the fuzz target's layout.
std::string input(uint8_t settings, const std::string& inf, bool template_header, const std::string& mix,
                  const std::string& fti, const std::string& dat, const std::string& xti = "") {
    // The top bit carries template_header, which leaves 15 bits for the size of inf; the other
    // sizes wrap above 65535. xti goes last and has no length of its own.
    uint16_t inf_len = static_cast<uint16_t>(inf.size() | (template_header ? 0x8000 : 0));
    return std::string(1, static_cast<char>(settings)) + u16(inf_len) + u16(static_cast<uint16_t>(mix.size())) +
           u16(static_cast<uint16_t>(fti.size())) + u16(static_cast<uint16_t>(dat.size())) + inf + mix + fti + dat +
           xti;
}

std::string validInput(uint8_t settings) {
    std::string t1 = " Hello\r\nThis is a\r\ntest.\r\n> quoted\r\n--- Ed\r\n * Origin: Fuzz (1:2/3)\r\nSEEN-BY: 1/2\r\n";
    // The literal is split before FMPT because a hex escape takes every hex digit after it: \x01F
    // would be the single byte 0x1F.
    std::string t2 = " \x01MSGID: 1:2/3 abcd\r\x01" "FMPT 7\r\xFF@SUBJECT: x\rBody\x8D more\r";
    std::string t3 = " ";
    // 1501 characters without a line break, so the renderer has to wrap them itself.
    for (int i = 0; i < 300; ++i) t3 += "word ";
    std::string dat = t1 + t2 + t3;
    // The texts lie end to end in dat, so each offset is the sum of the sizes before it.
    std::string fti = headerRecord(0, static_cast<uint32_t>(t1.size()), 1) +
                      headerRecord(static_cast<uint32_t>(t1.size()), static_cast<uint32_t>(t2.size()), 2) +
                      headerRecord(static_cast<uint32_t>(t1.size() + t2.size()), static_cast<uint32_t>(t3.size()), 1);
    std::string inf = areaRecord("1", "LOCAL") + areaRecord("2", "NET", 0x39);
    // The second area's only message is the third header, at byte 2 * 186 = 372.
    std::string mix = indexRecord("1", 2, 1, 0) + indexRecord("2", 1, 0, 2 * 186);
    return input(settings, inf, true, mix, fti, dat);
}

class FuzzRegression : public ::testing::Test {
protected:
    FuzzRun replay(const std::string& bytes) {
        std::string base = writeFuzzPacket(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                           dir_.path().string());
        return exercisePacket(base);
    }
    void TearDown() override {
        // Runs while the saved copies below still exist; they were taken when the fixture was
        // constructed, before the test body ran.
        frame::config() = saved_config_;
        frame::effectivePreferences() = saved_prefs_;
        reader::renderOptions() = reader::RenderOptions{};
        platform::video().resize(80, 25);
    }
    testing::MessageBaseState state_;
    testing::TempDir dir_;
    frame::ConfigRecord saved_config_ = frame::config();
    frame::PreferenceRecord saved_prefs_ = frame::effectivePreferences();
};

TEST_F(FuzzRegression, ValidPacketUnderEverySetting) {
    // Covers each value the settings byte can hold. The counter is an int because a uint8_t would
    // wrap from 255 to 0 and never end the loop.
    for (int settings = 0; settings < 256; ++settings) {
        SCOPED_TRACE(settings);
        FuzzRun run = replay(validInput(static_cast<uint8_t>(settings)));
        // Stops at the first setting that fails to open, since the counts below mean nothing
        // without an open packet.
        ASSERT_EQ(run.open_result, 0);
        EXPECT_EQ(run.messages, 3);
        EXPECT_GT(run.lines, 3);
        EXPECT_FALSE(run.invariant_broken);
    }
}

TEST_F(FuzzRegression, HostilePackets) {
    std::string inf = areaRecord("1", "LOCAL");
    std::string mix = indexRecord("1", 1, 0, 0);
    // 65004 bytes in all, just short of the 65535 that the 16-bit text length in input() can
    // express.
    std::string lfs = " a" + std::string(65000, '\n') + "b\r";
    std::string no_space = "No leading space\r";
    msgbase::AreaFileHeader h{};
    // These lengths are far larger than the area data that follows. The case passes
    // template_header as false, so this header travels in the input itself.
    h.header_length = 65535;
    h.area_record_length = 65535;
    std::string huge_header(reinterpret_cast<const char*>(&h), sizeof h);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The wrapping case adds 0xFFFFFFF0 and 0x20, which gives 0x10 in 32 bits, so a check on the
    // sum alone would see a small end offset. The torn record keeps 100 of its 186 bytes.
    const Case cases[] = {
        {"empty input", ""},
        {"only a settings byte", "\x07"},
        {"area file shorter than its header", input(0, "short", false, "", "", "")},
        {"header and record lengths of 65535", input(0, huge_header + inf, false, mix, headerRecord(0, 5), " hi\r\n")},
        {"text offset past the text file", input(1, inf, true, mix, headerRecord(1000000, 50), " hi\r")},
        {"text length of 4 GB", input(2, inf, true, mix, headerRecord(0, 0xFFFFFFFF), " hello\r")},
        {"text offset and length wrapping", input(2, inf, true, mix, headerRecord(0xFFFFFFF0, 0x20), " hello\r")},
        {"index claims 65535 messages", input(1, inf, true, indexRecord("1", 65535, 65535, 0), headerRecord(0, 3), " x\r")},
        {"index start past the header file", input(1, inf, true, indexRecord("1", 5, 0, 0x7FFFFFF0), headerRecord(0, 3), " x\r")},
        {"runs of line feeds", input(3, inf, true, mix, headerRecord(0, static_cast<uint32_t>(lfs.size())), lfs)},
        {"text without its leading space", input(1, inf, true, mix, headerRecord(0, static_cast<uint32_t>(no_space.size())), no_space)},
        {"zero areas", input(0, "", true, "", "", "")},
        {"status file of one byte", input(0, inf, true, mix, headerRecord(0, 3), " x\r", "\x01")},
        {"torn header record", input(0, inf, true, mix, headerRecord(0, 3).substr(0, 100), " x\r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FuzzRun run = replay(c.bytes);
        // Failing to open is fine here, but only with one of these codes; 3 is not among them.
        EXPECT_TRUE(run.open_result == 0 || run.open_result == 1 || run.open_result == 2 || run.open_result == 4 ||
                    run.open_result == 5)
            << run.open_result;
        EXPECT_FALSE(run.invariant_broken);
    }
}

TEST_F(FuzzRegression, KeptInputs) {
    fs::path kept = testing::sourceDir() / "tests" / "data" / "fuzz_regressions";
    std::vector<fs::path> files;
    // Iterating a missing directory would throw, so it is left to the check below to report it as
    // an empty list.
    if (fs::is_directory(kept))
        for (const auto& e : fs::directory_iterator(kept))
            if (e.path().filename().string().rfind("fuzz_bluewave-", 0) == 0) files.push_back(e.path());
    // At least the seed packet the fuzz script starts from is kept.
    EXPECT_FALSE(files.empty()) << kept;
    // The open result is not checked, as a kept input may be one that fails to open.
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        FuzzRun run = replay(testing::readFile(f));
        EXPECT_FALSE(run.invariant_broken);
    }
}

}  // namespace
}  // namespace quillon::fuzzing

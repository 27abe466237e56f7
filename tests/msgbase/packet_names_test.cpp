// Which packet identifiers name only the packet's own files.

#include "msgbase/packet_names.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/keyboard_config.h"
#include "packets/packets_inf.h"
#include "packets/restart_file.h"
#include "reader/crosspost_tags.h"
#include "reader/personal_index.h"

namespace quillon::msgbase {
namespace {

// Cuts at the first dot, so "A.B.C" would give "A". For a name without a dot, find returns npos
// and substr keeps the whole name.
std::string stem(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

TEST(PacketIdentifier, TheStemOfEveryOwnFileIsRefusedInAnyCase) {
    // An empty list would skip the loop and let the test pass without checking anything.
    ASSERT_GT(kReaderOwnFileNameCount, 0u);
    for (size_t i = 0; i < kReaderOwnFileNameCount; ++i) {
        const std::string s = stem(kReaderOwnFileNames[i]);
        SCOPED_TRACE(s);
        EXPECT_FALSE(usablePacketIdentifier(s));
        std::string lower = s;
        // The cast to unsigned char comes first because std::tolower is undefined for negative
        // values other than EOF, which a plain char may hold.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_FALSE(usablePacketIdentifier(lower));
        // Longer or shorter names are the packet's own.
        EXPECT_TRUE(usablePacketIdentifier(s + "1"));
        // A stem of one letter would shorten to the empty string, which is refused for being empty
        // and not for being on the list.
        if (s.size() > 1) {
            EXPECT_TRUE(usablePacketIdentifier(s.substr(0, s.size() - 1)));
        }
    }
}

// The list holds the names the other modules write.
TEST(PacketIdentifier, TheListKnowsTheNamesTheModulesWrite) {
    // Where a module has a constant for its file name, the constant is used here, so a rename
    // there that misses the list fails this test.
    const std::string names[] = {
        packets::kPacketsInfName, packets::kRestartFileName, reader::kPersonalIndexName,
        reader::kTagFileName,     frame::KEYBOARD_FILE_NAME, "DEFAULT.INI",
    };
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(usablePacketIdentifier(stem(n)));
    }
}

TEST(PacketIdentifier, PlainNamesOnly) {
    struct Case {
        std::string id;
        bool usable;
    };
    // Own names match as a whole: "PACKETS" is refused, but "PACKET" and "PACKETSX" pass. A dash
    // or a dot may stand inside a name, yet a leading dash, "." and ".." are refused, as are
    // separators, colons and control characters.
    const Case cases[] = {
        {"MYBBS", true},     {"my-bbs", true},  {"A.B", true},       {"PACKET", true},
        {"PACKETSX", true},  {"", false},       {"-Ox", false},      {"-", false},
        {".", false},        {"..", false},     {"a/b", false},      {"a\\b", false},
        {"c:x", false},      {"a\tb", false},   {std::string("a\x7f", 2), false},
        {"PACKETS", false},  {"Packets", false}, {"TMP_ANSI", false}, {"~QLNPROBE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(usablePacketIdentifier(c.id), c.usable);
    }
}

TEST(PacketFileName, PlainNamesThatAreNoneOfOurOwnFiles) {
    struct Case {
        std::string name;
        bool usable;
    };
    // Here the extension counts: "MSGTEMP.TXT" is refused and "MSGTEMP.TX" passes. A trailing dot
    // does not hide an own name, so "TMP_ANSI." is refused too.
    const Case cases[] = {
        {"WELCOME", true},        {"BLT-1.1", true},          {"001.NDX", true},      {"news.txt", true},
        {"", false},              {"-NEWS", false},           {"../NEWS", false},     {"a/b", false},
        {"..", false},            {"a\rb", false},           {"MSGTEMP.TXT", false}, {"msgtemp.txt", false},
        {"PACKETS.INF", false},   {"QLN_PERS.IDX", false},    {"TMP_ANSI.", false},   {"readmsg.KBD", false},
        {"MSGTEMP.TX", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(usablePacketFileName(c.name), c.usable);
    }
}

}  // namespace
}  // namespace quillon::msgbase

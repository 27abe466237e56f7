#include "packets/packet_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon::packets {
namespace {

TEST(PacketMask, OneMaskAgainstNames) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.QW?", "MYBBS.QWK", true},
        {"*.QW?", "MYBBS.QW", true},       // "?" at the end of the name matches nothing
        {"*.QW?", "mybbs.qwk", true},      // case does not count
        {"*.QW?", "MYBBS.QWKX", true},     // the end of the mask ends the test
        {"*.QW?", "MYBBS.ZIP", false},
        {"*.QW?", "MYBBS", false},
        {"*.QW", "MYBBS.QWK", true},       // the rest of the name is not checked
        {"*.QW", "MYBBS.Q", false},
        {"OMEN*.*", "OMENAB.TH1", true},
        {"OMEN*.*", "OMEN", true},
        {"OMEN*.*", "OMAN.ZIP", false},
        {"*.MO?", "OMENAB.MO0", true},
        {"*.MO?", "A.B.MO1", true},        // "*" jumps to the last dot
        {"*.MO?", "A.MO1.ZIP", false},
        {"*.*", "NODOT", true},            // "." matches the end of the name
        {"*.*", "A.B", true},
        {"MYBBS.QWK", "MYBBS.QWK", true},
        {"MYBBS.QWK", "MYBBX.QWK", false},
        {"MY?BS.*", "MYXBS.ZIP", true},
        {"MY.QWK", "MYBBS.QWK", false},    // "." needs a dot or the end
        {"MYBBS", "MYBBS.QWK", true},      // mask ends: whatever follows
        {"*", "ANYTHING.AT.ALL", true},
        {"?", "", true},                   // "?" at the end stays; the mask ends
        {"A", "", false},
        {"", "MYBBS.QWK", false},          // an empty mask matches nothing
        {" *.QWK", "MYBBS.QWK", false},    // a mask ends at the first blank
        {"*.QWK *.ZIP", "MYBBS.QWK", true},
        {"*.QWK *.ZIP", "MYBBS.ZIP", false},  // only the first mask is looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " vs " + c.name);
        EXPECT_EQ(matchPacketMask(c.mask, c.name), c.match);
    }
}

TEST(PacketMask, MaskListsAreTriedInTurn) {
    struct Case {
        const char* masks;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {kDefaultPacketMasks, "MYBBS.QWK", true},
        {kDefaultPacketMasks, "OMENAB.ZIP", true},
        {kDefaultPacketMasks, "MYBBS.SU0", true},
        {kDefaultPacketMasks, "MYBBS.FR9", true},
        {kDefaultPacketMasks, "MYBBS.ZIP", false},
        {kDefaultPacketMasks, "README.TXT", false},
        {"*.ZIP *.QWK", "MYBBS.QWK", true},
        {"*.ZIP  *.QWK", "MYBBS.QWK", true},   // the empty mask between is skipped
        {"*.ZIP  ", "MYBBS.QWK", false},       // trailing empty masks match nothing
        {"  ", "MYBBS.QWK", false},
        {"", "MYBBS.QWK", false},
        {"*.ZIP  ", "MYBBS.ZIP", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.masks + "' vs " + c.name);
        EXPECT_EQ(matchesAnyPacketMask(c.masks, c.name), c.match);
    }
}

TEST(PacketMask, NumberedExtensionsAreListedWithoutAMask) {
    struct Case {
        const char* name;
        bool numbered;
    };
    const Case cases[] = {
        {"MYBBS.001", true},  {"MYBBS.999", true}, {"MYBBS.0012", true}, {"MYBBS.01A", false},
        {"MYBBS.01", false},  {"MYBBS", false},    {"001", false},       {"A.001.ZIP", false},
        {"A.ZIP.123", true},  {".123", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasNumberedExtension(c.name), c.numbered);
        EXPECT_EQ(isListedPacketFile("*.QWK", c.name), c.numbered);
    }
    EXPECT_TRUE(isListedPacketFile("", "MYBBS.001"));
    EXPECT_TRUE(isListedPacketFile("*.QWK", "MYBBS.QWK"));
}

TEST(PacketMask, FileNamesSplitAtTheLastDot) {
    struct Case {
        const char* name;
        const char* base;
        const char* ext;
    };
    const Case cases[] = {
        {"MYBBS.QWK", "MYBBS", "QWK"}, {"A.B.QWK", "A.B", "QWK"}, {"NODOT", "NODOT", ""},
        {"TRAIL.", "TRAIL", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string base, ext;
        splitFileName(c.name, base, ext);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(ext, c.ext);
    }
}

}  // namespace
}  // namespace quillon::packets

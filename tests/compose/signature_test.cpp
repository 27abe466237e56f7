/*
 * Checks how the text of a signature becomes lines: signatureLines works on a string,
 * readSignatureLines reads a file first, and expandedSignatureLines also passes each line through
 * the caller's function. Only the last test needs a file, which it writes in a temporary
 * directory.
 */
#include "compose/signature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_paths.h"

namespace quillon::compose {
namespace {

using Lines = std::vector<std::string>;

TEST(SignatureTest, LineRules) {
    struct Case {
        const char* what;
        std::string file;
        Lines expected;
    };
    // The literal "a\x1a" "b\x1a\n" is in two parts because a hex escape takes all the hex digits
    // that follow, and b is one.
    const Case cases[] = {
        {"empty file", "", {}},
        {"CR LF and LF line ends", "one\r\ntwo\nthree", {"one", "two", "three"}},
        {"empty lines are kept", "a\n\nb\n", {"a", "", "b"}},
        {"0x1A at a line start ends the signature", "a\n\x1a rest\nb\n", {"a"}},
        {"0x1A inside a line becomes a space", "a\x1a" "b\x1a\n", {"a b "}},
        {"0x01 at a line start becomes @", "\x01MSGID@\n x\x01\n", {"@MSGID@", " x\x01"}},
        {"macros are left for the caller", "@D@ @GETTAG@\n", {"@D@ @GETTAG@"}},
        {"code page 437 bytes stay", "K\x94ln \xcd\xcd\n", {"K\x94ln \xcd\xcd"}},
        {"UTF-8 becomes code page 437", "K\xc3\xb6ln \xe2\x95\x90 \xe2\x82\xac\n", {"K\x94ln \xcd ?"}},
        // U+25D9 and U+2192 are the glyphs of 0x0A and 0x1A: the first stays
        // a character of its line, the second is a blank like any 0x1A
        // inside a line; neither splits or ends the signature.
        {"UTF-8 glyphs of control bytes", "a \xe2\x97\x99 b\n\xe2\x86\x92 c\nd\n",
         {"a \x0a b", "  c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(signatureLines(c.file), c.expected);
    }
}

// A line holds at most 255 characters, so 300 split into 255 and 45. Exactly 255 give one line,
// with no empty one after it.
TEST(SignatureTest, LongLinesGoOnAsTheNextLine) {
    const std::string long_line(300, 'x');
    const Lines lines = signatureLines(long_line + "\r\nend\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], std::string(45, 'x'));
    EXPECT_EQ(lines[2], "end");

    const Lines exact = signatureLines(std::string(255, 'y') + "\n");
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].size(), 255u);
}

TEST(SignatureTest, ReadFromAFile) {
    quillon::testing::TempDir dir;
    quillon::testing::writeFile(dir / "QLNSIG.TXT", "-- \r\n\x01Joe\r\n");
    // The name is asked for in lower case though the file was made in upper case, so the reader
    // must find it regardless of case. A missing file and an empty path both give no lines.
    EXPECT_EQ(readSignatureLines((dir / "qlnsig.txt").string()), (Lines{"-- ", "@Joe"}));
    EXPECT_TRUE(readSignatureLines((dir / "NONE.TXT").string()).empty());
    EXPECT_TRUE(readSignatureLines("").empty());

    const Lines expanded = expandedSignatureLines((dir / "QLNSIG.TXT").string(),
                                                  [](const std::string& s) { return "[" + s + "]"; });
    EXPECT_EQ(expanded, (Lines{"[-- ]", "[@Joe]"}));
}

}  // namespace
}  // namespace quillon::compose

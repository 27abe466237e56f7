// "@GETTAG@" and "@TAG@" through the macro expander.

#include "compose/tagline_macros.h"

#include <gtest/gtest.h>

#include "compose/tagline_choice.h"
#include "support/data_directories.h"
#include "support/scoped_state.h"
#include "support/test_paths.h"

namespace quillon::compose {
namespace {

using quillon::testing::writeFile;

// currentTagline() outlives a single expansion and is shared by the tests, so it is emptied before
// and after each one. The DEFAULT.TAG written in SetUp has one tagline line, which makes the
// default choice the same for whatever number next_random holds.
class TaglineMacroTest : public ::testing::Test, protected quillon::testing::DataDirectories {
protected:
    void SetUp() override {
        currentTagline().clear();
        sources.message.from = "John Smith";
        sources.taglines = &taglines;
        writeFile(start / "DEFAULT.TAG", "[COMMENT]mine\r\nThe only one\r\n");
    }
    void TearDown() override { currentTagline().clear(); }

    quillon::testing::InDirectory here{start.path()};
    MacroSources sources;
    uint32_t next_random = 0;
    // Declared after sources and next_random, because it is built from the first and its lambda
    // reads the second at call time. A test can therefore change next_random between two
    // expansions.
    MacroTaglines taglines{sources, [this] { return next_random; }};
};

TEST_F(TaglineMacroTest, GetTagThenTagInsertsTheChosenTagline) {
    EXPECT_EQ(expandMacros("@TAG@", sources), "");
    EXPECT_EQ(expandMacros("-- @GETTAG@@TAG@ --", sources), "-- The only one --");
    // @TAG@ keeps the tagline chosen last.
    EXPECT_EQ(expandMacros("@tag@", sources), "The only one");
}

TEST_F(TaglineMacroTest, TheParameterNamesTheFileForThatOneChoice) {
    writeFile(start / "OTHER.TAG", "First other\r\nSecond other\r\n");
    next_random = 1;
    EXPECT_EQ(expandMacros("@GETTAG.other.tag@@TAG@", sources), "Second other");
    EXPECT_EQ(expandMacros("@GETTAG@@TAG@", sources), "The only one");
    // A file without a tagline line leaves none.
    writeFile(start / "NONE.TAG", "; nothing\r\n[COMMENT]x\r\n");
    // "The only one" was chosen just before, so the empty brackets show that a choice without a
    // result clears the current tagline.
    EXPECT_EQ(expandMacros("[@GETTAG.NONE.TAG@@TAG@]", sources), "[]");
}

TEST_F(TaglineMacroTest, TheTaglineIsExpandedWithTheSameSources) {
    writeFile(start / "DEFAULT.TAG", "Written for @FROM@ @GETTAG@\r\n");
    // The inner @GETTAG@ expands to nothing, which leaves the trailing space.
    EXPECT_EQ(expandMacros("@GETTAG@@TAG@", sources), "Written for John Smith ");
}

}  // namespace
}  // namespace quillon::compose

// Replays every input kept in tests/data/fuzz_regressions through the fuzz
// target it was found with (files are named <target>-<what>). The targets
// of the outside-file readers are compiled in here with their libFuzzer
// entry points left out; a broken invariant fails the test with its text.
// Blue Wave packet inputs (fuzz_bluewave-*) are replayed by
// tests/reader/bluewave_fuzz_replay_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#define QUILLON_FUZZ_REPLAY
#include "fuzz/fuzz_colours.cpp"
#include "fuzz/fuzz_config.cpp"
#include "fuzz/fuzz_crosspost_tags.cpp"
#include "fuzz/fuzz_hippo.cpp"
#include "fuzz/fuzz_key_decoder.cpp"
#include "fuzz/fuzz_keyboard.cpp"
#include "fuzz/fuzz_language.cpp"
#include "fuzz/fuzz_macros.cpp"
#include "fuzz/fuzz_new_files.cpp"
#include "fuzz/fuzz_offline_config.cpp"
#include "fuzz/fuzz_omen.cpp"
#include "fuzz/fuzz_packets_inf.cpp"
#include "fuzz/fuzz_personal_index.cpp"
#include "fuzz/fuzz_preferences.cpp"
#include "fuzz/fuzz_qwk.cpp"
#include "fuzz/fuzz_quoting.cpp"
#include "fuzz/fuzz_qwk_reply.cpp"
#include "fuzz/fuzz_reply_store.cpp"
#include "fuzz/fuzz_restart.cpp"
#include "fuzz/fuzz_signature.cpp"
#include "fuzz/fuzz_tables.cpp"
#include "fuzz/fuzz_taglines.cpp"
#include "fuzz/fuzz_unpacked_index.cpp"

// The two screen targets define the entry point themselves; here it gets
// a name of its own.
#define LLVMFuzzerTestOneInput fuzzAnsiViewerOne
#include "fuzz/fuzz_ansi.cpp"
#undef LLVMFuzzerTestOneInput
// The name is free again after the #undef above. Both target files land in this one translation
// unit, so without a different name for each the function would be defined twice and the test
// would not compile.
#define LLVMFuzzerTestOneInput fuzzTextRendererOne
#include "fuzz/fuzz_text_renderer.cpp"
#undef LLVMFuzzerTestOneInput

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "support/test_paths.h"

namespace quillon::fuzzkit {
namespace {

namespace fs = std::filesystem;

using Runner = std::function<void(const uint8_t*, size_t)>;

// Ties a target's name to the function that feeds it one input. The runner reports a broken rule
// by throwing InvariantBroken, which both tests turn into a failure without stopping their loops.
struct Target {
    Runner run;
    // It is false for the two screen targets, so the replay test does not fail when the directory
    // holds nothing for them.
    bool needs_kept_input;  // a seed of its own is kept for it
};

// Built on the first call and shared by both tests. A key must equal the part of a kept file's
// name before its first '-', so a target name may not contain a '-' itself: keptInputs() would cut
// it short and the lookup would miss.
const std::map<std::string, Target>& targets() {
    static const std::map<std::string, Target> t = {
        {"fuzz_config", {config_file::runOne, true}},
        {"fuzz_language", {language_file::runOne, true}},
        {"fuzz_colours", {colour_file::runOne, true}},
        {"fuzz_preferences", {preference_files::runOne, true}},
        {"fuzz_tables", {table_file::runOne, true}},
        {"fuzz_signature", {signature_file::runOne, true}},
        {"fuzz_new_files", {new_files::runOne, true}},
        {"fuzz_taglines", {tagline_file::runOne, true}},
        {"fuzz_keyboard", {keyboard_file::runOne, true}},
        {"fuzz_packets_inf", {packets_inf::runOne, true}},
        {"fuzz_unpacked_index", {unpacked_index::runOne, true}},
        {"fuzz_restart", {restart_file::runOne, true}},
        {"fuzz_reply_store", {reply_store::runOne, true}},
        {"fuzz_qwk_reply", {qwk_reply::runOne, true}},
        {"fuzz_crosspost_tags", {crosspost_tags::runOne, true}},
        {"fuzz_personal_index", {personal_index::runOne, true}},
        {"fuzz_quoting", {quoting::runOne, true}},
        {"fuzz_qwk", {qwk_import::runOne, true}},
        {"fuzz_hippo", {hippo_import::runOne, true}},
        {"fuzz_omen", {omen_import::runOne, true}},
        {"fuzz_macros", {macros::runOne, true}},
        {"fuzz_offline_config", {offline_config::runOne, true}},
        {"fuzz_key_decoder", {key_decoder::runOne, true}},
        {"fuzz_ansi", {[](const uint8_t* d, size_t n) { fuzzAnsiViewerOne(d, n); }, false}},
        {"fuzz_text_renderer", {[](const uint8_t* d, size_t n) { fuzzTextRendererOne(d, n); }, false}},
    };
    return t;
}

// Replayed elsewhere.
const char* const kReplayedElsewhere[] = {"fuzz_bluewave"};

struct Kept {
    std::string target;
    fs::path file;
};

// Lists the directory in path order. A missing directory gives an empty list, which the replay
// test treats as a failure, so a wrong source path cannot pass unnoticed.
std::vector<Kept> keptInputs() {
    std::vector<Kept> kept;
    const fs::path dir = testing::sourceDir() / "tests" / "data" / "fuzz_regressions";
    if (!fs::is_directory(dir)) return kept;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // "fuzz_qwk-torn" gives the target "fuzz_qwk". In a name without '-', find() returns npos
        // and substr() keeps the whole name, which then fails the lookup unless it is exactly a
        // target's name.
        kept.push_back({name.substr(0, name.find('-')), e.path()});
    }
    // directory_iterator promises no order; sorting makes the inputs run, and fail, in the same
    // order on every machine.
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.file < b.file; });
    return kept;
}

// The targets and the tests work on process-wide state: the configuration, the preferences, the
// data directory and the screen size. The fixture puts it back after each test so that the next
// one does not depend on what ran before.
class FuzzRegressions : public ::testing::Test {
protected:
    void TearDown() override {
        frame::config() = saved_config_;
        frame::resetPreferenceState();
        platform::setInstalledDataDirectory("");
        platform::video().resize(80, 25);
    }
    // A copy, not a reference, taken while the fixture is constructed and so before the test body
    // can change the configuration.
    frame::ConfigRecord saved_config_ = frame::config();
};

TEST_F(FuzzRegressions, EveryKeptInputPassesItsTarget) {
    const std::vector<Kept> kept = keptInputs();
    // Stops here with one clear failure; otherwise the loop would do nothing and the check at the
    // end would complain about one target after another.
    ASSERT_FALSE(kept.empty());
    std::map<std::string, int> replayed;
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.file.filename().string());
        bool elsewhere = false;
        for (const char* other : kReplayedElsewhere) elsewhere = elsewhere || k.target == other;
        if (elsewhere) continue;
        auto it = targets().find(k.target);
        if (it == targets().end()) {
            // A file whose prefix matches nothing is a failure rather than a skip: a misspelt name
            // would otherwise mean an input that is silently not replayed.
            ADD_FAILURE() << "no fuzz target called " << k.target << " replays this file";
            continue;
        }
        const std::string bytes = testing::readFile(k.file);
        try {
            it->second.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            // Counted after run() returns, so an input that breaks an invariant does not count. A
            // target whose inputs all fail is therefore also reported below as having none.
            ++replayed[k.target];
        } catch (const InvariantBroken& e) {
            ADD_FAILURE() << e.what();
        }
    }
    for (const auto& [name, target] : targets()) {
        if (target.needs_kept_input) {
            // operator[] creates a zero entry for a target that was not replayed, which is what
            // makes the comparison fail for it.
            EXPECT_GT(replayed[name], 0) << name << " has no kept input";
        }
    }
}

// Inputs no fuzzer needs to find: empty files, one byte, a torn record.
TEST_F(FuzzRegressions, TinyInputs) {
    // The zero bytes are made with the count constructor because a plain "\0" literal would
    // convert to an empty string.
    const std::string cases[] = {"", std::string(1, '\0'), "\xff", std::string(127, '\xff'), std::string(200, '\0')};
    for (const auto& [name, target] : targets()) {
        for (const std::string& c : cases) {
            SCOPED_TRACE(name + " with " + std::to_string(c.size()) + " bytes");
            try {
                // For the empty case data() still points at valid storage and the size is 0, so
                // the targets get a usable pointer with nothing to read.
                target.run(reinterpret_cast<const uint8_t*>(c.data()), c.size());
            } catch (const InvariantBroken& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
}

// What two of the kept inputs showed, stated directly.
TEST_F(FuzzRegressions, ReportOfCharacterZeroGivesNoKey) {
    struct Case {
        const char* bytes;
        size_t keys;
    };
    // The character code is the first parameter in the forms ending in 'u' and the last in the one
    // ending in '~'. Code 0 gives no key in either form, with or without a modifier; 97, the
    // letter a, shows that a real character still gives one.
    const Case cases[] = {{"\x1b[0u", 0}, {"\x1b[0;5u", 0}, {"\x1b[27;5;0~", 0}, {"\x1b[97u", 1}};
    for (const Case& c : cases) {
        // Skips the escape byte so that the trace prints as plain text.
        SCOPED_TRACE(c.bytes + 1);
        EXPECT_EQ(platform::decodeKeys(c.bytes).size(), c.keys);
    }
}

// Follows one field through a chain of records, from upper over lower to builtin. The inherit bit
// on a record says that its text is not its own, so the step to that record must pass the text by
// and leave the search open.
TEST_F(FuzzRegressions, EmptyEditorCommandSkipsAnInheritedLeftover) {
    frame::PreferenceRecord builtin;
    frame::setBuiltinPreferences(builtin);
    frame::PreferenceRecord lower = builtin;
    setFieldText(lower.editor_command, "left over");
    lower.text_inherit |= frame::TI_EDITOR_COMMAND;
    frame::PreferenceRecord upper = builtin;
    frame::inheritFrom(upper, lower);
    // The bit is still set after the first step: lower's text was marked as inherited, so upper
    // goes on looking instead of taking "left over".
    EXPECT_NE(upper.text_inherit & frame::TI_EDITOR_COMMAND, 0);
    frame::inheritFrom(upper, builtin);
    EXPECT_EQ(fieldText(upper.editor_command), "");
    EXPECT_EQ(upper.text_inherit & frame::TI_EDITOR_COMMAND, 0);

    // A lower text of its own is still taken, and final.
    lower.text_inherit &= static_cast<uint16_t>(~frame::TI_EDITOR_COMMAND);
    // Starts again from a fresh record, because the steps above have already settled upper's
    // command.
    upper = builtin;
    frame::inheritFrom(upper, lower);
    // This second step must change nothing, as the text taken from lower has ended the search.
    frame::inheritFrom(upper, builtin);
    EXPECT_EQ(fieldText(upper.editor_command), "left over");
}

}  // namespace
}  // namespace quillon::fuzzkit

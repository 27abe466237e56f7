/*
 * Picks a tagline for one of two consumers. For the composer, the configured usage selects the
 * source, the text goes through expand, and the result is appended to the work file; an empty text
 * at either stage leaves that file untouched. For macros the usage is ignored: a random tagline is
 * expanded and kept in a static that currentTagline() exposes. g_choosing_for_macro stops the
 * macro path from entering itself through expand.
 */
#include "compose/tagline_choice.h"

#include "compose/tagline_dialogs.h"
#include "compose/tagline_list.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/screen.h"

namespace quillon::compose {

namespace {

std::string randomTagline(const std::string& file, const RandomSource& random) {
    std::optional<TaglineList> list = readTaglineFile(file);
    if (!list) return "";
    std::optional<size_t> pick = randomTaglineIndex(*list, random);
    return pick ? fitTagline(list->lines[*pick].text, ui::screen().screen_width()) : "";
}

// Set while a macro-mode choice expands its tagline.
bool g_choosing_for_macro = false;

}  // namespace

TaglineChoice configuredTaglineChoice() {
    const frame::PreferenceRecord& prefs = frame::effectivePreferences();
    TaglineChoice choice;
    choice.usage = prefs.tagline_usage;
    choice.file = quillon::fieldText(prefs.tagline_file);
    choice.manager_command = quillon::fieldText(frame::config().tagline_manager_cmd);
    return choice;
}

std::string chooseTaglineText(TaglineChoice& choice) {
    switch (choice.usage) {
        case TAGLINE_NONE:
            return "";
        case TAGLINE_RANDOM:
            return randomTagline(choice.file, choice.random);
        case TAGLINE_TYPED:
            return typeTagline(choice.file);
        case TAGLINE_EXTERNAL:
            return askTaglineManager(choice.manager_command);
        default:
            return taglineSelectionList(choice.file, choice.manager_command, choice.random);
    }
}

bool addTaglineToWorkFile(const std::string& work_file, TaglineChoice choice, const MacroExpander& expand) {
    // choice is a copy, so when the selection list switches to another tagline file, the caller's
    // choice keeps the old name.
    std::string tagline = chooseTaglineText(choice);
    if (!tagline.empty() && expand) tagline = expand(tagline);
    if (tagline.empty()) return false;
    platform::DosFile file;
    return file.open(platform::normalizePath(work_file), platform::OpenMode::Append) &&
           file.write("\r\n... " + tagline + "\r\n");
}

bool addTaglineToWorkFile(const std::string& work_file, const MacroExpander& expand) {
    return addTaglineToWorkFile(work_file, configuredTaglineChoice(), expand);
}

std::string& currentTagline() {
    static std::string tagline;
    return tagline;
}

void chooseMacroTagline(const std::string& file_name, const MacroExpander& expand, const RandomSource& random) {
    // A nested call from expand ends here and leaves currentTagline() as it was.
    if (g_choosing_for_macro) return;
    const std::string file = file_name.empty() ? configuredTaglineChoice().file : file_name;
    std::string tagline = randomTagline(file, random);
    if (!tagline.empty() && expand) {
        // The destructor clears the flag even if expand throws; a flag left set would block later
        // choices.
        struct Choosing {
            Choosing() { g_choosing_for_macro = true; }
            ~Choosing() { g_choosing_for_macro = false; }
        } choosing;
        tagline = expand(tagline);
    }
    // Cut after expansion, because expand can return more than it was given.
    if (tagline.size() > TAGLINE_LINE_MAX) tagline.resize(TAGLINE_LINE_MAX);
    currentTagline() = tagline;
}

}  // namespace quillon::compose

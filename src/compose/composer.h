#pragma once
// The composer: the one way every outgoing message is written. A header
// form (private flag, From, To, Subject, netmail address, options), the
// work file "MSGTEMP.TXT" prepared for the mode (empty, quoted reply, the
// stored text, a forward block), the user's editor run on it, the post-edit
// menu, the text completed (tagline, signature, outbound translation,
// ROT13) and stored as a numbered text file in the Reply work path with
// its record in the reply store; carbon copies ("CARBON.MSG" in the Work
// path) and crossposts are further replies made from the same text.
//
// The work file is handed to the editor in the host's encoding (UTF-8,
// LF line ends) and read back into code page 437 with CR LF line ends;
// characters with no code page 437 form become "?". Stored texts and
// records keep the packet's bytes.
//
// A reply to a message read as UTF-8 (or to one forwarded), and a new
// message in an area where such a message was read, is written in UTF-8
// instead while the "utf8_answers" preference says yes: the quote carries
// the original characters, no translation table applies, and the stored
// text starts with the UTF-8 kludge line (msgbase::UTF8_REPLY_KLUDGE) with
// the header fields in UTF-8 too. A stored UTF-8 text edited again stays
// UTF-8.
//
// What the composer needs from the reading screens above it (the area
// picker, the crosspost selection, the preferences of an area) comes
// through the seams of composerSeams(), filled by the program's wiring.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compose/macros.h"
#include "ui/hooks.h"

namespace quillon::compose {

constexpr int COMPOSE_NEW = 0;
constexpr int COMPOSE_REPLY = 1;
constexpr int COMPOSE_REEDIT = 2;
constexpr int COMPOSE_FORWARD = 3;

// Results of composeMessage: nothing stored, finished (stored, or
// discarded on purpose), or no free text-file number (high byte 0xFF).
constexpr int COMPOSE_NOT_SAVED = 0;
constexpr int COMPOSE_DONE = 1;
constexpr int COMPOSE_NO_NUMBER = 0xFF00;
inline bool composeFailedForNumber(int result) { return (result & 0xFF00) == 0xFF00; }

constexpr const char* WORK_FILE_NAME = "MSGTEMP.TXT";
constexpr const char* CARBON_FILE_NAME = "CARBON.MSG";
// Text-file numbers run from 1 to below this.
constexpr int TEXT_NUMBER_LIMIT = 65535;

// What the caller decides.
struct ComposeRequest {
    // The message answered (its number), 0 for a new message; in re-edit
    // mode the number of the reply in the reply store.
    uint32_t answered_number = 0;
    std::string area_tag;                // the area written to
    std::optional<std::string> to;       // none: an empty To field
    std::optional<std::string> subject;  // none: an empty Subject field
    bool is_private = false;
    int mode = COMPOSE_NEW;
    bool answered_is_personal = false;
    // The reader's ROT13 display state (the option's default).
    bool rot13 = false;
    // The origin point the reader found for the answered message (netmail
    // replies take it as the destination point).
    uint16_t answered_origin_point = 0;
    // The area being read (the answered message's); 0 for none.
    int reading_area = 0;
};

// The options of one call.
struct ComposeOptions {
    bool import_file = false;
    std::string import_name;
    bool signature = true;
    bool no_tagline = false;
    bool rot13 = false;
    bool remove_leading_blanks = false;
    bool crosspost = false;
    bool carbon_list = false;
    bool carbon_copies = false;
    uint16_t netmail_attributes = 0;  // NA_* of the reply store
    uint8_t pgp = 0;                  // PgpBits (compose/pgp_actions.h)
};

// The "other area" mark: set by the commands that write into another area
// than the one being read; the composer then heads a reply with the
// configured other-area line, and clears the mark when it stores.
bool& otherAreaMark();

// What the composer takes from the screens above it. Every slot starts
// empty: without pick_area Alt-A does nothing, without crosspost_areas a
// crosspost makes no copies, without select_area the preferences stay as
// they are.
struct ComposerSeams {
    // The area picker starting at an area; the chosen area, or 0.
    std::function<int(int current_area)> pick_area;
    // The crosspost selection; the chosen areas in area order (empty when
    // the user left it).
    std::function<std::vector<int>()> crosspost_areas;
    // Makes an area's preferences and translation tables the current ones.
    std::function<void(int area)> select_area;

    ui::HookSlots slots() const;
};
ComposerSeams& composerSeams();
void resetComposerSeams();

// Composes one message (and its carbon copies or crossposts). Needs an open
// packet with an open reply store.
int composeMessage(const ComposeRequest& request);

// --- the pieces, for the callers and the tests -------------------------------

// The lowest n from 1 for which reply_dir + "%05i.MSG" does not exist;
// 0 when none is free below TEXT_NUMBER_LIMIT.
int freeTextNumber(const std::string& reply_dir);
std::string textFileName(int number);

// The editor command: the "Editor cmd line" preference, else the
// configured editor, else VISUAL, else EDITOR, else "vi".
std::string editorCommand();

// The work file as the editor gets it: code page 437 with CR LF (or CR)
// line ends becomes UTF-8 with LF; and back. With utf8 (a message written
// in UTF-8) the text is UTF-8 on both sides and only the line ends change;
// bytes the editor left that are not UTF-8 are taken as code page 437.
std::string workTextForEditor(const std::string& cp437_text, bool utf8 = false);
std::string workTextFromEditor(const std::string& host_text, bool utf8 = false);

// The cleaning after the editor: at a line start 0x01 becomes "@" and
// 0x1A ends the text; 0x1A elsewhere becomes a space.
std::string cleanEditedText(const std::string& text);

// ROT13 over a text; with keep_to_line, a text starting with "TO:" (any
// case) keeps its first line as it is.
std::string rot13Text(const std::string& text, bool keep_to_line);

// The destination written in an origin line: the text after the last "("
// up to its ")", within it after the last space, cut at "@". "" when there
// is no "(".
std::string originLineAddress(const std::string& origin_line);

// A Hippo packet's netmail carries the address at the start of the subject
// ("2:221/1 Hello"): a subject longer than 5 characters that starts with a
// digit followed by ":" or a digit. Its first word is parsed into address
// and goes from the subject with the space after it. False (nothing
// changed) for any other subject.
bool takeSubjectAddress(std::string& subject, FidoAddress& address);

// The address as the form shows it, "zone:net/node.point".
std::string fidoAddressText(const FidoAddress& address);

}  // namespace quillon::compose

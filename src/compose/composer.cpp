#include "compose/composer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "compose/header_form.h"
#include "compose/pgp_actions.h"
#include "compose/quoting.h"
#include "compose/signature.h"
#include "compose/tagline_choice.h"
#include "compose/tagline_macros.h"
#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "frame/programs.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_store.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {

namespace fs = std::filesystem;

namespace {

bool g_other_area = false;
ComposerSeams g_seams;

constexpr char kCr = '\r';

void notice(const std::string& text, int seconds) {
    ui::MessageBox box;
    box.lines = {text};
    ui::noticeBox(box, seconds);
}

void inform(std::vector<std::string> lines) {
    ui::MessageBox box;
    box.lines = std::move(lines);
    ui::informBox(box);
}

std::string withArea(int lang_number, const std::string& tag) {
    const std::string& text = ui::lang(lang_number);
    const size_t at = text.find("%s");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + tag + text.substr(at + 2);
}

// A work file that must exist and cannot be made ends the program: the
// composer cannot go on without it and must not pretend it stored anything.
[[noreturn]] void fatalFile(const char* format, const std::string& name) {
    ui::clearScreen();
    char text[600];
    std::snprintf(text, sizeof text, format, name.substr(0, 500).c_str());
    platform::console().writeStdout(text);
    platform::exitProgram(1);
}

bool readsAsFile(const std::string& path) { return platform::fileExists(path); }

std::string fileText(const std::string& path) { return platform::readWholeFile(path).value_or(std::string()); }

bool writeText(const std::string& path, const std::string& text) { return platform::writeWholeFile(path, text); }

// What the editor's run is compared by: an untouched quote keeps both.
struct FileStamp {
    bool exists = false;
    uintmax_t size = 0;
    fs::file_time_type time{};
    bool operator==(const FileStamp& o) const { return exists == o.exists && size == o.size && time == o.time; }
};

FileStamp stampOf(const std::string& path) {
    FileStamp s;
    std::error_code ec;
    s.size = fs::file_size(path, ec);
    if (ec) return s;
    s.time = fs::last_write_time(path, ec);
    s.exists = !ec;
    return s;
}

// A file the user gave (UTF-8 when it is valid UTF-8, else code page 437)
// as the work file holds text: code page 437, or UTF-8 when utf8.
std::string userFileText(const std::string& bytes, bool utf8) {
    if (utf8) return workTextFromEditor(bytes, true);
    return platform::isValidUtf8(bytes) ? workTextFromEditor(bytes) : bytes;
}

// The line a UTF-8 reply text starts with, in the packet family's form.
std::string utf8KludgeLine() {
    const msgbase::MailPacket* p = msgbase::openedPacket();
    return std::string(msgbase::utf8ReplyKludge(p ? p->family() : msgbase::FAMILY_BLUEWAVE)) + "\r\n";
}

// A header field of a UTF-8 message: the text in UTF-8, cut at a
// character so that it fits.
template <size_t N>
void setUtf8Field(char (&field)[N], const std::string& text) {
    setFieldText(field, platform::utf8Prefix(platform::asUtf8(text), N - 1, N - 1));
}

// A stored text without its UTF-8 kludge line.
std::string withoutUtf8Kludge(const std::string& text) {
    size_t end = msgbase::utf8ReplyKludgeLength(text);
    if (end == 0) return text;
    if (end < text.size() && text[end] == kCr) ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    return text.substr(end);
}

// A head put before a stored text (the crosspost line, a carbon list):
// after the kludge line of a UTF-8 text, itself in UTF-8.
std::string headedText(const std::string& head, const std::string& text) {
    if (!msgbase::replyTextIsUtf8(text)) return head + text;
    return utf8KludgeLine() + platform::asUtf8(head) + withoutUtf8Kludge(text);
}

// The text made of lines each ended with CR LF.
void appendLine(std::string& text, const std::string& line) { text += line + "\r\n"; }

// Ends the text's last line when it has no line end.
void endLastLine(std::string& text) {
    if (!text.empty() && text.back() != '\n' && text.back() != kCr) text += "\r\n";
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

bool onlyBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The display lines of the answered message at the quoting width; with
// written, as its text holds them (UTF-8 for a text read as UTF-8).
std::vector<std::string> answeredLines(msgbase::MailPacket& p, bool written = false) {
    const uint8_t width = p.info.text_width;
    p.info.text_width = 79;
    std::vector<std::string> lines;
    if (p.formatText())
        for (int i = 1; i <= p.lines.count; ++i) lines.push_back(written ? p.writtenTextLine(i) : p.textLine(i));
    p.info.text_width = width;
    return lines;
}

// The display lines of a decrypted copy of the answered message (a file
// of the Reply work path), formatted as a reply text at the quoting width;
// none when it cannot be formatted.
std::vector<std::string> decryptedLines(msgbase::MailPacket& p, const std::string& path) {
    msgbase::ReplyView& v = msgbase::replyView();
    const msgbase::ReplyView kept = v;
    setFieldText(v.text_file, platform::baseName(path));
    const uint8_t width = p.info.text_width;
    p.info.text_width = 79;
    std::vector<std::string> lines;
    if (p.formatReplyText())
        for (int i = 1; i <= p.lines.count; ++i) lines.push_back(p.replyTextLine(i));
    p.closeReplyText();
    p.info.text_width = width;
    v = kept;
    return lines;
}

// The quote of the given lines; with utf8, of UTF-8 lines in UTF-8.
std::string quoteLines(const std::vector<std::string>& lines, int style, bool remove_leading_blanks, bool utf8) {
    std::string text;
    const std::string author = fieldText(msgbase::currentHeader().from);
    std::optional<std::vector<std::string>> quoted;
    if (utf8) quoted = quoteUtf8Message(lines, platform::asUtf8(author), style, remove_leading_blanks);
    if (utf8 && !quoted) {
        // More different characters than the quoting can tell apart: the
        // quote of their code page 437 forms.
        std::vector<std::string> screen;
        for (const std::string& line : lines) screen.push_back(platform::utf8ToCp437(line));
        quoted = quoteMessage(screen, author, style, remove_leading_blanks);
        for (std::string& line : *quoted) line = platform::cp437ToUtf8(line);
    }
    if (!utf8) quoted = quoteMessage(lines, author, style, remove_leading_blanks);
    for (const std::string& line : *quoted) appendLine(text, line);
    return text;
}

std::string forwardedMessageText(msgbase::MailPacket& p, bool utf8) {
    std::string text;
    for (std::string line : answeredLines(p, utf8)) {
        prepareSourceLine(line, false);
        appendLine(text, line);
    }
    return text;
}

// The address field's default for a reply: the origin of a netmail
// message, else the address in the origin line.
FidoAddress defaultReplyAddress(msgbase::MailPacket& p, const ComposeRequest& req) {
    if (req.reading_area > 0 && (p.areaAttributes(req.reading_area) & msgbase::AA_NETMAIL)) {
        const msgbase::MessageHeader& h = msgbase::currentHeader();
        return {h.orig_zone, h.orig_net, h.orig_node, req.answered_origin_point};
    }
    return parseAddress(originLineAddress(p.facts.origin_line));
}

enum class Series { None, Carbon, Crosspost };

// One call of composeMessage.
class Composer {
public:
    Composer(msgbase::MailPacket& packet, const ComposeRequest& request)
        : p_(packet), req_(request), mode_(request.mode) {}

    int run();

private:
    bool settleArea();               // step 2
    FormResult showForm();           // step 4
    bool prepareWorkFile();          // step 5; false: the editor is skipped
    std::vector<std::string> quoteSource();
    void decideUtf8();
    // The texts the composer makes itself (macros, headers) in the work
    // file's encoding.
    std::string inWorkEncoding(const std::string& text) const { return utf8_ ? platform::asUtf8(text) : text; }
    bool runEditor();                // steps 6 and 7; false: not saved
    int postEditMenu();              // step 8
    bool completeText();             // step 9
    bool storeHeader(bool series_copy);  // step 10
    void carbonSeries();             // step 12
    void crosspostSeries();          // step 13
    bool storeSeriesCopy(const std::string& head);
    // A configured text with its macros expanded: the answered message, the
    // reply as the form holds it (or the reply loaded, for a carbon list),
    // the area being read (or the title given instead).
    std::string expand(const std::string& text, bool loaded_reply = false,
                       const std::string& area_title = "") const;

    std::string replyDir() const { return msgbase::theOpenPacket().settings().reply_work_dir; }
    std::string workPath() const;
    std::string carbonPath() const;
    std::string textPath() const { return replyDir() + text_name_; }
    bool nextTextNumber();

    msgbase::MailPacket& p_;
    ComposeRequest req_;
    int mode_;
    bool second_pass_ = false;
    bool subject_address_taken_ = false;
    Series series_ = Series::None;
    FormState form_;
    std::string text_name_;
    FileStamp quote_stamp_;
    bool quote_noted_ = false;
    bool key_appended_ = false;
    // The message is written in UTF-8 (work file, stored text and header
    // fields) and its text starts with the UTF-8 kludge.
    bool utf8_ = false;
    // The replies of a carbon series, by their number in the store.
    std::vector<int> series_replies_;
    int first_area_ = 0;
};

std::string Composer::workPath() const { return WORK_FILE_NAME; }

std::string Composer::expand(const std::string& text, bool loaded_reply, const std::string& area_title) const {
    MacroSources sources = currentMacroSources();
    if (loaded_reply) {
        const msgbase::ReplyView& v = msgbase::replyView();
        sources.reply = {fieldText(v.from), fieldText(v.addressee), fieldText(v.subject), fieldText(v.date)};
    } else {
        sources.reply = {form_.from, form_.to, form_.subject, ""};
    }
    const int area = req_.reading_area > 0 ? req_.reading_area : form_.area;
    if (area > 0) {
        sources.area_tag = p_.areaTag(area);
        sources.area_title = p_.areaTitle(area);
    }
    if (!area_title.empty()) sources.area_title = area_title;
    MacroTaglines taglines(sources);
    sources.taglines = &taglines;
    return expandMacros(text, sources);
}

std::string Composer::carbonPath() const {
    std::string dir = fieldText(frame::config().work_dir);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + CARBON_FILE_NAME;
}

bool Composer::nextTextNumber() {
    const int n = freeTextNumber(replyDir());
    if (n == 0) return false;
    text_name_ = textFileName(n);
    return true;
}

// Step 2: the area's attributes and what they force.
bool Composer::settleArea() {
    form_.area = p_.findAreaByTag(form_.area_tag);
    if (form_.area <= 0) {
        inform({"Warning! Area not found!", form_.area_tag, "Using all area flags."});
        form_.area = 0;
        form_.attributes = 0x000E;
    } else {
        form_.attributes = p_.areaAttributes(form_.area);
    }
    if (form_.attributes & msgbase::AA_NO_PUBLIC) form_.is_private = true;
    if (form_.attributes & msgbase::AA_NO_PRIVATE) form_.is_private = false;
    if (form_.attributes & msgbase::AA_NO_POSTING) {
        if (series_ == Series::Crosspost)
            notice(withArea(kLangCrosspostAreaNoPosting, form_.area_tag), 2);
        else
            notice(ui::lang(kLangPostingNotAllowed), 2);
        return false;
    }
    if (form_.attributes & msgbase::AA_NO_TAGLINES) form_.options.no_tagline = true;
    return true;
}

FormResult Composer::showForm() {
    form_.mode = mode_;
    form_.second_pass = second_pass_;
    form_.carbon_series = series_ == Series::Carbon;
    form_.crosspost_series = series_ == Series::Crosspost;
    form_.name_limit = std::min<int>(p_.info.name_limit, 35);
    form_.subject_limit = std::min<int>(p_.info.subject_limit, 71);
    form_.netmail_permissions = p_.info.netmail;
    form_.area_title = form_.area > 0 ? p_.areaTitle(form_.area) : form_.area_tag;
    return runHeaderForm(form_);
}

// Whether this message is written in UTF-8: a reply to (or forward of) a
// message read as UTF-8, or a new message in an area where one was read,
// while the preferences answer UTF-8 in UTF-8; a stored text being edited
// again when it is a UTF-8 one.
void Composer::decideUtf8() {
    const bool wanted = frame::utf8AnswersOn(frame::effectivePreferences());
    if (mode_ == COMPOSE_REPLY || mode_ == COMPOSE_FORWARD)
        utf8_ = wanted && p_.formatText() && p_.lines.utf8;
    else if (mode_ == COMPOSE_NEW)
        utf8_ = wanted && p_.areaHoldsUtf8(form_.area);
    else
        utf8_ = msgbase::replyTextIsUtf8(fileText(workPath()));
}

// Step 5. The work file is kept in code page 437 (in UTF-8 for a UTF-8
// message) with CR LF line ends between the steps; only the editor sees it
// in the host's encoding.
bool Composer::prepareWorkFile() {
    const std::string work = workPath();
    bool edit = true;
    std::string text;
    if (!second_pass_ && mode_ != COMPOSE_REEDIT) decideUtf8();
    if (mode_ == COMPOSE_REPLY && !second_pass_) {
        if (g_other_area) text += inWorkEncoding(expand(fieldText(frame::config().reply_other_area_text)));
        const frame::PreferenceRecord& prefs = frame::effectivePreferences();
        const bool header = prefs.entry_flags & frame::EN_QUOTE_HEADER;
        const bool only_not_to_you = prefs.entry_flags & frame::EN_HEADER_ONLY_NOT_TO_YOU;
        if (header && (!only_not_to_you || !req_.answered_is_personal))
            text += inWorkEncoding(expand(fieldText(prefs.quote_header)));
        text += quoteLines(quoteSource(), prefs.quote_style, form_.options.remove_leading_blanks, utf8_);
        text += "\r\n";
        if (!writeText(work, text)) fatalFile("Error creating file '%s'\n", work);
    } else if (mode_ == COMPOSE_FORWARD && !second_pass_) {
        const frame::ConfigRecord& cfg = frame::config();
        for (int i = 0; i < 9; ++i) text += inWorkEncoding(expand(fieldText(cfg.forward_text[i])));
        text += forwardedMessageText(p_, utf8_);
        text += inWorkEncoding(expand(fieldText(cfg.forward_text[9])));
        if (!writeText(work, text)) fatalFile("Could not create file '%s'\n", work);
        edit = askEditQuestion();
    } else if (mode_ == COMPOSE_REEDIT && !second_pass_) {
        p_.replyStored();
        platform::deleteFile(work);
        const std::string stored = msgbase::replyTextPath();
        if (stored.empty() || !platform::copyFile(stored, work)) fatalFile("Error opening file '%s'\n", stored);
        decideUtf8();
        // The kludge line is the composer's; the user edits the text.
        if (utf8_ && !writeText(work, withoutUtf8Kludge(fileText(work))))
            fatalFile("Error creating file '%s'\n", work);
        edit = askEditQuestion();
    } else if (second_pass_) {
        edit = askEditQuestion();
    } else {
        platform::deleteFile(work);
    }
    // The packet's text becomes screen text; the user's own text of a
    // second pass is in screen text already and is not converted again.
    // A UTF-8 message is in the host's encoding throughout and is never
    // translated.
    if (!second_pass_ && mode_ != COMPOSE_NEW && !utf8_) translateFile(work, inboundTable());
    if (form_.options.import_file) {
        std::string imported = userFileText(fileText(form_.options.import_name), utf8_);
        std::string body = fileText(work);
        endLastLine(body);
        if (!writeText(work, body + imported)) fatalFile("Error creating file '%s'\n", work);
        edit = askEditQuestion();
    }
    quote_noted_ = mode_ == COMPOSE_REPLY && !second_pass_;
    // Once per call: a second pass keeps the block the first one added.
    if ((form_.options.pgp & PgpBits::pgpAddKey) && !key_appended_) key_appended_ = pgpAppendPublicKey(work);
    return edit;
}

// What the reply quotes: the decrypted message when decrypting was asked
// for and gave a text, else the message as it is (and the option is off).
std::vector<std::string> Composer::quoteSource() {
    if (form_.options.pgp & PgpBits::pgpDecrypt) {
        // The decrypted copy is removed when `decrypted` ends, before the
        // work file is even written.
        if (std::unique_ptr<PgpFiles> decrypted = pgpDecryptForQuote(p_)) {
            std::vector<std::string> lines = decryptedLines(p_, decrypted->output());
            if (utf8_)
                for (std::string& line : lines) line = platform::cp437ToUtf8(line);
            if (!lines.empty()) return lines;
        }
        form_.options.pgp = static_cast<uint8_t>(form_.options.pgp & ~PgpBits::pgpDecrypt);
    }
    return answeredLines(p_, utf8_);
}

bool Composer::runEditor() {
    const std::string work = workPath();
    // The editor sees the host's encoding.
    if (readsAsFile(work)) writeText(work, workTextForEditor(fileText(work), utf8_));
    const FileStamp before = stampOf(work);
    const std::string directory = platform::currentDirectory();
    std::string command = editorCommand() + " " + WORK_FILE_NAME;
    const size_t space = command.find(' ');
    const std::string program = command.substr(0, space);
    const std::string arguments = command.substr(space + 1);
    int status;
    {
        ui::ScreenGuard guard;
        ui::clearScreen();
        ui::setCursorShape(static_cast<uint8_t>(ui::screen().char_height - 3),
                           static_cast<uint8_t>(ui::screen().char_height - 2));
        status = frame::runProgram(program, arguments);
        ui::hideCursor();
        platform::changeDirectory(directory);
    }
    if (status == -1) {
        platform::deleteFile(work);
        inform({"The editor \"" + program + "\" could not be started.", ui::lang(kLangMessageNotSaved)});
        return false;
    }
    if (status != 0) {
        platform::deleteFile(work);
        inform({"The editor ended with status " + std::to_string(status) + ".",
                ui::lang(kLangMessageNotSaved)});
        return false;
    }
    if (!readsAsFile(work)) {
        notice(ui::lang(kLangMessageNotSaved), 2);
        return false;
    }
    if (quote_noted_ && stampOf(work) == before) {
        platform::deleteFile(work);
        notice(ui::lang(kLangMessageNotSaved), 2);
        return false;
    }
    std::string text = cleanEditedText(workTextFromEditor(fileText(work), utf8_));
    if (onlyBlank(text)) {
        platform::deleteFile(work);
        inform({"The message is empty.", ui::lang(kLangMessageNotSaved)});
        return false;
    }
    if (!writeText(work, text)) fatalFile("Error creating file '%s'\n", work);
    return true;
}

// Step 8: 1 save, 2 edit again, 3 discard.
int Composer::postEditMenu() {
    if ((frame::effectivePreferences().entry_flags & frame::EN_AUTO_SAVE) || mode_ == COMPOSE_REEDIT) return 1;
    return runPostEditMenu(form_);
}

// Step 9: the finished text under its own name in the Reply work path.
bool Composer::completeText() {
    const std::string work = workPath();
    const frame::PreferenceRecord& prefs = frame::effectivePreferences();
    const bool tagline_after = frame::config().display_flags & frame::DF_TAGLINE_AFTER_SIG;
    const MacroExpander expander = [this](const std::string& line) { return expand(line); };
    auto addTagline = [&] {
        if (mode_ == COMPOSE_REEDIT || form_.options.no_tagline || fieldText(prefs.tagline_file).empty()) return;
        const size_t before = utf8_ ? fileText(work).size() : 0;
        addTaglineToWorkFile(work, expander);
        if (utf8_) {
            // The tagline comes in code page 437.
            const std::string text = fileText(work);
            if (text.size() > before && !writeText(work, text.substr(0, before) + inWorkEncoding(text.substr(before))))
                fatalFile("Error creating file '%s'\n", work);
        }
    };
    if (!tagline_after) addTagline();
    // Signing or encrypting that was asked for and did not happen stores
    // nothing: a message meant to go out encrypted never goes out plain.
    const bool pgp_done = (form_.options.pgp & PgpBits::pgpClearSign)  ? pgpClearSign(work)
                          : (form_.options.pgp & PgpBits::pgpEncrypt) ? pgpEncrypt(work, form_.to)
                                                                       : true;
    if (!pgp_done) {
        platform::deleteFile(work);
        notice(ui::lang(kLangMessageNotSaved), 2);
        return false;
    }
    if (mode_ != COMPOSE_REEDIT && form_.options.signature) {
        const std::string sig = fieldText(prefs.signature_file);
        if (!sig.empty()) {
            std::string text = fileText(work);
            endLastLine(text);
            for (const std::string& line : expandedSignatureLines(sig, expander))
                appendLine(text, inWorkEncoding(line));
            if (!writeText(work, text)) fatalFile("Error creating file '%s'\n", work);
        }
    }
    if (tagline_after) addTagline();
    std::string text = fileText(work);
    // A UTF-8 text is stored as written, marked by its kludge line.
    if (!utf8_) translateString(text, outboundTable());
    if (form_.options.rot13) text = rot13Text(text, p_.family() == msgbase::FAMILY_QWK);
    if (utf8_) text = utf8KludgeLine() + text;
    if (!writeText(work, text)) fatalFile("Error creating file '%s'\n", work);
    const std::string target = textPath();
    if (!platform::renameFile(work, target)) {
        if (!platform::copyFile(work, target)) fatalFile("Error creating file '%s'\n", target);
        platform::deleteFile(work);
    }
    if (form_.options.crosspost || form_.options.carbon_list || form_.options.carbon_copies)
        if (!platform::copyFile(target, carbonPath())) fatalFile("Error creating file '%s'\n", carbonPath());
    return true;
}

// Step 10: the reply's record.
bool Composer::storeHeader(bool series_copy) {
    msgbase::ReplyView& v = msgbase::replyView();
    const msgbase::ReplyView kept = v;
    v = msgbase::ReplyView{};
    std::string from = form_.from, to = form_.to, subject = form_.subject;
    if (utf8_) {
        // In UTF-8 like the text, cut at a character.
        setUtf8Field(v.from, from);
        setUtf8Field(v.addressee, to);
        setUtf8Field(v.subject, subject);
    } else {
        translateString(from, outboundTable());
        translateString(to, outboundTable());
        translateString(subject, outboundTable());
        setFieldText(v.from, from);
        setFieldText(v.addressee, to);
        setFieldText(v.subject, subject);
    }
    v.dest_zone = form_.address.zone;
    v.dest_net = form_.address.net;
    v.dest_node = form_.address.node;
    v.dest_point = form_.address.point;
    setFieldText(v.area_tag, form_.area_tag);
    const uint16_t a = form_.attributes;
    if (form_.netmailForm()) v.replyFlags |= msgbase::RV_NETMAIL;
    if ((a & msgbase::AA_NETMAIL) && (a & msgbase::AA_INTERNET)) v.replyFlags |= msgbase::RV_INTERNET;
    if (form_.is_private) v.replyFlags |= msgbase::RV_PRIVATE;
    if (form_.netmailForm()) v.netmailAttributes = form_.options.netmail_attributes;
    const bool rewrite = mode_ == COMPOSE_REEDIT && !series_copy;
    setFieldText(v.text_file, rewrite ? fieldText(kept.text_file) : text_name_);
    v.reply_to = rewrite ? kept.reply_to : req_.answered_number;
    const bool stored = rewrite ? p_.rewriteReply(static_cast<int>(req_.answered_number)) : p_.appendReply();
    g_other_area = false;
    if (!stored) {
        if (!rewrite) platform::deleteFile(textPath());
        inform({"The reply could not be stored in the reply file.", ui::lang(kLangMessageNotSaved)});
    }
    return stored;
}

bool Composer::storeSeriesCopy(const std::string& head) {
    const std::string carbon = carbonPath();
    if (!readsAsFile(carbon)) fatalFile("Error opening file '%s'\n", carbon);
    if (!writeText(textPath(), headedText(head, fileText(carbon)))) fatalFile("Error creating file '%s'\n", textPath());
    return storeHeader(true);
}

// Step 12.
void Composer::carbonSeries() {
    series_ = Series::Carbon;
    const FormState first = form_;
    series_replies_ = {p_.info.reply_count};
    for (;;) {
        if (!nextTextNumber()) break;
        form_ = first;
        form_.to = req_.to.value_or("");
        if (!settleArea()) break;
        FormResult r = showForm();
        if (r != FormResult::Accepted) break;
        if (!storeSeriesCopy("")) break;
        series_replies_.push_back(p_.info.reply_count);
    }
    if (first.options.carbon_list && series_replies_.size() > 1) {
        const std::string body = fileText(carbonPath());
        for (int self : series_replies_) {
            std::string head;
            bool first_listed = true;
            for (int other : series_replies_) {
                if (other == self || !p_.loadReply(other)) continue;
                const frame::ConfigRecord& cfg = frame::config();
                head += expand(fieldText(first_listed ? cfg.carbon_text1 : cfg.carbon_text2), true);
                first_listed = false;
            }
            if (!p_.loadReply(self)) continue;
            const std::string path = msgbase::replyTextPath();
            if (path.empty() || !writeText(path, headedText(head + "\r\n", body)))
                fatalFile("Error creating file '%s'\n", path);
        }
    }
    platform::deleteFile(carbonPath());
}

// Step 13.
void Composer::crosspostSeries() {
    std::vector<int> areas = g_seams.crosspost_areas ? g_seams.crosspost_areas() : std::vector<int>{};
    if (!areas.empty()) {
        series_ = Series::Crosspost;
        const FormState first = form_;
        const std::string first_title = first.area > 0 ? p_.areaTitle(first.area) : first.area_tag;
        // @AREA@ names the area of the first copy here.
        const std::string head = expand(fieldText(frame::config().crosspost_text), false, first_title) + "\r\n";
        for (int area : areas) {
            if (area == first.area) continue;
            if (!nextTextNumber()) break;
            form_ = first;
            form_.area_tag = p_.areaTag(area);
            if (!settleArea()) continue;
            if (showForm() != FormResult::Accepted) continue;
            if (!storeSeriesCopy(head)) break;
        }
    }
    platform::deleteFile(carbonPath());
}

int Composer::run() {
    const frame::PreferenceRecord& prefs = frame::effectivePreferences();
    form_.area_tag = req_.area_tag;
    form_.to = req_.to.value_or("");
    form_.subject = req_.subject.value_or("");
    form_.is_private = req_.is_private;
    form_.options.rot13 = req_.rot13;
    form_.options.remove_leading_blanks = prefs.entry_flags & frame::EN_REMOVE_SPACES;
    form_.options.no_tagline = prefs.tagline_usage == 0;
    if (mode_ == COMPOSE_REPLY) form_.address = defaultReplyAddress(p_, req_);
    if (mode_ == COMPOSE_REEDIT) {
        if (!p_.loadReply(static_cast<int>(req_.answered_number))) return COMPOSE_NOT_SAVED;
        const msgbase::ReplyView& v = msgbase::replyView();
        form_.from = fieldText(v.from);
        form_.to = fieldText(v.addressee);
        form_.subject = fieldText(v.subject);
        form_.is_private = v.replyFlags & msgbase::RV_PRIVATE;
        form_.address = {v.dest_zone, v.dest_net, v.dest_node, v.dest_point};
        form_.options.netmail_attributes = v.netmailAttributes;
        form_.area_tag = fieldText(v.area_tag);
        text_name_ = fieldText(v.text_file);
        if (!msgbase::usableReplyTextName(text_name_, msgbase::theOpenPacket().identifier())) return COMPOSE_NOT_SAVED;
    }
    ui::ScreenGuard guard;
    bool from_set = mode_ == COMPOSE_REEDIT;
    for (;;) {
        if (mode_ != COMPOSE_REEDIT && !second_pass_ && !nextTextNumber()) return COMPOSE_NO_NUMBER;
        if (!settleArea()) return COMPOSE_NOT_SAVED;
        // A Hippo netmail's subject names the address; once, before the
        // form is first shown.
        if (!second_pass_ && !subject_address_taken_ && p_.family() == msgbase::FAMILY_HIPPO && form_.netmailForm()) {
            subject_address_taken_ = true;
            takeSubjectAddress(form_.subject, form_.address);
        }
        if (!from_set) {
            const bool alias = (form_.attributes & msgbase::AA_ALIAS) && !p_.info.alias.empty();
            form_.from = alias ? p_.info.alias : p_.info.user_name;
            from_set = true;
        }
        const FormResult r = showForm();
        if (r == FormResult::Cancelled) return COMPOSE_NOT_SAVED;
        if (r == FormResult::AreaChanged) {
            if (g_seams.select_area) g_seams.select_area(form_.area);
            g_other_area = form_.area != req_.reading_area;
            form_.area_tag = p_.areaTag(form_.area);
            continue;
        }
        const bool edit = prepareWorkFile();
        if (edit && !runEditor()) return COMPOSE_NOT_SAVED;
        if (!edit && !readsAsFile(workPath())) {
            notice(ui::lang(kLangMessageNotSaved), 2);
            return COMPOSE_NOT_SAVED;
        }
        const int choice = postEditMenu();
        if (choice == 2) {
            second_pass_ = true;
            continue;
        }
        if (choice == 3) {
            platform::deleteFile(workPath());
            return COMPOSE_DONE;
        }
        break;
    }
    if (!completeText() || !storeHeader(false)) return COMPOSE_NOT_SAVED;
    if (form_.options.carbon_list || form_.options.carbon_copies)
        carbonSeries();
    else if (form_.options.crosspost)
        crosspostSeries();
    return COMPOSE_DONE;
}

}  // namespace

bool& otherAreaMark() { return g_other_area; }

ComposerSeams& composerSeams() { return g_seams; }
void resetComposerSeams() { g_seams = ComposerSeams{}; }

ui::HookSlots ComposerSeams::slots() const {
    return {{"pick_area", bool(pick_area)},
            {"crosspost_areas", bool(crosspost_areas)},
            {"select_area", bool(select_area)}};
}

int composeMessage(const ComposeRequest& request) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return COMPOSE_NOT_SAVED;
    Composer composer(*p, request);
    return composer.run();
}

int freeTextNumber(const std::string& reply_dir) {
    for (int n = 1; n < TEXT_NUMBER_LIMIT; ++n)
        if (!platform::pathExists(reply_dir + textFileName(n))) return n;
    return 0;
}

std::string textFileName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "%05i.MSG", number);
    return name;
}

std::string editorCommand() {
    std::string command = trimmed(fieldText(frame::effectivePreferences().editor_command));
    if (command.empty()) command = trimmed(fieldText(frame::config().editor_cmd));
    for (const char* name : {"VISUAL", "EDITOR"}) {
        if (!command.empty()) break;
        if (const char* value = std::getenv(name)) command = trimmed(value);
    }
    return command.empty() ? "vi" : command;
}

std::string workTextForEditor(const std::string& cp437_text, bool utf8) {
    std::string unix_text;
    unix_text.reserve(cp437_text.size());
    for (size_t i = 0; i < cp437_text.size(); ++i) {
        const char c = cp437_text[i];
        if (c == kCr) {
            unix_text += '\n';
            if (i + 1 < cp437_text.size() && cp437_text[i + 1] == '\n') ++i;
        } else {
            unix_text += c;
        }
    }
    return utf8 ? unix_text : platform::cp437ToUtf8(unix_text);
}

std::string workTextFromEditor(const std::string& host_text, bool utf8) {
    // A UTF-8 message stays UTF-8; what the editor wrote that is not UTF-8
    // is taken as code page 437.
    const std::string text = utf8 ? platform::asUtf8(host_text) : platform::utf8ToCp437(host_text);
    std::string dos;
    dos.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == kCr) {
            dos += "\r\n";
            if (c == kCr && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            dos += c;
        }
    }
    return dos;
}

std::string cleanEditedText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool line_start = true;
    for (char c : text) {
        if (c == 0x1A) {
            if (line_start) break;
            out += ' ';
            line_start = false;
            continue;
        }
        if (c == 0x01 && line_start) c = '@';
        out += c;
        if (c == kCr)
            line_start = true;
        else if (c != '\n')
            line_start = false;
    }
    return out;
}

std::string rot13Text(const std::string& text, bool keep_to_line) {
    size_t start = 0;
    if (keep_to_line && text.size() >= 3 && std::toupper(static_cast<unsigned char>(text[0])) == 'T' &&
        std::toupper(static_cast<unsigned char>(text[1])) == 'O' && text[2] == ':') {
        start = text.find(kCr);
        if (start == std::string::npos) start = text.size();
    }
    std::string out = text;
    for (size_t i = start; i < out.size(); ++i) {
        char& c = out[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>('A' + (c - 'A' + 13) % 26);
    }
    return out;
}

std::string originLineAddress(const std::string& origin_line) {
    const size_t paren = origin_line.rfind('(');
    if (paren == std::string::npos) return "";
    std::string inside = origin_line.substr(paren + 1);
    if (const size_t close = inside.find(')'); close != std::string::npos) inside.resize(close);
    const size_t space = inside.rfind(' ');
    if (space != std::string::npos) inside = inside.substr(space + 1);
    const size_t at = inside.find('@');
    if (at != std::string::npos) inside.resize(at);
    return inside;
}

bool takeSubjectAddress(std::string& subject, FidoAddress& address) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (subject.size() <= 5 || !digit(subject[0]) || !(subject[1] == ':' || digit(subject[1]))) return false;
    const size_t space = subject.find(' ');
    address = parseAddress(std::string_view(subject).substr(0, space));
    subject = space == std::string::npos ? std::string() : subject.substr(space + 1);
    return true;
}

std::string fidoAddressText(const FidoAddress& a) {
    char text[32];
    std::snprintf(text, sizeof text, "%i:%i/%i.%i", a.zone, a.net, a.node, a.point);
    return text;
}

}  // namespace quillon::compose

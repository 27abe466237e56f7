/*
 * Runs PGP or GnuPG on temporary files for the reader and the composer. An action makes a PgpFiles
 * pair, has pgpCommand build the argument words, and passes them to runPgp, or to runForOutput
 * when a result file is expected. The pair must outlive the run and the reading of the output,
 * since its destructor deletes both files. A work file is written back only after the output has
 * been read and found not empty. The configuration and the open packet are read afresh when an
 * action needs them, and pgpOptionsMenu only edits a bit set without running anything.
 */
#include "compose/pgp_actions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "frame/programs.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "platform/program_runner.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {

namespace {

using frame::PgpDialect;

constexpr uint8_t kCheckMark = 0xFB;
// Serves as both the visible width and the longest text of the identity field; a longer start text
// is cut to it.
constexpr int kIdentityLength = 50;
// Names tried before a temporary pair is given up.
constexpr int kNameAttempts = 1000;

bool startsWithMinus(const std::string& s) { return !s.empty() && s.front() == '-'; }

// Builds the PGP 2.x words. The output name is used for decrypting alone; the other actions rely
// on the program deriving it from the input name, so the two names must share a stem. For
// ExtractKey the input name is not read as text but names the key file.
std::vector<std::string> pgp2Words(PgpAction action, const std::string& input, const std::string& output,
                                   const std::string& user_id, const std::string& recipient) {
    std::vector<std::string> words;
    // Must run after words has been assigned, because the assignment replaces the whole list. With
    // an empty user_id it adds nothing and the program picks its default key.
    auto signer = [&] {
        if (!user_id.empty()) words.insert(words.end(), {"-u", user_id});
    };
    switch (action) {
        case PgpAction::AddKeys: words = {"-ka", input}; break;
        case PgpAction::ExtractKey: words = {"-kxa", user_id, input}; break;
        case PgpAction::ClearSign:
            words = {"-sta", input};
            signer();
            break;
        case PgpAction::EncryptSign:
            words = {"-sea", input, recipient};
            signer();
            break;
        case PgpAction::Decrypt: words = {input, "-o", output}; break;
    }
    return words;
}

// Builds the GnuPG words. Options have to stand before the command and its "--", because words
// after that mark are taken as plain arguments; this is why signer() is called between the two
// parts. The output is named explicitly, unlike in pgp2Words.
std::vector<std::string> gnupgWords(PgpAction action, const std::string& input, const std::string& output,
                                    const std::string& user_id, const std::string& recipient) {
    std::vector<std::string> words;
    auto signer = [&] {
        if (!user_id.empty()) words.push_back("--local-user=" + user_id);
    };
    switch (action) {
        case PgpAction::AddKeys: words = {"--import", "--", input}; break;
        case PgpAction::ExtractKey: words = {"--armor", "--output", output, "--export", "--", user_id}; break;
        case PgpAction::ClearSign:
            words = {"--armor", "--output", output};
            signer();
            words.insert(words.end(), {"--clearsign", "--", input});
            break;
        case PgpAction::EncryptSign:
            words = {"--armor", "--output", output};
            signer();
            words.insert(words.end(), {"--recipient=" + recipient, "--sign", "--encrypt", "--", input});
            break;
        case PgpAction::Decrypt: words = {"--output", output, "--decrypt", "--", input}; break;
    }
    return words;
}

PgpDialect dialect() { return frame::effectivePgpDialect(frame::config()); }

// An empty setting means the current directory. The result may be relative; PgpFiles::make turns
// it into an absolute path.
std::string replyDirectory() {
    const std::string& dir = msgbase::theOpenPacket().settings().reply_work_dir;
    return dir.empty() ? "." : dir;
}

// Where the program runs: the PGP directory when it is one, else ours.
std::string pgpDirectory() {
    // Trailing slashes are dropped before the directory test, but a lone "/" is kept so that the
    // root does not become an empty path.
    std::string dir = platform::normalizePath(fieldText(frame::config().pgp_path));
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return !dir.empty() && platform::isDirectory(dir) ? dir : std::string();
}

void errorBox(std::vector<std::string> lines) {
    ui::MessageBox box;
    box.title = "Error!";
    box.lines = std::move(lines);
    box.stress_line = 0;
    ui::informBox(box);
}

// Runs the program under its banner; true when it ran and ended well.
// Otherwise a box has said why.
bool runPgp(const PgpCommand& command) {
    const std::string program = frame::effectivePgpProgram(frame::config());
    platform::RunOptions options;
    options.directory = pgpDirectory();
    // Declared outside the block so that it outlives the screen guard: the guard ends before a
    // message box is drawn, and the boxes do not appear over the program's output.
    int status;
    {
        ui::ScreenGuard guard;
        ui::clearScreen();
        const std::string& banner = ui::lang(kLangPgpBanner);
        // Three columns are left on either side of the banner. With 80 columns and a banner of 20
        // characters, width is 26, x1 is 28 and the right edge is 53. A banner wider than the
        // screen starts at column 1.
        const int width = static_cast<int>(banner.size()) + 6;
        const int x1 = std::max(1, (ui::screen().screen_width() - width) / 2 + 1);
        ui::drawWindow(x1, 1, x1 + width - 1, 3, ui::colour(kSlotMainWindow), ui::colour(kSlotMainTitle));
        ui::putCentred(2, banner, ui::colour(kSlotMainHotKey));
        // The program writes to the same screen, so the cursor is put below the banner window,
        // which takes rows 1 to 3.
        ui::gotoXY(1, 5);
        status = frame::runProgramArgs(program, command.words, options);
    }
    // -1 stands for a program that did not start. Other values but 0 are its own exit status and
    // are reported as such below.
    if (status == -1) {
        ui::MessageBox box;
        box.title = "Error!";
        box.lines = {"Error running PGP.EXE!", "The program \"" + program + "\" could not be started."};
        box.stress_line = 0;
        ui::noticeBox(box, 2);
        return false;
    }
    if (status != 0) {
        errorBox({"PGP (" + program + ") ended with status " + std::to_string(status) + ".",
                  "Nothing was changed."});
        return false;
    }
    return true;
}

// The program's output file, when it ran well and wrote something.
std::optional<std::string> runForOutput(const PgpCommand& command) {
    // Not for AddKeys, whose command has an empty output name. PgpFiles::make checked that the
    // output name was free, so what is read here was written during this action.
    if (!runPgp(command)) return std::nullopt;
    std::optional<std::string> out = platform::readWholeFile(command.output);
    // A missing file and an empty one count alike as failure, even after exit status 0; otherwise
    // a work file could be replaced by nothing.
    if (!out || out->empty()) {
        errorBox({"PGP wrote no output.", "Nothing was changed."});
        return std::nullopt;
    }
    return out;
}

// Returns false so that a caller can report and fail in one statement.
bool cannotMakeFiles() {
    errorBox({"No temporary file could be made in the Reply work path.", "Nothing was changed."});
    return false;
}

// A command the dialect cannot run safely for these identities.
bool refusedIdentity(const std::string& identity) {
    // The identity is cut to 50 characters so that a long configured user id does not stretch the
    // box.
    errorBox({"PGP is not run for the identity \"" + identity.substr(0, 50) + "\":",
              "it would be taken as an option."});
    return false;
}

// The identity box of the key and encrypt actions: the edited text, or
// none (Escape or an empty field, after the cancel notice).
std::optional<std::string> askIdentity(int title_lang, const std::string& start, int body_slot, int title_slot) {
    ui::ScreenGuard guard;
    const int half = ui::screen().screen_width() / 2;
    // On 80 columns half is 40, so the box spans columns 13 to 66 and the 50-character field
    // columns 15 to 64.
    const int x1 = half - 27;
    ui::drawWindow(x1, 13, half + 26, 17, ui::colour(body_slot), ui::colour(title_slot), ui::lang(title_lang));
    std::string text = start.substr(0, kIdentityLength);
    const int code = ui::editField(x1 + 2, 15, kIdentityLength, kIdentityLength, text, ui::EF_NO_MARKS,
                                   ui::colour(kSlotMainHotKey), ui::colour(kSlotMainText),
                                   ui::colour(kSlotFieldScrollMark));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Trailing blanks are already gone, so a field of blanks only counts as cancelled too. Callers
    // can therefore rely on an identity that is not empty.
    if (code == ui::EDIT_ESCAPE || text.empty()) {
        // The identity box is taken off the screen first, so the notice is not drawn on top of it.
        guard.restore();
        ui::MessageBox box;
        box.lines = {ui::lang(kLangPgpCancelled)};
        ui::noticeBox(box, 2);
        return std::nullopt;
    }
    return text;
}

std::string fileText(const std::string& path) { return platform::readWholeFile(path).value_or(std::string()); }

// Runs a signing action on the work file and puts the output in its place.
bool signWorkFile(const std::string& work_file, PgpAction action, const std::string& recipient) {
    // The signing identity comes from the configuration and is not asked for; only the recipient
    // is the caller's.
    const std::string user_id = fieldText(frame::config().pgp_user_id);
    // A local object, so each return below removes the plain copy of the text and the program's
    // output.
    PgpFiles files;
    if (!files.make(replyDirectory(), fileText(work_file))) return cannotMakeFiles();
    const auto command = pgpCommand(dialect(), action, files.input(), files.output(), user_id, recipient);
    // The commands built here are refused only for a leading "-", which may be in either identity;
    // the box names the recipient if it has one, else the user id.
    if (!command) return refusedIdentity(startsWithMinus(recipient) ? recipient : user_id);
    const std::optional<std::string> out = runForOutput(*command);
    if (!out) return false;
    // Reached only with output in hand, so a failed run leaves the work file as it was. The
    // program may write bare LF, while the work file needs CR LF.
    if (!platform::writeWholeFile(work_file, withCrLf(*out))) {
        errorBox({"The work file could not be written.", "Nothing was changed."});
        return false;
    }
    return true;
}

}  // namespace

// Turns an action into words without touching files or the screen. An empty result means that the
// program must not be run; callers have to test for it before using the words.
std::optional<PgpCommand> pgpCommand(PgpDialect dialect, PgpAction action, const std::string& input,
                                     const std::string& output, const std::string& user_id,
                                     const std::string& recipient) {
    // Exporting without a user id, or encrypting without a recipient, would leave the program an
    // empty argument where it expects a name.
    if (action == PgpAction::ExtractKey && user_id.empty()) return std::nullopt;
    if (action == PgpAction::EncryptSign && recipient.empty()) return std::nullopt;
    PgpCommand command;
    command.output = action == PgpAction::AddKeys ? std::string() : output;
    if (dialect == PgpDialect::Pgp2) {
        // Both identities are tested whatever the action, even one that does not use them. Callers
        // that need none pass an empty string, which passes.
        if (startsWithMinus(user_id) || startsWithMinus(recipient)) return std::nullopt;
        command.words = pgp2Words(action, input, output, user_id, recipient);
    } else {
        command.words = gnupgWords(action, input, output, user_id, recipient);
    }
    return command;
}

namespace {

// "qp" and six hexadecimal digits, ".tmp" or ".asc" (any case).
bool isPgpFileName(const std::string& name) {
    // Twelve characters are "qp", six digits and a four-character extension. The length is tested
    // first, so the indexes below stay inside the name. "qp3e8bb9.tmp" is accepted; "qpreport.tmp"
    // is not, since "r" is no hexadecimal digit.
    if (name.size() != 12 || std::tolower(static_cast<unsigned char>(name[0])) != 'q' ||
        std::tolower(static_cast<unsigned char>(name[1])) != 'p')
        return false;
    for (size_t i = 2; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    const std::string ext = platform::upperAscii(name.substr(8));
    return ext == ".TMP" || ext == ".ASC";
}

}  // namespace

// The wildcard is wider than the names make() produces: "QPREPORT.TXT" matches it, and
// isPgpFileName then keeps that file from being deleted. A pair still in use has the same kind of
// name, so this must not run while an action needs its files.
void removePgpLeftovers(const std::string& directory) {
    for (const platform::DirEntry& e : platform::findFiles(directory, "QP??????.*"))
        if (isPgpFileName(e.name)) platform::deleteFile(platform::joinPath(directory, e.name));
}

// Tries names until both are free, then creates the input with its bytes. The output is only
// named, for the program to create. On failure both names are left empty.
bool PgpFiles::make(const std::string& directory, const std::string& input_bytes) {
    // An object used a second time gives up its former pair first; otherwise those files would
    // lose their owner and stay on disk.
    remove();
    std::error_code ec;
    // The program runs in the PGP directory, where a relative path would point to another place.
    const std::string dir = std::filesystem::absolute(platform::normalizePath(directory), ec).string();
    if (ec) return false;
    // Shared by all pairs of this process, so a later attempt or action goes on to a new number.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // An 8.3 name, so that the decrypted copy can stand as a reply text.
        char name[16];
        // Process id and counter are mixed and cut to 24 bits, which gives six hexadecimal digits.
        // Process 1000 on its first attempt gets 1000 * 4099 + 1 = 4099001, hence "qp3e8bb9". The
        // cut lets two processes meet on one name, which the loop resolves.
        std::snprintf(name, sizeof name, "qp%06x",
                      (static_cast<unsigned>(platform::processId()) * 4099u + ++counter) & 0xFFFFFFu);
        const std::string stem = platform::joinPath(dir, name);
        const std::string in = stem + ".tmp", out = stem + ".asc";
        // An existing output file is someone else's: it could be mistaken for the program's
        // result, and remove() would delete it.
        if (platform::pathExists(out)) continue;
        platform::DosFile f;
        // Creating the file and claiming the name are one step here, so two copies of the reader
        // cannot both take it. A failure with the name present means that it is taken, and the
        // next one is tried.
        if (!f.open(in, platform::OpenMode::CreateNew)) {
            if (platform::pathExists(in)) continue;
            return false;  // the directory refuses new files
        }
        // Stored only once the input file is ours; remove() deletes whatever these names hold.
        input_ = in;
        output_ = out;
        // The file is closed before it is deleted, since some systems refuse to delete an open
        // file.
        if (!f.write(input_bytes)) {
            f.close();
            remove();
            return false;
        }
        return true;
    }
    return false;
}

// Deletes the output name even if the program never wrote it. Clearing the names makes a second
// call, such as the destructor's after a failed make(), do nothing.
void PgpFiles::remove() {
    for (std::string* path : {&input_, &output_}) {
        if (!path->empty()) platform::deleteFile(*path);
        path->clear();
    }
}

// Turns CR LF and lone CR into LF and gives the last line an end if it has none: "a\r\nb\rc"
// becomes "a\nb\nc\n". An empty message stays empty.
std::string currentMessageText(msgbase::MailPacket& packet) {
    std::string raw(packet.textLength(), '\0');
    // Shortened to the count actually read, so a short read leaves no zero bytes at the end of the
    // text.
    raw.resize(packet.readTextFile(packet.textOffset(), raw.data(), raw.size()));
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
            text += raw[i];
        }
    }
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

// Accepts LF, CR and CR LF, even mixed, and writes one CR LF for each: "a\nb\r\nc" becomes
// "a\r\nb\r\nc". Text already in that form comes out the same. No line end is added to a last line
// without one.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Does nothing without an open packet. The message goes out whole, and finding the keys in it is
// left to the program.
void pgpAddKeysFromMessage() {
    msgbase::MailPacket* packet = msgbase::openedPacket();
    if (!packet) return;
    PgpFiles files;
    if (!files.make(replyDirectory(), currentMessageText(*packet))) {
        cannotMakeFiles();
        return;
    }
    // No identity is involved, so the user id is empty. There is no output file to check, hence
    // runPgp and not runForOutput; the exit status alone decides.
    const auto command = pgpCommand(dialect(), PgpAction::AddKeys, files.input(), files.output(), "");
    if (command) runPgp(*command);
}

bool pgpAppendPublicKey(const std::string& work_file) {
    // Asked before the pair is made, so cancelling leaves no trace on disk.
    const std::optional<std::string> identity =
        askIdentity(kLangPgpAppendKeyTitle, fieldText(frame::config().pgp_user_id), kSlotMainWindow, kSlotMainTitle);
    if (!identity) return false;
    PgpFiles files;
    // The empty input file holds no text for the program; it reserves the stem that both names are
    // built from.
    if (!files.make(replyDirectory(), "")) return cannotMakeFiles();
    const auto command = pgpCommand(dialect(), PgpAction::ExtractKey, files.input(), files.output(), *identity);
    if (!command) return refusedIdentity(*identity);
    const std::optional<std::string> key = runForOutput(*command);
    if (!key) return false;
    std::string text = fileText(work_file);
    // An unfinished last line is closed first, then a blank line sets off the key: "Bye" becomes
    // "Bye", an empty line and the key block.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text += "\r\n" + withCrLf(*key);
    if (!platform::writeWholeFile(work_file, text)) {
        errorBox({"The work file could not be written.", "The key block was not added."});
        return false;
    }
    return true;
}

bool pgpClearSign(const std::string& work_file) { return signWorkFile(work_file, PgpAction::ClearSign, ""); }

// The addressee is only the text the box starts with; what the user leaves in the field is the
// recipient.
bool pgpEncrypt(const std::string& work_file, const std::string& addressee) {
    const std::optional<std::string> recipient =
        askIdentity(kLangPgpEncryptTitle, addressee, kSlotQuestionBody, kSlotQuestionTitle);
    if (!recipient) return false;
    return signWorkFile(work_file, PgpAction::EncryptSign, *recipient);
}

// The pair is held by pointer so that the decrypted file outlives this call and belongs to the
// caller. On the failing paths the pointer goes out of scope here and removes both files.
std::unique_ptr<PgpFiles> pgpDecryptForQuote(msgbase::MailPacket& packet) {
    auto files = std::make_unique<PgpFiles>();
    if (!files->make(replyDirectory(), currentMessageText(packet))) {
        cannotMakeFiles();
        return nullptr;
    }
    const auto command = pgpCommand(dialect(), PgpAction::Decrypt, files->input(), files->output(), "");
    // The output is read just to make sure that there is some; the caller reads the file itself
    // through output().
    if (!command || !runForOutput(*command)) return nullptr;
    return files;
}

uint8_t pgpOptionsMenu(uint8_t bits, bool first_pass_reply, uint16_t area_attributes) {
    // Same order as the four label strings from kLangPgpAppendKey on and as offered[]; one index i
    // serves all of them, so a new item needs its place in each.
    const uint8_t item_bits[4] = {PgpBits::pgpAddKey, PgpBits::pgpClearSign, PgpBits::pgpEncrypt,
                                  PgpBits::pgpDecrypt};
    // A networked area that is neither netmail nor Internet counts as echo, where encryption is
    // not offered.
    const bool echo = (area_attributes & msgbase::AA_NETWORKED) &&
                      !(area_attributes & (msgbase::AA_NETMAIL | msgbase::AA_INTERNET));
    const bool offered[4] = {true, true, !echo, first_pass_reply};
    // The two options exclude each other. If both arrive set, encryption wins, because that action
    // signs as well.
    if ((bits & PgpBits::pgpClearSign) && (bits & PgpBits::pgpEncrypt))
        bits = static_cast<uint8_t>(bits & ~PgpBits::pgpClearSign);

    ui::ScreenGuard guard;
    // Drawing the labels changes the shared menu colours, so they are saved here and put back
    // before each wait for a key.
    const ui::MenuState kept_menu = ui::menuState();
    const int width = ui::longestString(kLangPgpMenuTitle, kLangPgpDecrypt);
    const int x1 = 10, y1 = 10, x2 = 14 + width, y2 = 15;
    // The hot key is the letter after "~" in the label. An item that is not offered, or has no
    // such letter, keeps 0 and cannot be toggled.
    char keys[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::string& label = ui::lang(kLangPgpAppendKey + i);
        const size_t at = label.find('~');
        if (offered[i] && at != std::string::npos && at + 1 < label.size())
            keys[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[at + 1])));
    }
    // Switching one of sign and encrypt on switches the other off: 0x02 with encrypt toggled is
    // 0x06 for a moment, then 0x04. Switching off leaves the other bits alone.
    auto toggle = [&](int i) {
        bits ^= item_bits[i];
        if (bits & item_bits[i]) {
            if (item_bits[i] == PgpBits::pgpClearSign) bits = static_cast<uint8_t>(bits & ~PgpBits::pgpEncrypt);
            if (item_bits[i] == PgpBits::pgpEncrypt) bits = static_cast<uint8_t>(bits & ~PgpBits::pgpClearSign);
        }
    };
    for (;;) {
        ui::drawWindow(x1, y1, x2, y2, ui::colour(kSlotMainWindow), ui::colour(kSlotMainTitle),
                       ui::lang(kLangPgpMenuTitle));
        ui::MenuState& m = ui::menuState();
        for (int i = 0; i < 4; ++i) {
            // The mark follows the bit alone, so a dimmed item whose bit was set on entry shows as
            // checked.
            ui::putChar(x1 + 1, y1 + 1 + i, (bits & item_bits[i]) ? kCheckMark : ' ', ui::colour(kSlotMainHotKey));
            m.menu_text_colour = ui::colour(offered[i] ? kSlotMainText : kSlotPgpOptionOff);
            m.menu_hotkey_colour = ui::colour(offered[i] ? kSlotMainHotKey : kSlotPgpOptionOff);
            int hot_column = 0;
            ui::drawLabel(x1 + 3, y1 + 1 + i, ui::lang(kLangPgpAppendKey + i), hot_column);
        }
        m = kept_menu;
        const ui::KeyPress key = ui::readKeyPress();
        char letter = 0;
        // Alt with a letter works like the letter itself. Enter and Escape are looked for only
        // among ordinary keys.
        if (key.extended()) {
            letter = ui::altLetter(key.scan);
        } else {
            if (key.ch == '\r' || key.ch == 27) break;
            letter = static_cast<char>(std::toupper(key.ch & 0xFF));
        }
        // The test for 0 matters: an unknown key gives letter 0, which would otherwise match the
        // items whose hot key is 0.
        for (int i = 0; i < 4; ++i)
            if (letter != 0 && letter == keys[i]) toggle(i);
    }
    ui::menuState() = kept_menu;
    return bits;
}

}  // namespace quillon::compose

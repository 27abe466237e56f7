// PGP actions: the command lines of both dialects as a table, then the
// real gpg on a key ring the test makes (clear-signing, encrypting for a
// second key and decrypting for the quote, adding a key found in a
// message, appending the public key block), failures that must change
// nothing, hostile identities, the options menu, and whole composer calls.

#include "compose/pgp_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compose/composer.h"
#include "compose/header_form.h"
#include "frame/config_record.h"
#include "frame/language_file.h"
#include "msgbase/open_packet.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "support/compose_bench.h"
#include "support/gpg_home.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"
#include "ui/colour_slots.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {
namespace {

namespace fs = std::filesystem;
using frame::PgpDialect;
using testing::ComposeBench;
using testing::kScanF10;

constexpr uint16_t kLocalFlags = msgbase::AF_SCANNED | msgbase::AF_POST;
constexpr uint16_t kEchoFlags = msgbase::AF_SCANNED | msgbase::AF_NETWORKED | msgbase::AF_POST;
constexpr uint8_t kAltG = 0x22;  // the form's PGP option
constexpr uint8_t kAltE = 0x12;
// $1 is the work file. Appending, not overwriting, keeps the quote or key block put there before
// the editor starts. printf ends the line with a bare LF, which is stored as CR LF.
constexpr const char* kAppendAnswer = "printf 'My answer\\n' >> \"$1\"";

// --- command lines ----------------------------------------------------------

TEST(PgpCommand, TheWordsOfEachActionInBothDialects) {
    struct Case {
        PgpDialect dialect;
        PgpAction action;
        std::vector<std::string> words;
        std::string output;
    };
    // The call just puts words together, so these paths need not exist. Identity and recipient are
    // passed for every row; rows whose action needs neither must leave them out.
    const std::string in = "/r/qp000001.tmp", out = "/r/qp000001.asc";
    // Adding keys has no output file, as the result goes into the key ring. PGP 2 signing,
    // encrypting and key extraction name no output among their words either, yet the command still
    // reports where the result will be; GnuPG gets that name through --output.
    const Case cases[] = {
        {PgpDialect::Pgp2, PgpAction::AddKeys, {"-ka", in}, ""},
        {PgpDialect::Pgp2, PgpAction::ExtractKey, {"-kxa", "Me Myself", in}, out},
        {PgpDialect::Pgp2, PgpAction::ClearSign, {"-sta", in, "-u", "Me Myself"}, out},
        {PgpDialect::Pgp2, PgpAction::EncryptSign, {"-sea", in, "Ann Smith", "-u", "Me Myself"}, out},
        {PgpDialect::Pgp2, PgpAction::Decrypt, {in, "-o", out}, out},
        {PgpDialect::GnuPG, PgpAction::AddKeys, {"--import", "--", in}, ""},
        {PgpDialect::GnuPG, PgpAction::ExtractKey, {"--armor", "--output", out, "--export", "--", "Me Myself"}, out},
        {PgpDialect::GnuPG,
         PgpAction::ClearSign,
         {"--armor", "--output", out, "--local-user=Me Myself", "--clearsign", "--", in},
         out},
        {PgpDialect::GnuPG,
         PgpAction::EncryptSign,
         {"--armor", "--output", out, "--local-user=Me Myself", "--recipient=Ann Smith", "--sign", "--encrypt", "--",
          in},
         out},
        {PgpDialect::GnuPG, PgpAction::Decrypt, {"--output", out, "--decrypt", "--", in}, out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front() + " " + c.words.back());
        const auto command = pgpCommand(c.dialect, c.action, in, out, "Me Myself", "Ann Smith");
        ASSERT_TRUE(command);
        EXPECT_EQ(command->words, c.words);
        EXPECT_EQ(command->output, c.output);
    }
}

// For signing, an empty identity drops the option along with its value, and the program picks its
// default key. Extracting has no such fallback: gpg --export without a name writes out the whole
// key ring, so no command is built.
TEST(PgpCommand, AnEmptyUserIdLeavesTheDefaultKeyAndAnEmptyRecipientIsNoCommand) {
    EXPECT_EQ(pgpCommand(PgpDialect::GnuPG, PgpAction::ClearSign, "i", "o", "")->words,
              (std::vector<std::string>{"--armor", "--output", "o", "--clearsign", "--", "i"}));
    EXPECT_EQ(pgpCommand(PgpDialect::Pgp2, PgpAction::ClearSign, "i", "o", "")->words,
              (std::vector<std::string>{"-sta", "i"}));
    EXPECT_FALSE(pgpCommand(PgpDialect::GnuPG, PgpAction::EncryptSign, "i", "o", "me", ""));
    EXPECT_FALSE(pgpCommand(PgpDialect::GnuPG, PgpAction::ExtractKey, "i", "o", ""));
}

TEST(PgpCommand, AnIdentityThatLooksLikeAnOptionStaysData) {
    for (const std::string hostile : {"--homedir x", "-o file", "-"}) {
        SCOPED_TRACE(hostile);
        // GnuPG: one word, inside the option that takes it or after "--".
        auto c = pgpCommand(PgpDialect::GnuPG, PgpAction::EncryptSign, "i", "o", hostile, hostile);
        ASSERT_TRUE(c);
        // Joined with "=", the value cannot be taken for a word of its own, whatever it begins
        // with. Positions 3 and 4 follow from "--armor", "--output" and the output name coming
        // first.
        EXPECT_EQ(c->words[3], "--local-user=" + hostile);
        EXPECT_EQ(c->words[4], "--recipient=" + hostile);
        c = pgpCommand(PgpDialect::GnuPG, PgpAction::ExtractKey, "i", "o", hostile);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->words[c->words.size() - 2], "--");
        EXPECT_EQ(c->words.back(), hostile);
        // PGP 2.x has no end-of-options mark: no command at all.
        EXPECT_FALSE(pgpCommand(PgpDialect::Pgp2, PgpAction::EncryptSign, "i", "o", "me", hostile));
        EXPECT_FALSE(pgpCommand(PgpDialect::Pgp2, PgpAction::ClearSign, "i", "o", hostile));
        EXPECT_FALSE(pgpCommand(PgpDialect::Pgp2, PgpAction::ExtractKey, "i", "o", hostile));
    }
}

// make() writes the input file and merely chooses a name for the output, which the program is to
// create. The destructor removes both, whoever wrote them, so the checks after the inner block
// depend on that block ending.
TEST(PgpFiles, APairOfNewNamesRemovedAtTheEnd) {
    testing::TempDir dir;
    std::string in, out;
    {
        PgpFiles a, b;
        ASSERT_TRUE(a.make(dir.path().string(), "secret"));
        ASSERT_TRUE(b.make(dir.path().string(), ""));
        in = a.input();
        out = a.output();
        EXPECT_NE(a.input(), b.input());
        EXPECT_EQ(testing::readFile(in), "secret");
        // gpg asks before it overwrites a file, so the output name must still be free.
        EXPECT_FALSE(fs::exists(out));
        // The names fit the reply store's 8.3 text-file field.
        EXPECT_LE(fs::path(out).filename().string().size(), 12u);
        // The mask must come out empty: group and others get no right at all, because the input
        // may hold text that is about to be encrypted.
        EXPECT_EQ(fs::status(in).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        testing::writeFile(out, "program output");
    }
    EXPECT_FALSE(fs::exists(in));
    EXPECT_FALSE(fs::exists(out));
    PgpFiles nowhere;
    EXPECT_FALSE(nowhere.make((dir / "missing").string(), "x"));
}

TEST(PgpText, LineEnds) {
    EXPECT_EQ(withCrLf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(withCrLf(""), "");
}

// --- the real gpg ---------------------------------------------------------------

// A composing bench with a key ring of two keys (Alice, the user, and Bob)
// and the gnupg dialect.
class Pgp : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp at once with gpg still null. The test body is not run then, but
        // TearDown is, so TearDown touches the configuration alone.
        if (!testing::gpgAvailable()) GTEST_SKIP() << "gpg is not installed";
        gpg = std::make_unique<testing::GpgHome>();
        ASSERT_TRUE(gpg->makeKey("Alice Example", "alice@example.org"));
        // The ring holds both secret keys. That lets a test open what was encrypted for Bob, or
        // write as Bob to Alice.
        ASSERT_TRUE(gpg->makeKey("Bob Example", "bob@example.org"));
        frame::ConfigRecord& c = frame::config();
        c.pgp_dialect = static_cast<uint8_t>(PgpDialect::GnuPG);
        setFieldText(c.pgp_program, "gpg");
        setFieldText(c.pgp_user_id, "alice@example.org");
        setFieldText(c.pgp_path, "");
    }
    // The configuration outlives the test; without this reset later tests in the same program
    // would find gpg still set up.
    void TearDown() override {
        frame::ConfigRecord& c = frame::config();
        c.pgp_dialect = 0;
        setFieldText(c.pgp_program, "");
        setFieldText(c.pgp_user_id, "");
    }

    // Comes before bench.open() in the tests below, so that the packet holds the message. The
    // sender's initials later mark quoted lines as "BE>".
    void addMessage(const std::string& text, uint16_t flags = kLocalFlags) {
        bench.builder.area("1", "LOCAL", "Local chat", flags).message("Bob Example", "Alice Example", "Secret", text);
    }
    std::string work() const { return (bench.dir / "MSGTEMP.TXT").string(); }
    // Every file the Reply work path holds.
    std::vector<std::string> replyFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(bench.replies)) names.push_back(e.path().filename().string());
        return names;
    }
    // A file of the Reply work path other than the reply store and texts.
    bool temporaryLeft() const {
        // PgpFiles names begin with "qp". rfind with position 0 matches at the start and nowhere
        // else, so a reply text with "qp" further inside its name is not counted.
        for (const std::string& n : replyFiles())
            if (n.rfind("qp", 0) == 0) return true;
        return false;
    }
    // gpg's view of an armoured text (stdin of "gpg words").
    int check(const std::string& armoured, const std::string& words, std::string* output = nullptr) {
        const fs::path file = bench.dir / "check.asc";
        testing::writeFile(file, armoured);
        return gpg->gpg(words + " -- " + testing::shellWord(file.string()), output);
    }

    ComposeBench bench;
    std::unique_ptr<testing::GpgHome> gpg;
};

TEST_F(Pgp, ClearSignedTextVerifies) {
    addMessage("x\r");
    bench.open();
    const std::string text = "Hello Bob,\r\nthis is signed.\r\n";
    testing::writeFile(work(), text);
    // No keys are queued: signing takes the configured identity without a box. Encrypting and
    // appending a key do open one, and the tests for them type Enter first.
    EXPECT_TRUE(pgpClearSign(work()));
    const std::string signed_text = testing::readFile(work());
    EXPECT_EQ(signed_text.rfind("-----BEGIN PGP SIGNED MESSAGE-----\r\n", 0), 0u) << signed_text;
    EXPECT_NE(signed_text.find("\r\nHello Bob,\r\nthis is signed.\r\n-----BEGIN PGP SIGNATURE-----\r\n"),
              std::string::npos)
        << signed_text;
    // Work-file line ends throughout.
    for (size_t i = 0; i < signed_text.size(); ++i) {
        if (signed_text[i] == '\n') {
            ASSERT_EQ(signed_text[i - 1], '\r') << i;
        }
    }
    std::string said;
    // Verification works after the conversion to CR LF because a signature over text is computed
    // on CR LF line ends, whatever the file uses.
    EXPECT_EQ(check(signed_text, "--verify", &said), 0) << said;
    EXPECT_NE(said.find("Good signature from \"Alice Example"), std::string::npos) << said;
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(Pgp, EncryptedForBobDecryptsForTheQuoteAndNothingStaysOnDisk) {
    addMessage("x\r");
    bench.open();
    testing::writeFile(work(), "Only for Bob.\r\n");
    bench.con().type("\r");  // the recipient box, holding the addressee
    EXPECT_TRUE(pgpEncrypt(work(), "bob@example.org"));
    const std::string armoured = testing::readFile(work());
    EXPECT_EQ(armoured.find("Only for Bob."), std::string::npos);
    ASSERT_EQ(armoured.rfind("-----BEGIN PGP MESSAGE-----\r\n", 0), 0u) << armoured;
    std::string plain;
    EXPECT_EQ(check(armoured, "--decrypt", &plain), 0) << plain;
    EXPECT_NE(plain.find("Only for Bob."), std::string::npos) << plain;
    EXPECT_NE(plain.find("Good signature from \"Alice Example"), std::string::npos) << plain;
    EXPECT_FALSE(temporaryLeft());

}

// Armoured text from gpg (LF line ends) as a packet's message text (CR).
std::string asMessageText(std::string text) {
    for (char& c : text)
        if (c == '\n') c = '\r';
    return text;
}

TEST_F(Pgp, AReceivedEncryptedMessageIsDecryptedForTheQuoteAndNeverLeftOnDisk) {
    {
        const fs::path plain = bench.dir / "plain.txt";
        testing::writeFile(plain, "Only for Alice.\n");
        ASSERT_EQ(gpg->gpg("--armor --recipient alice@example.org --local-user bob@example.org --sign --encrypt "
                           "--output " + testing::shellWord((bench.dir / "sealed.asc").string()) + " -- " +
                           testing::shellWord(plain.string())),
                  0);
        fs::remove(plain);
    }
    addMessage("Hi Alice,\r\r" + asMessageText(testing::readFile(bench.dir / "sealed.asc")) + "\rBob\r");
    bench.open();
    // The editor notes what the Reply work path holds while it runs.
    const std::string seen = (bench.dir / "seen.txt").string();
    // The editor runs in the middle of composeMessage, a moment at which the test cannot look for
    // itself. Its script therefore writes down the directory listing first and then adds the
    // answer.
    bench.useEditor("ls " + testing::shellWord(bench.replies.string()) + " > " + testing::shellWord(seen) + "\n" +
                    kAppendAnswer);
    bench.show(1, 1);
    ComposeRequest r;
    r.area_tag = "LOCAL";
    r.mode = COMPOSE_REPLY;
    r.reading_area = 1;
    r.answered_number = bench.packet().messageNumber(1);
    r.to = std::string("Bob Example");
    // PGP options: decrypt on, menu closed; accept the form; save.
    bench.con().extended(kAltG).type("D\r").extended(kScanF10).type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    const std::string stored = bench.text(1);
    EXPECT_NE(stored.find("BE> Only for Alice."), std::string::npos) << stored;
    EXPECT_EQ(stored.find("BEGIN PGP MESSAGE"), std::string::npos) << stored;
    EXPECT_NE(stored.find("My answer"), std::string::npos) << stored;
    // Already gone while the editor ran, and after.
    EXPECT_EQ(testing::readFile(seen).find("qp"), std::string::npos) << testing::readFile(seen);
    EXPECT_FALSE(temporaryLeft());
}

// The stored text shows the order of the steps. The key block is appended before the editor runs,
// so "My answer" comes after it; the signature is made after saving and covers both. Clear-signing
// puts "- " before lines that begin with a dash, so finding "- -----BEGIN" proves that the key
// block was there when the text was signed.
TEST_F(Pgp, ANewMessageWithClearSignOnIsStoredSignedAndWithTheKeyBlock) {
    addMessage("x\r");
    bench.open();
    bench.useEditor(kAppendAnswer);
    ComposeRequest r;
    r.area_tag = "LOCAL";
    r.mode = COMPOSE_NEW;
    r.reading_area = 1;
    r.to = std::string("Bob Example");
    r.subject = std::string("Signed");
    // PGP options: append the key, clear-sign; the identity box; accept
    // the form; save.
    bench.con().extended(kAltG).type("AC\r").extended(kScanF10).type("\r").type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    const std::string stored = bench.text(1);
    EXPECT_EQ(stored.rfind("-----BEGIN PGP SIGNED MESSAGE-----\r\n", 0), 0u) << stored;
    EXPECT_NE(stored.find("- -----BEGIN PGP PUBLIC KEY BLOCK-----"), std::string::npos) << stored;
    EXPECT_NE(stored.find("My answer\r\n-----BEGIN PGP SIGNATURE-----"), std::string::npos) << stored;
    std::string said;
    EXPECT_EQ(check(stored, "--verify", &said), 0) << said;
    EXPECT_FALSE(temporaryLeft());
}

// A failed decryption does not stop the reply: once the box is closed, the message is quoted
// unchanged and the result is still COMPOSE_DONE. Failed encryption is treated the other way, as
// AMessageThatCouldNotBeEncryptedIsNotStored shows.
TEST_F(Pgp, WithoutAnythingToDecryptTheQuoteIsTheMessageAsItIs) {
    addMessage("Plain words.\r");
    bench.open();
    bench.useEditor(kAppendAnswer);
    bench.show(1, 1);
    ComposeRequest r;
    r.area_tag = "LOCAL";
    r.mode = COMPOSE_REPLY;
    r.reading_area = 1;
    r.answered_number = bench.packet().messageNumber(1);
    r.to = std::string("Bob Example");
    // gpg fails (no encrypted data): its box, then the plain quote.
    bench.con().extended(kAltG).type("D\r").extended(kScanF10).type(" ").type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    EXPECT_TRUE(bench.shown("ended with status 2"));
    EXPECT_NE(bench.text(1).find("BE> Plain words."), std::string::npos) << bench.text(1);
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(Pgp, AKeyFoundInAMessageJoinsTheKeyRing) {
    std::string carol;
    {
        testing::GpgHome other;
        ASSERT_TRUE(other.makeKey("Carol Example", "carol@example.org"));
        carol = other.exportKey("carol@example.org");
    }
    ASSERT_NE(carol.find("BEGIN PGP PUBLIC KEY BLOCK"), std::string::npos);
    addMessage("Here is my key:\r\r" + asMessageText(carol) + "\r--- \r * Origin: Somewhere (1:2/3)\r");
    bench.open();
    bench.show(1, 1);
    // The key must be absent first, or finding it afterwards would prove nothing.
    // pgpAddKeysFromMessage takes no argument and works on the message that bench.show made
    // current.
    EXPECT_FALSE(gpg->hasKey("carol@example.org"));
    pgpAddKeysFromMessage();
    EXPECT_TRUE(gpg->hasKey("carol@example.org"));
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(Pgp, ThePublicKeyBlockIsAppendedAfterAnEmptyLine) {
    addMessage("x\r");
    bench.open();
    // The text stops without a line end, so two are needed before the block: one finishes "My
    // text", the other makes the empty line. Appending directly would glue the armour header to
    // the text, and gpg would not find it.
    testing::writeFile(work(), "My text");
    bench.con().type("\r");  // the identity box, holding the configured user id
    EXPECT_TRUE(pgpAppendPublicKey(work()));
    const std::string text = testing::readFile(work());
    EXPECT_EQ(text.rfind("My text\r\n\r\n-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n", 0), 0u) << text;
    std::string shown;
    // --show-keys lists the keys in a file without importing them, so the ring stays as it is. Bob
    // must not appear: the export has to be limited to the chosen identity.
    EXPECT_EQ(check(text.substr(text.find("-----BEGIN")), "--show-keys", &shown), 0) << shown;
    EXPECT_NE(shown.find("Alice Example <alice@example.org>"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Bob"), std::string::npos) << shown;
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(Pgp, AFailingProgramShowsABoxAndChangesNothing) {
    addMessage("x\r");
    bench.open();
    struct Case {
        const char* name;
        const char* program;
        const char* user_id;
        bool encrypt;
        const char* recipient;
        const char* keys;
        const char* box;
    };
    // The rows type exactly the keys their boxes need. Encrypting opens the recipient box first,
    // hence Enter or Escape before the blank that closes the message; signing goes straight to the
    // message and needs the blank alone. A program that cannot be started has its own text, as
    // there is no exit status to report.
    const Case cases[] = {
        {"no key for the recipient", "gpg", "alice@example.org", true, "nobody@example.org", "\r ",
         "ended with status 2"},
        {"no key of the signer", "gpg", "nobody@example.org", false, "", " ", "ended with status 2"},
        {"no such program", "/nonexistent/gpg", "alice@example.org", false, "", " ", "Error running PGP.EXE!"},
        {"recipient box left with Escape", "gpg", "alice@example.org", true, "bob@example.org", "\x1b ",
         "PGP action cancelled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFieldText(frame::config().pgp_program, c.program);
        setFieldText(frame::config().pgp_user_id, c.user_id);
        testing::writeFile(work(), "Untouched.\r\n");
        bench.con().type(c.keys);
        EXPECT_FALSE(c.encrypt ? pgpEncrypt(work(), c.recipient) : pgpClearSign(work()));
        EXPECT_TRUE(bench.shown(c.box));
        EXPECT_EQ(testing::readFile(work()), "Untouched.\r\n");
        EXPECT_FALSE(temporaryLeft());
        EXPECT_EQ(bench.con().keysLeft(), 0u);
    }
}

// If encryption fails, the text must not go out or stay behind in the clear: no reply record, no
// stored text, and the work file is deleted too. The recipient box comes filled with the
// addressee, for whom the ring has no key.
TEST_F(Pgp, AMessageThatCouldNotBeEncryptedIsNotStored) {
    addMessage("x\r");
    bench.open();
    bench.useEditor(kAppendAnswer);
    ComposeRequest r;
    r.area_tag = "LOCAL";
    r.mode = COMPOSE_NEW;
    r.reading_area = 1;
    r.to = std::string("Nobody Known");
    r.subject = std::string("Secret");
    // Encrypt on; accept; save; the recipient box; gpg's failure box; the
    // not-saved notice.
    bench.con().extended(kAltG).type("E\r").extended(kScanF10).type("s").type("\r").type(" ").type(" ");
    EXPECT_EQ(composeMessage(r), COMPOSE_NOT_SAVED);
    EXPECT_TRUE(bench.shown("ended with status 2"));
    EXPECT_TRUE(bench.shown("Message not saved"));
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_FALSE(bench.textExists(1));
    EXPECT_FALSE(fs::exists(work()));
    EXPECT_FALSE(temporaryLeft());
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(Pgp, HostileAddresseesReachGpgAsDataNeverAsOptions) {
    addMessage("x\r");
    bench.open();
    fs::create_directories(bench.dir / "pgpdir");
    // The program runs in the configured directory, so a relative file name taken as an option
    // would create its file there. That is why the directories checked below include it, next to
    // the bench and Reply directories.
    setFieldText(frame::config().pgp_path, (bench.dir / "pgpdir").string() + "/");
    for (const std::string hostile : {"--homedir x", "-o file", "--output=stolen"}) {
        SCOPED_TRACE(hostile);
        testing::writeFile(work(), "Untouched.\r\n");
        bench.con().type("\r ");  // accept the recipient box; the failure box
        EXPECT_FALSE(pgpEncrypt(work(), hostile));
        // gpg looked for a key of that name and found none.
        EXPECT_TRUE(bench.shown("ended with status 2"));
        EXPECT_EQ(testing::readFile(work()), "Untouched.\r\n");
        for (const fs::path& d : {bench.dir.path(), bench.dir / "pgpdir", bench.replies})
            for (const char* made : {"x", "file", "stolen"}) EXPECT_FALSE(fs::exists(d / made)) << d / made;
        EXPECT_FALSE(temporaryLeft());
    }
}

// The program as a stand-in that writes each argument on a line of its own.
class PgpStandIn : public Pgp {
protected:
    // Runs the base set-up first and then overrides dialect, program and identity, so these tests
    // need gpg installed too. The TearDown of Pgp clears the settings again.
    void SetUp() override {
        Pgp::SetUp();
        // GTEST_SKIP in the base returns from the base function alone; without this check the rest
        // here would run in a test already skipped.
        if (IsSkipped()) return;
        log = bench.dir / "words.txt";
        const fs::path script = bench.dir / "pgp";
        // The redirection covers the whole loop, so the log is emptied and written anew in each
        // run, and it comes into being even if there are no arguments. "$@" in quotes keeps an
        // argument with blanks in one piece, which is what the log must show.
        testing::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                                       testing::shellWord(log.string()) + "\nexit 0\n");
        fs::permissions(script, fs::perms::owner_all);
        frame::config().pgp_dialect = static_cast<uint8_t>(PgpDialect::Pgp2);
        setFieldText(frame::config().pgp_program, script.string());
        setFieldText(frame::config().pgp_user_id, "Alice Example");
    }
    fs::path log;
};

TEST_F(PgpStandIn, APgp2RecipientWithABlankIsOneWord) {
    addMessage("x\r");
    bench.open();
    testing::writeFile(work(), "Text\r\n");
    bench.con().type("\r ");  // the recipient; the no-output box
    // The script ends with status 0 but writes no file. Success by status alone is not enough; the
    // missing output counts as failure.
    EXPECT_FALSE(pgpEncrypt(work(), "Bob Example"));
    const std::string words = testing::readFile(log);
    // The input name is chosen during the call, so it is cut out of the log: "-sea" and its LF are
    // 5 characters, and the name runs to the next LF. The comparison after that is exact and would
    // show "Bob Example" on two lines if it had been split.
    const std::string in = words.substr(5, words.find('\n', 5) - 5);
    EXPECT_EQ(words, "-sea\n" + in + "\nBob Example\n-u\nAlice Example\n");
    EXPECT_EQ(fs::path(in).parent_path(), bench.replies);
    EXPECT_TRUE(bench.shown("PGP wrote no output."));
    EXPECT_FALSE(temporaryLeft());
}

// The script's second argument is the input file, as in "-sta in"; cutting ".tmp" and adding
// ".asc" gives the output name. So a partial output exists when the script is killed, and it must
// be neither used nor left behind.
TEST_F(PgpStandIn, AnInterruptedProgramChangesNothing) {
    // What Ctrl-C in the terminal does to a program that hangs: it ends by
    // the signal (the reader itself ignores it).
    testing::writeFile(bench.dir / "pgp", "#!/bin/sh\necho partial > \"${2%.tmp}.asc\"\nkill -INT $$\nsleep 5\n");
    addMessage("x\r");
    bench.open();
    testing::writeFile(work(), "Text\r\n");
    bench.con().type(" ");
    EXPECT_FALSE(pgpClearSign(work()));
    // A shell reports a signal as 128 plus its number; SIGINT is 2, hence 130.
    EXPECT_TRUE(bench.shown("ended with status 130"));
    EXPECT_EQ(testing::readFile(work()), "Text\r\n");
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(PgpStandIn, TheProgramRunsInThePgpDirectoryWrittenTheDosWay) {
    const fs::path where = bench.dir / "where.txt";
    testing::writeFile(bench.dir / "pgp", "#!/bin/sh\npwd > " + testing::shellWord(where.string()) + "\n");
    fs::create_directories(bench.dir / "PGPDIR");
    // A drive letter and backslashes, as a DOS configuration holds it.
    std::string dos = "C:" + (bench.dir / "PGPDIR").string() + "\\";
    // After the loop the path holds backslashes alone, with "C:" in front. The action has to drop
    // the drive and turn the rest back before it can find the directory, keeping the capitals of
    // PGPDIR.
    for (char& c : dos)
        if (c == '/') c = '\\';
    setFieldText(frame::config().pgp_path, dos);
    addMessage("x\r");
    bench.open();
    bench.show(1, 1);
    pgpAddKeysFromMessage();
    EXPECT_EQ(testing::readFile(where), fs::canonical(bench.dir / "PGPDIR").string() + "\n");
    // The reader's own directory is as it was.
    EXPECT_EQ(fs::current_path(), fs::canonical(bench.dir.path()));
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(PgpStandIn, APgp2IdentityStartingWithAMinusIsNeverRun) {
    addMessage("x\r");
    bench.open();
    testing::writeFile(work(), "Text\r\n");
    bench.con().type("\r ");
    EXPECT_FALSE(pgpEncrypt(work(), "-o file"));
    // The script creates the log even without arguments, so its absence proves that it was not
    // started. The second key queued above closes the box that names the reason.
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(bench.shown("it would be taken as an option."));
    EXPECT_EQ(testing::readFile(work()), "Text\r\n");
}

// --- the options menu ------------------------------------------------------------

TEST(PgpMenu, SigningBitsExcludeEachOtherAndItemsNotOfferedStayOff) {
    ComposeBench bench;
    struct Case {
        const char* name;
        uint8_t bits;
        bool first_pass_reply;
        uint16_t attributes;
        std::string keys;
        uint8_t expected;
    };
    const uint8_t kAdd = PgpBits::pgpAddKey, kSign = PgpBits::pgpClearSign, kEnc = PgpBits::pgpEncrypt,
                  kDec = PgpBits::pgpDecrypt;
    // Letters toggle, and of the two signing items the last choice wins: in "ce" the e sets
    // encrypt and clears clear-sign. When both bits come in set, encrypt stays. Decrypt hangs on
    // first_pass_reply, encrypt on the attributes: the networked bit blocks it unless the netmail
    // bit is set too. A letter for an item not offered does nothing.
    const Case cases[] = {
        {"clear-sign then encrypt", 0, true, 0, "ce\r", kEnc},
        {"encrypt then clear-sign", 0, true, 0, "ec\r", kSign},
        {"both arriving set keep encrypt", uint8_t(kSign | kEnc), true, 0, "\r", kEnc},
        {"toggle twice is off", 0, true, 0, "aa\x1b", 0},
        {"add key and decrypt", 0, true, 0, "ad\r", uint8_t(kAdd | kDec)},
        {"no decrypt outside a first-pass reply", 0, false, 0, "d\r", 0},
        {"no encrypt in an echo area", 0, true, msgbase::AA_NETWORKED, "e\r", 0},
        {"netmail may be encrypted", 0, true, msgbase::AA_NETWORKED | msgbase::AA_NETMAIL, "e\r", kEnc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.con().type(c.keys);
        EXPECT_EQ(pgpOptionsMenu(c.bits, c.first_pass_reply, c.attributes), c.expected);
        EXPECT_EQ(bench.con().keysLeft(), 0u);
    }
    // Alt with the letter toggles too.
    bench.con().extended(kAltE).type("\r");
    EXPECT_EQ(pgpOptionsMenu(0, true, 0), kEnc);
}

TEST(PgpMenu, TheMenuShowsChecksAndDimsWhatIsNotOffered) {
    testing::ShotConsole& shots = testing::resetShotScreen();
    ui::setLanguageStrings(frame::parseLanguageText(testing::readFile(testing::sourceDir() / "data" / "language.eng")));
    shots.type("\r");
    // Not a first-pass reply, in an echo area: encrypt and decrypt dimmed.
    EXPECT_EQ(pgpOptionsMenu(PgpBits::pgpAddKey, false, msgbase::AA_NETWORKED), PgpBits::pgpAddKey);
    EXPECT_EQ(testing::dumpLines(shots.first_text, 10, 15),
              "         \u250C\u2500\u2500\u2500\u2500\u2500 PGP options \u2500\u2500\u2500\u2500\u2500\u2510\n"
              "         \u2502\u221A Add my public key    \u2502\n"
              "         \u2502  Clear-sign           \u2502\n"
              "         \u2502  Encrypt and sign     \u2502\n"
              "         \u2502  Decrypt for quoting  \u2502\n"
              "         \u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518\n");
    // Attributes of columns 11..14 (check mark, blank, first two letters):
    // slot n draws with attribute n.
    const std::string attrs = testing::dumpLines(shots.first_attributes, 11, 14);
    auto cells = [&](int line) { return attrs.substr(size_t(line) * 161 + 20, 8); };
    EXPECT_EQ(cells(0), "07030705");  // check mark, hot key A, label
    EXPECT_EQ(cells(1), "07030705");
    // The hot key of an item not offered loses its own colour: both letters draw with 09, while
    // the check-mark column stays as it is.
    EXPECT_EQ(cells(2), "07030909");  // encrypt: not offered
    EXPECT_EQ(cells(3), "07030909");  // decrypt: not offered
}

}  // namespace
}  // namespace quillon::compose

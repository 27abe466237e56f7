// The composer: its text rules as tables, the header form on the headless
// screen, and whole calls with a real editor stand-in (a shell script run
// as the configured editor) for netmail, Internet mail, forwards, re-edits,
// carbon copies and crossposts.

#include "compose/composer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/header_form.h"
#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/bluewave_records.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_records.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "support/compose_bench.h"
#include "support/reader_fixture.h"
#include "support/scoped_state.h"
#include "support/screen_fixture.h"
#include "ui/colour_slots.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {
namespace {

namespace fs = std::filesystem;
using testing::ComposeBench;
using testing::kScanF10;

constexpr const char* kAppendAnswer = "printf 'My answer\\n' >> \"$1\"";
// These are the packet's AF_ bits for the areas the builder makes, not the AA_ bits the header
// form tests set. The netmail set is the local one plus networked and netmail.
constexpr uint16_t kLocalFlags = msgbase::AF_SCANNED | msgbase::AF_POST;
constexpr uint16_t kNetmailFlags = msgbase::AF_SCANNED | msgbase::AF_NETWORKED | msgbase::AF_NETMAIL | msgbase::AF_POST;
// Alt + letter scan codes.
constexpr uint8_t kAltC = 0x2E, kAltL = 0x26, kAltP = 0x19, kAltS = 0x1F;

// --- text rules -------------------------------------------------------------

TEST(ComposerText, CleaningAfterTheEditor) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    // A line start is the beginning of the text or the place after a CR LF. Some literals are
    // split, as in "\x01" "b", because a hex escape takes in all hex digits that follow: unsplit,
    // \x01b would be one escape.
    const Case cases[] = {
        {"control A at a line start", "\x01PID: x\r\nbody\r\n", "@PID: x\r\nbody\r\n"},
        {"control A after a CR LF", "a\r\n\x01" "b", "a\r\n@b"},
        {"control A inside a line stays", "a\x01" "b", "a\x01" "b"},
        {"a bare LF is no line start", "a\n\x01", "a\n\x01"},
        {"end mark at a line start cuts", "kept\r\n\x1Agone\r\n", "kept\r\n"},
        {"end mark at the very start", "\x1A" "all gone", ""},
        {"end mark inside a line is a blank", "a\x1A" "b\r\n", "a b\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanEditedText(c.in), c.out) << c.name;
}

TEST(ComposerText, Rot13) {
    // Letters move 13 places within their own case, so H becomes U and z becomes m. Digits, blanks
    // and punctuation stay as they are.
    EXPECT_EQ(rot13Text("Hello, World! az AZ 09", false), "Uryyb, Jbeyq! nm NM 09");
    EXPECT_EQ(rot13Text(rot13Text("Round trip", false), false), "Round trip");
    // A QWK text's first line naming the addressee stays readable.
    EXPECT_EQ(rot13Text("To: someone at host\r\nBody", true), "To: someone at host\r\nObql");
    // Without the flag the same first line is rotated like the rest, so the exemption hangs on the
    // second argument and not on the text alone.
    EXPECT_EQ(rot13Text("To: someone at host\r\nBody", false), "Gb: fbzrbar ng ubfg\r\nObql");
    // The flag spares a line that begins with "To:". "Top" merely shares its first two letters and
    // is rotated.
    EXPECT_EQ(rot13Text("Top\r\n", true), "Gbc\r\n");
}

TEST(ComposerText, AHippoNetmailSubjectCarriesTheAddress) {
    struct Case {
        std::string subject;
        bool taken;
        std::string rest;
        FidoAddress address;
    };
    // The length rule counts the whole subject: "2:2/3" has 5 characters and is refused, while
    // "1:2/3 " has 6 with its trailing blank and is taken. On success the address and the blank
    // after it leave the subject.
    const Case cases[] = {
        {"2:221/1.3 Hello there", true, "Hello there", {2, 221, 1, 3}},
        {"12/34 Re: Meeting", true, "Re: Meeting", {12, 34, 0, 0}},
        {"2:221/1", true, "", {2, 221, 1, 0}},
        {"1:2/3 ", true, "", {1, 2, 3, 0}},
        {"2:2/3", false, "2:2/3", {9, 9, 9, 9}},       // not longer than 5
        {"Hello 2:221/1", false, "Hello 2:221/1", {9, 9, 9, 9}},
        {"2a:221/1 x", false, "2a:221/1 x", {9, 9, 9, 9}},
        {"", false, "", {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        // Both arguments are changed in place, so each row works on its own copy. The four 9s are
        // a marker: a refused subject must leave them and the text untouched.
        std::string subject = c.subject;
        FidoAddress address{9, 9, 9, 9};
        EXPECT_EQ(takeSubjectAddress(subject, address), c.taken) << c.subject;
        EXPECT_EQ(subject, c.rest) << c.subject;
        EXPECT_EQ(address, c.address) << c.subject;
    }
}

TEST(ComposerText, AddressesOfOriginLines) {
    EXPECT_EQ(originLineAddress(" * Origin: My Board (2:250/1.3)"), "2:250/1.3");
    // The address comes from the last pair of parentheses, not from "(x)". The word before it and
    // the "@fidonet" after it are dropped, which leaves 1:2/3.
    EXPECT_EQ(originLineAddress(" * Origin: (x) Board (Fido 1:2/3@fidonet)"), "1:2/3");
    EXPECT_EQ(originLineAddress(" * Origin: no address"), "");
    EXPECT_EQ(fidoAddressText({2, 250, 1, 3}), "2:250/1.3");
    EXPECT_EQ(fidoAddressText(parseAddress(originLineAddress(" * Origin: B (Fido 1:2/3.4@fidonet)"))), "1:2/3.4");
}

TEST(ComposerText, TheWorkFileInTheHostsEncodingAndBack) {
    // Byte 82 is the e with acute accent in code page 437 and becomes C3 A9 in UTF-8. CR LF and a
    // lone CR both reach the editor as a single LF.
    EXPECT_EQ(workTextForEditor("Caf\x82\r\nnext\rlast"), "Caf\xC3\xA9\nnext\nlast");
    // On the way back LF and CR LF both end as CR LF. The snowman has no place in code page 437,
    // so its three bytes become one question mark.
    EXPECT_EQ(workTextFromEditor("Caf\xC3\xA9\nnext\r\nlast \xE2\x98\x83"), "Caf\x82\r\nnext\r\nlast ?");
    const std::string cp437 = "Line \x9B one\r\n\xC4\xC4\r\n";
    // The round trip is exact because this text ends its lines with CR LF. A lone CR, as in the
    // first check, would come back as CR LF.
    EXPECT_EQ(workTextFromEditor(workTextForEditor(cp437)), cp437);
}

TEST(ComposerText, TextFileNumbersAndNames) {
    testing::TempDir dir;
    const std::string reply_dir = dir.path().string() + "/";
    EXPECT_EQ(freeTextNumber(reply_dir), 1);
    testing::writeFile(dir / "00001.MSG", "x");
    testing::writeFile(dir / "00003.MSG", "x");
    // The lowest unused number is taken, not the highest plus one: with 1 and 3 present the answer
    // is 2, and once 2 exists it is 4.
    EXPECT_EQ(freeTextNumber(reply_dir), 2);
    testing::writeFile(dir / "00002.MSG", "x");
    EXPECT_EQ(freeTextNumber(reply_dir), 4);
    EXPECT_EQ(textFileName(12), "00012.MSG");
    EXPECT_EQ(textFileName(65534), "65534.MSG");
}

TEST(ComposerText, TheEditorCommandsOrder) {
    frame::resetPreferenceState();
    frame::setConfigDefaults(frame::config());
    testing::ScopedEnv visual("VISUAL", "visual-ed");
    testing::ScopedEnv editor("EDITOR", "plain-ed");
    setFieldText(frame::config().editor_cmd, "configured-ed -x");
    setFieldText(frame::effectivePreferences().editor_command, "area-ed");
    // All four sources are set at first, and each step empties the one that won to uncover the
    // next: the preferences in force, the configuration record, VISUAL, EDITOR, and at last plain
    // vi.
    EXPECT_EQ(editorCommand(), "area-ed");
    setFieldText(frame::effectivePreferences().editor_command, "");
    EXPECT_EQ(editorCommand(), "configured-ed -x");
    setFieldText(frame::config().editor_cmd, "");
    EXPECT_EQ(editorCommand(), "visual-ed");
    {
        // A null value takes the variable out of the environment for this block. VISUAL has to go
        // first, since it would hide EDITOR.
        testing::ScopedEnv no_visual("VISUAL", nullptr);
        EXPECT_EQ(editorCommand(), "plain-ed");
        testing::ScopedEnv no_editor("EDITOR", nullptr);
        EXPECT_EQ(editorCommand(), "vi");
    }
    frame::resetPreferenceState();
}

// --- the header form ----------------------------------------------------------

class HeaderForm : public ::testing::Test {
protected:
    ComposeBench bench;  // language, colours and the headless screen
    FormState form;

    // The form starts as a reply, and a test picks the kind of area through form.attributes: 0 for
    // a local area, AA_NETWORKED for echo, AA_NETMAIL added for netmail, and AA_INTERNET on top
    // for Internet mail.
    HeaderForm() {
        form.mode = COMPOSE_REPLY;
        form.area_title = "Netmail";
        form.from = "John Doe";
        form.to = "Sam Sysop";
        form.subject = "Hello";
    }
};

TEST_F(HeaderForm, NetmailFormShowsTheAddressAndTheAttributeBox) {
    form.attributes = msgbase::AA_NETWORKED | msgbase::AA_NETMAIL;
    form.address = {2, 250, 1, 3};
    form.options.signature = true;
    // The permission and the setting are separate: netmail_permissions holds what the user may
    // switch, and options.netmail_attributes holds what is switched on and so gets the check mark.
    form.netmail_permissions.crash = true;
    form.options.netmail_attributes = msgbase::NA_CRASH;
    drawHeaderForm(form);
    const std::string screen = testing::screenText();
    // lineWith gives an empty text when no row holds the words, so a result other than "" means
    // shown and "" means absent.
    EXPECT_NE(testing::lineWith(screen, "Reply in Netmail"), "");
    EXPECT_NE(testing::lineWith(screen, "Private : N"), "");
    EXPECT_NE(testing::lineWith(screen, "From    : John Doe"), "");
    EXPECT_NE(testing::lineWith(screen, "To      : Sam Sysop"), "");
    EXPECT_NE(testing::lineWith(screen, "Subject : Hello"), "");
    EXPECT_NE(testing::lineWith(screen, "Address : 2:250/1.3"), "");
    EXPECT_NE(testing::lineWith(screen, "Import file: (none)"), "");
    // The options and the attributes side by side under the header.
    const std::string join = testing::lineWith(screen, " Options ");
    EXPECT_NE(join.find(" Netmail "), std::string::npos) << join;
    // Row 13 must be the very row that holds both titles, which proves that the two boxes start
    // side by side and not one below the other.
    EXPECT_EQ(testing::screenRows(13, 13), join + "\n");
    const std::string first = testing::lineWith(screen, "Import a file");
    EXPECT_NE(first.find("Crash"), std::string::npos) << first;
    EXPECT_NE(first.find("File attach"), std::string::npos) << first;
    // Check marks: signature and crash on, import off.
    EXPECT_NE(testing::lineWith(screen, "\xE2\x88\x9A Signature"), "");
    EXPECT_NE(testing::lineWith(screen, "\xE2\x88\x9A Crash"), "");
    EXPECT_EQ(testing::lineWith(screen, "\xE2\x88\x9A Import"), "");
    EXPECT_NE(testing::lineWith(screen, "F10 = accept"), "");
    // The longest attribute stays inside the frame.
    EXPECT_NE(testing::lineWith(screen, "File request\xE2\x94\x82"), "");
}

TEST_F(HeaderForm, EchoFormHasNeitherAddressNorAttributes) {
    form.attributes = msgbase::AA_NETWORKED;
    form.area_title = "Chat";
    drawHeaderForm(form);
    const std::string screen = testing::screenText();
    EXPECT_EQ(testing::lineWith(screen, "Address :"), "");
    EXPECT_EQ(testing::lineWith(screen, " Netmail "), "");
    // The row is checked as well as the text: in the echo form the import line belongs on row 11.
    EXPECT_EQ(testing::screenRows(11, 11).find("Import file: (none)") != std::string::npos, true);
}

// Row and column (1-based) where text first stands on the screen.
std::pair<int, int> placeOf(const std::string& text) {
    const std::string screen = testing::screenText();
    int row = 1;
    size_t start = 0;
    // Each pass takes one row up to its line feed. Text after the last line feed is not searched,
    // so the screen text has to end its rows with one.
    for (size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1, ++row) {
        const std::string line = screen.substr(start, end - start);
        const size_t at = line.find(text);
        if (at == std::string::npos) continue;
        // Columns count characters, not UTF-8 bytes.
        int col = 1;
        // Continuation bytes have the form 10xxxxxx and are not counted. In a row that starts with
        // a vertical frame line (E2 94 82) and a blank, the next letter is at byte 4 but gets
        // column 3.
        for (size_t k = 0; k < at; ++k)
            if ((static_cast<unsigned char>(line[k]) & 0xC0) != 0x80) ++col;
        return {row, col};
    }
    // Rows and columns start at 1, so a row of 0 can only mean that the text was not found. Check
    // for it before using the place.
    return {0, 0};
}

// Gives a slot's attribute as two upper-case hex digits, so attribute 7 reads "07", to compare
// with what screenAttributes reports for one cell. The buffer holds the two digits and the closing
// zero.
std::string attributeHex(int slot) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", ui::colour(slot));
    return hex;
}

TEST_F(HeaderForm, ItemsThatDoNotApplyAreDimmedHotKeyAndAll) {
    form.attributes = msgbase::AA_NETWORKED;  // echo: carbon copies do not apply
    drawHeaderForm(form);
    const auto [row, col] = placeOf("Carbon copy list");
    ASSERT_GT(row, 0);
    EXPECT_EQ(testing::screenAttributes(row, col, col), attributeHex(kSlotFormOptionOff));
    // "~l" of "Carbon copy ~list".
    EXPECT_EQ(testing::screenAttributes(row, col + 12, col + 12), attributeHex(kSlotFormOptionOff));
    // The signature applies in an echo area and serves as the contrast: its S has the hot key
    // colour and the letter after it the label colour.
    const auto [srow, scol] = placeOf("Signature");
    EXPECT_EQ(testing::screenAttributes(srow, scol, scol), attributeHex(kSlotFormHotKey));
    EXPECT_EQ(testing::screenAttributes(srow, scol + 1, scol + 1), attributeHex(kSlotFormLabel));
}

TEST_F(HeaderForm, ThePostEditMenuOffersItsChoicesAndToggles) {
    form.attributes = 0;
    constexpr uint8_t kAltN = 0x31;
    // Alt-N turns the tagline off, Alt-O ROT13 on; then "e": edit again.
    bench.con().extended(kAltN).extended(0x18).type("e");
    // The result is 1 for save, 2 for edit again and 3 for discard; save and quit gives 1 too. The
    // two Alt keys change the form without ending the menu.
    EXPECT_EQ(runPostEditMenu(form), 2);
    EXPECT_TRUE(form.options.no_tagline);
    EXPECT_TRUE(form.options.rot13);
    const std::string shot = bench.rec->shots.front();
    for (const char* text : {"Save the message", "Edit it again", "Discard the message", "Save and quit",
                             "No tagline", "Carbon copies", "Choose with the hot key, Enter = save"})
        EXPECT_NE(shot.find(text), std::string::npos) << text;
    // Enter saves, the last choice saves too, Escape is no choice.
    bench.con().type("\x1b\r");
    EXPECT_EQ(runPostEditMenu(form), 1);
    bench.con().type("q");
    EXPECT_EQ(runPostEditMenu(form), 1);
    bench.con().type("d");
    EXPECT_EQ(runPostEditMenu(form), 3);
    // Escape must be read and passed over. A menu that ended on it would shift the later answers
    // by one key and leave a key unread.
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(HeaderForm, FieldsTheCursorVisits) {
    struct Case {
        uint16_t attributes;
        std::vector<FormField> order;
    };
    using F = FormField;
    // An area that allows just one of public and private has no Private field to visit.
    // AA_ANY_NAME opens From. The Address field comes with netmail, except in an Internet area,
    // where the To field itself takes the address.
    const Case cases[] = {
        {0, {F::Private, F::To, F::Subject}},
        {msgbase::AA_NO_PUBLIC, {F::To, F::Subject}},
        {msgbase::AA_NO_PRIVATE | msgbase::AA_ANY_NAME, {F::From, F::To, F::Subject}},
        {msgbase::AA_NETWORKED | msgbase::AA_NETMAIL, {F::Private, F::To, F::Subject, F::Address}},
        {msgbase::AA_NETWORKED | msgbase::AA_NETMAIL | msgbase::AA_INTERNET, {F::Private, F::To, F::Subject}},
    };
    for (const Case& c : cases) {
        form.attributes = c.attributes;
        EXPECT_EQ(usableFields(form), c.order) << c.attributes;
    }
}

TEST_F(HeaderForm, UpFromToReachesThePrivateFlagAndTabWrapsToIt) {
    form.attributes = 0;
    // Up: the private flag; "y"; Enter: To; Tab: Subject; Tab wraps to the
    // private flag, "n" then Up back to the subject; type, F10.
    bench.con().extended(testing::kScanUp).type("y\r\t\tn").extended(testing::kScanUp).type("X").extended(kScanF10);
    EXPECT_EQ(runHeaderForm(form), FormResult::Accepted);
    // The flag was set with "y" on the first visit, so false shows that Tab from the subject
    // really came round to it and "n" was taken there.
    EXPECT_FALSE(form.is_private);
    // Typing in a field that was just entered replaces its text: "Hello" becomes "X", not
    // "HelloX".
    EXPECT_EQ(form.subject, "X");
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(HeaderForm, EnterOnTheLastFieldAcceptsAndTheAddressIsRead) {
    form.attributes = msgbase::AA_NETWORKED | msgbase::AA_NETMAIL;
    // The cursor starts on To although Private stands before it, so two tabs lead over Subject to
    // Address. Enter on that last field accepts the form without F10.
    bench.con().type("\t\t1:2/3.4\r");
    EXPECT_EQ(runHeaderForm(form), FormResult::Accepted);
    EXPECT_EQ(fidoAddressText(form.address), "1:2/3.4");
}

TEST_F(HeaderForm, EscapeCancelsButAcceptsInASecondPass) {
    bench.con().type("\x1b");
    EXPECT_EQ(runHeaderForm(form), FormResult::Cancelled);
    form.second_pass = true;
    // Escape arrives while To is still being edited. The check on form.to shows that the open
    // field's text is stored before the form ends.
    bench.con().type("Other\x1b");
    EXPECT_EQ(runHeaderForm(form), FormResult::Accepted);
    EXPECT_EQ(form.to, "Other");
}

TEST_F(HeaderForm, AltLettersToggleOptionsWhileAFieldIsEdited) {
    form.attributes = 0;
    form.options.signature = true;
    // The signature starts on and carbon copies off, so one key tests each direction. Alt keys
    // arrive as scan codes, and no letter of theirs may land in the name.
    bench.con().type("Ann").extended(kAltS).extended(kAltC).type(" Lee").extended(kScanF10);
    EXPECT_EQ(runHeaderForm(form), FormResult::Accepted);
    EXPECT_FALSE(form.options.signature);
    EXPECT_TRUE(form.options.carbon_copies);
    // The cursor came back where it was: the name goes on.
    EXPECT_EQ(form.to, "Ann Lee");
}

TEST_F(HeaderForm, CtrlLettersToggleThePermittedNetmailAttributes) {
    form.attributes = msgbase::AA_NETWORKED | msgbase::AA_NETMAIL;
    // Direct is left without permission, so Ctrl-D must change nothing. The codes 3, 4, 1 and 18
    // are the places of C, D, A and R in the alphabet.
    form.netmail_permissions.crash = true;
    form.netmail_permissions.file_attach = true;
    form.netmail_permissions.file_request = true;
    // Ctrl-C crash, Ctrl-D direct (not permitted), Ctrl-A attach, Ctrl-R
    // request (clears attach).
    bench.con().holdCtrl(true).key(3).key(4).key(1).key(18).holdCtrl(false).extended(kScanF10);
    EXPECT_EQ(runHeaderForm(form), FormResult::Accepted);
    EXPECT_EQ(form.options.netmail_attributes, msgbase::NA_CRASH | msgbase::NA_FILE_REQUEST);
}

TEST_F(HeaderForm, OptionRules) {
    form.attributes = msgbase::AA_NETWORKED;  // an echo area
    bench.con().type(" ");                    // the refusal's notice
    // Options go by number: 2 is no tagline, 4 removing leading blanks, 5 crosspost, 6 the carbon
    // list and 7 carbon copies.
    toggleOption(form, 6);
    EXPECT_FALSE(form.options.carbon_list);
    EXPECT_TRUE(bench.shown("Carbon copies are not possible in echomail areas!"));

    form.attributes = 0;
    toggleOption(form, 7);  // carbon copies
    toggleOption(form, 5);  // crosspost clears them
    EXPECT_TRUE(form.options.crosspost);
    EXPECT_FALSE(form.options.carbon_copies);
    toggleOption(form, 6);  // a carbon list clears the crosspost
    EXPECT_TRUE(form.options.carbon_list);
    EXPECT_FALSE(form.options.crosspost);

    // While a series of carbon copies is running, a crosspost is refused with a notice instead of
    // replacing the carbon option as it did above.
    form.carbon_series = true;
    bench.con().type(" ");
    toggleOption(form, 5);
    EXPECT_FALSE(form.options.crosspost);
    EXPECT_TRUE(bench.shown("No crosspost during carbon copies!"));
    form.carbon_series = false;

    form.attributes = msgbase::AA_NO_TAGLINES;
    // Where taglines are forbidden, the option stands on, and the toggle must be refused:
    // switching it off would ask for a tagline.
    form.options.no_tagline = true;
    bench.con().type(" ");
    toggleOption(form, 2);
    EXPECT_TRUE(form.options.no_tagline);
    EXPECT_TRUE(bench.shown("Taglines are not allowed in this area!"));

    form.mode = COMPOSE_NEW;  // removing blanks is for replies only
    toggleOption(form, 4);
    EXPECT_FALSE(form.options.remove_leading_blanks);
    // Three blanks were queued for three notices. The refusal to remove blanks in a new message
    // shows none, so an empty queue means each notice took exactly one key.
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

// --- whole calls ---------------------------------------------------------------

class Compose : public ::testing::Test {
protected:
    ComposeBench bench;

    // The areas are only described here. A test may still change the builder's header and
    // messages, and then calls bench.open(); changes to the packet's contents belong before that
    // call.
    Compose() {
        bench.builder.area("1", "LOCAL", "Local chat", kLocalFlags)
            .message("Ann Smith", "John Doe", "Hello", "First line\rSecond line\r");
        bench.builder.area("2", "NETMAIL", "Netmail", kNetmailFlags)
            .message("Sam Sysop", "John Doe", "Your node", "Hi there\r");
        // The flags equal those of area 2. The network type alone marks this area as Internet
        // mail.
        bench.builder.area("3", "INET", "Internet mail", kNetmailFlags).network_type = msgbase::NET_INTERNET;
        bench.builder.area("4", "OTHER", "Other chat", kLocalFlags);
    }

    // Builds a request that writes into the area being read. The tag comes from the open packet,
    // so bench.open() must have run. Addressee and subject are left for the test to fill in.
    ComposeRequest request(int area, int mode) {
        ComposeRequest r;
        r.area_tag = bench.packet().areaTag(area);
        r.mode = mode;
        r.reading_area = area;
        return r;
    }
};

TEST_F(Compose, NetmailWithItsAddressAndAttributes) {
    // The packet header grants the crash attribute. Without the grant, Ctrl-C on the form would be
    // refused like any attribute that is not permitted.
    bench.builder.header.netmail_flags = msgbase::NF_CRASH;
    bench.open();
    bench.useEditor(kAppendAnswer);
    ComposeRequest r = request(2, COMPOSE_NEW);
    r.to = std::string("All");
    // To, Subject, Address (Enter there accepts); Ctrl-C on the way.
    bench.con().type("Sam Sysop\tPoints\t2:250/1.3").holdCtrl(true).key(3).holdCtrl(false).type("\r").type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    ASSERT_EQ(bench.replyCount(), 1);
    const msgbase::ReplyRecord rec = bench.record(1);
    // The name typed on the form replaces the "All" that the request brought along.
    EXPECT_EQ(fieldText(rec.to), "Sam Sysop");
    EXPECT_EQ(fieldText(rec.subject), "Points");
    EXPECT_EQ(fieldText(rec.area_tag), "NETMAIL");
    EXPECT_EQ(rec.dest_zone, 2);
    EXPECT_EQ(rec.dest_net, 250);
    EXPECT_EQ(rec.dest_node, 1);
    EXPECT_EQ(rec.dest_point, 3);
    EXPECT_TRUE(rec.message_flags & msgbase::UF_NETMAIL);
    EXPECT_EQ(rec.netmail_flags, msgbase::NF_CRASH);
    EXPECT_EQ(bench.text(1), "My answer\r\n");
}

TEST_F(Compose, ANetmailReplyTakesTheAnsweredMessagesOrigin) {
    // The list counts from 0, so areas[1] is area 2. Its message gets the origin 2:250/7, without
    // a point.
    bench.builder.areas[1].messages[0].orig_zone = 2;
    bench.builder.areas[1].messages[0].orig_net = 250;
    bench.builder.areas[1].messages[0].orig_node = 7;
    bench.open();
    bench.useEditor(kAppendAnswer);
    bench.show(2, 1);
    ComposeRequest r = request(2, COMPOSE_REPLY);
    r.answered_number = bench.packet().messageNumber(1);
    r.to = std::string("Sam Sysop");
    // The point does not come from the numbers set on the message but with the request: 2:250/7
    // and point 9 make the destination 2:250/7.9.
    r.answered_origin_point = 9;
    bench.con().extended(kScanF10).type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    const msgbase::ReplyRecord rec = bench.record(1);
    EXPECT_EQ(fidoAddressText({rec.dest_zone, rec.dest_net, rec.dest_node, rec.dest_point}), "2:250/7.9");
    EXPECT_TRUE(rec.message_flags & msgbase::UF_IS_REPLY);
}

TEST_F(Compose, AnEchoReplyTakesTheAddressOfTheOriginLine) {
    // The message is in a local area and its origin numbers are not set here, so the origin line
    // in its text is what supplies 3:633/2.1.
    bench.builder.areas[0].messages[0].text = "Text\r--- \r * Origin: Far Board (3:633/2.1)\r";
    bench.open();
    bench.useEditor(kAppendAnswer);
    bench.show(1, 1);
    ComposeRequest r = request(2, COMPOSE_REPLY);
    // The answer goes into area 2 but the message is read in area 1, so the reading area that
    // request() set to 2 has to be put right.
    r.reading_area = 1;
    r.answered_number = bench.packet().messageNumber(1);
    r.to = std::string("Ann Smith");
    bench.con().extended(kScanF10).type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    const msgbase::ReplyRecord rec = bench.record(1);
    EXPECT_EQ(fidoAddressText({rec.dest_zone, rec.dest_net, rec.dest_node, rec.dest_point}), "3:633/2.1");
    EXPECT_EQ(fieldText(rec.area_tag), "NETMAIL");
}

TEST_F(Compose, InternetMailKeepsALongAddresseeInTheNetDestination) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    ComposeRequest r = request(3, COMPOSE_NEW);
    // The address has 48 characters. It is typed in the To field, but the record must carry it in
    // net_dest and leave its own to field empty.
    const std::string address = "someone.with.a.rather.long.name@mail.example.org";
    bench.con().type(address + "\tWeb\r").type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    const msgbase::ReplyRecord rec = bench.record(1);
    EXPECT_EQ(fieldText(rec.net_dest), address);
    EXPECT_EQ(fieldText(rec.to), "");
    // The area carries the netmail flag, yet a reply to an Internet area must not be marked as
    // netmail.
    EXPECT_FALSE(rec.message_flags & msgbase::UF_NETMAIL);
    EXPECT_EQ(fieldText(rec.area_tag), "INET");
}

TEST_F(Compose, ForwardWritesTheBlockAroundTheMessage) {
    bench.builder.header.can_forward = 1;
    bench.open();
    bench.useEditor(kAppendAnswer);
    frame::ConfigRecord& cfg = frame::config();
    // The lines are blanked first so that no default forward text mixes with the three lines set
    // below.
    for (auto& line : cfg.forward_text) setFieldText(line, "");
    setFieldText(cfg.forward_text[0], "=== Forwarded@CR@");
    setFieldText(cfg.forward_text[1], " * By: Ann@CR@");
    setFieldText(cfg.forward_text[9], "=== End@CR@");
    bench.show(1, 1);
    ComposeRequest r = request(4, COMPOSE_FORWARD);
    r.answered_number = bench.packet().messageNumber(1);
    r.to = std::string("All");
    r.subject = std::string("Hello");
    // The form, yes to the edit question, save.
    bench.con().extended(kScanF10).type("y").type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    // The block is complete before the editor starts, which is why the editor's line follows the
    // closing "=== End".
    EXPECT_EQ(bench.text(1), "=== Forwarded\r\n * By: Ann\r\nFirst line\r\nSecond line\r\n=== End\r\nMy answer\r\n");
    EXPECT_EQ(fieldText(bench.record(1).area_tag), "OTHER");
}

TEST_F(Compose, AForwardWithoutEditingStoresTheBlockAsItIs) {
    bench.open();
    bench.useEditor("exit 9");  // never run
    frame::ConfigRecord& cfg = frame::config();
    for (auto& line : cfg.forward_text) setFieldText(line, "");
    bench.show(1, 1);
    ComposeRequest r = request(4, COMPOSE_FORWARD);
    r.to = std::string("All");
    bench.con().extended(kScanF10).type("n").type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    // Blank forward lines add nothing, not even a line end. What is left is the message itself,
    // with each CR turned into CR LF.
    EXPECT_EQ(bench.text(1), "First line\r\nSecond line\r\n");
}

TEST_F(Compose, ReEditRewritesTheStoredReplyInItsPlace) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    ComposeRequest first = request(1, COMPOSE_NEW);
    first.to = std::string("All");
    // Tab keeps "All" in the To field, "First" becomes the subject, and Enter on this last field
    // accepts. The "s" answers the menu that follows the editor.
    bench.con().type("\tFirst\r").type("s");
    ASSERT_EQ(composeMessage(first), COMPOSE_DONE);
    bench.con().extended(kScanF10).type("s");
    ASSERT_EQ(composeMessage(first), COMPOSE_DONE);
    ASSERT_EQ(bench.replyCount(), 2);

    ComposeRequest again = request(1, COMPOSE_REEDIT);
    // For a re-edit this is the number of the stored reply, not of a message in the packet.
    again.answered_number = 1;
    // To, then the subject replaced; yes to the edit question.
    bench.con().type("\tChanged\r").type("y");
    // The queued keys end with the answer to the edit question; a re-edit gets no key for the save
    // menu.
    EXPECT_EQ(composeMessage(again), COMPOSE_DONE);
    EXPECT_EQ(bench.replyCount(), 2);
    const msgbase::ReplyRecord rec = bench.record(1);
    EXPECT_EQ(fieldText(rec.subject), "Changed");
    EXPECT_EQ(fieldText(rec.text_file), "00001.MSG");
    // The editor was given the stored text and appended to it, so the line stands there twice. A
    // new text would hold it once.
    EXPECT_EQ(bench.text(1), "My answer\r\nMy answer\r\n");
    EXPECT_EQ(fieldText(bench.record(2).subject), "");
    // Number 3 would be the next free one. Its absence shows that the text went back into
    // 00001.MSG and no new file was left behind.
    EXPECT_FALSE(bench.textExists(3));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(Compose, CarbonCopiesMakeOneReplyARecipientUntilEscape) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    ComposeRequest r = request(1, COMPOSE_NEW);
    r.to = std::string("All");
    bench.con().type("Ann").extended(kAltC).extended(kScanF10).type("s");
    // After the first message is saved, the form returns for each further recipient. F10 stores a
    // copy and Escape ends the series.
    bench.con().type("Ben").extended(kScanF10);
    bench.con().type("Cy").extended(kScanF10);
    bench.con().type("\x1b");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    ASSERT_EQ(bench.replyCount(), 3);
    const char* names[] = {"Ann", "Ben", "Cy"};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(fieldText(bench.record(n).to), names[n - 1]);
        // One line in each copy shows that the editor ran once: a second run for Ben or Cy would
        // have appended the line again.
        EXPECT_EQ(bench.text(n), "My answer\r\n");
    }
    EXPECT_FALSE(fs::exists(bench.dir / "work" / "CARBON.MSG"));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(Compose, ACarbonListNamesTheOtherRecipientsInEveryCopy) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    // The first text introduces the first name and the second is used for each name after it;
    // @RTO@ stands for the recipient.
    setFieldText(frame::config().carbon_text1, " * Copies to : @RTO@@CR@");
    setFieldText(frame::config().carbon_text2, "              @RTO@@CR@");
    ComposeRequest r = request(1, COMPOSE_NEW);
    bench.con().type("Ann").extended(kAltL).extended(kScanF10).type("s");
    bench.con().type("Ben").extended(kScanF10).type("Cy").extended(kScanF10).type("\x1b");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    ASSERT_EQ(bench.replyCount(), 3);
    // Each copy leaves out its own addressee. Ben and Cy are typed after Ann's message was saved
    // with "s", yet her copy names them, so the lists can be finished only once the series has
    // ended.
    EXPECT_EQ(bench.text(1), " * Copies to : Ben\r\n              Cy\r\n\r\nMy answer\r\n");
    EXPECT_EQ(bench.text(2), " * Copies to : Ann\r\n              Cy\r\n\r\nMy answer\r\n");
    EXPECT_EQ(bench.text(3), " * Copies to : Ann\r\n              Ben\r\n\r\nMy answer\r\n");
}

TEST_F(Compose, ACrosspostCopiesTheTextIntoTheOtherChosenAreas) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    setFieldText(frame::config().crosspost_text, " * Crossposted from: @AREA@@CR@");
    // This stands in for choosing the areas on screen. Area 1 is where the message is written, and
    // although it is in the list it gets neither a second form nor a second copy.
    composerSeams().crosspost_areas = [] { return std::vector<int>{1, 2, 4}; };
    ComposeRequest r = request(1, COMPOSE_NEW);
    r.to = std::string("All");
    // The first form with the crosspost on; the netmail area's form is
    // skipped with Escape, the other one accepted.
    bench.con().extended(kAltP).extended(kScanF10).type("s");
    bench.con().type("\x1b").extended(kScanF10);
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    ASSERT_EQ(bench.replyCount(), 2);
    EXPECT_EQ(fieldText(bench.record(1).area_tag), "LOCAL");
    EXPECT_EQ(fieldText(bench.record(2).area_tag), "OTHER");
    // @AREA@ gives the title of the area the message came from, not of the one that receives the
    // copy. A blank line parts the notice from the text.
    EXPECT_EQ(bench.text(2), " * Crossposted from: Local chat\r\n\r\nMy answer\r\n");
    EXPECT_FALSE(fs::exists(bench.dir / "work" / "CARBON.MSG"));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(Compose, SignatureAndTaglineAreAddedAndTheOutboundTableApplied) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    testing::writeFile(bench.dir / "SIG.TXT", "-- \r\n@FFROM@ in @AREA@\r\n");
    testing::writeFile(bench.dir / "ONE.TAG", "Short and sweet\r\n");
    frame::PreferenceRecord& prefs = frame::effectivePreferences();
    setFieldText(prefs.signature_file, (bench.dir / "SIG.TXT").string());
    setFieldText(prefs.tagline_file, (bench.dir / "ONE.TAG").string());
    prefs.tagline_usage = 1;  // random: the one tagline of the file
    // The signature's @FFROM@ is filled from the message on show. Ann Smith wrote it, and the
    // macro yields just "Ann".
    bench.show(1, 1);
    // Just this one letter is changed in the table, so the "My" from the editor must be stored as
    // "MY".
    outboundTable()['y'] = 'Y';
    ComposeRequest r = request(1, COMPOSE_NEW);
    r.to = std::string("All");
    bench.con().extended(kScanF10).type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    // The signature's macros expanded (the message shown is Ann's).
    EXPECT_EQ(bench.text(1), "MY answer\r\n\r\n... Short and sweet\r\n-- \r\nAnn in Local chat\r\n");
    // The table is shared by the whole test program. Left as it is, it would turn the y into Y in
    // the texts of later tests.
    resetActiveTables();
}

TEST_F(Compose, AnImportedFileJoinsTheMessage) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    // The user's own file, in UTF-8 with Unix line ends.
    testing::writeFile(bench.dir / "notes.txt", "Caf\xC3\xA9 list\nsecond\n");
    // The dialog upper-cases the typed name while the file on disk is notes.txt, so the import has
    // to find it whatever its case.
    constexpr uint8_t kAltI = 0x17;
    ComposeRequest r = request(1, COMPOSE_NEW);
    // Alt-I: the name (the dialog upper-cases it), Enter; accept the form;
    // yes to the edit question; save.
    bench.con().extended(kAltI).type("notes.txt\r").extended(kScanF10).type("y").type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    // The import is converted like the editor's work: C3 A9 becomes byte 82 and each LF becomes CR
    // LF. It is in place before the editor runs, so the answer comes last.
    EXPECT_EQ(bench.text(1), "Caf\x82 list\r\nsecond\r\nMy answer\r\n");
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(Compose, AMissingImportFileTurnsTheOptionOff) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    constexpr uint8_t kAltI = 0x17;
    ComposeRequest r = request(1, COMPOSE_NEW);
    // The blank dismisses the notice. With the option off again there is no edit question, so
    // after F10 the next key is already the "s" for the save menu.
    bench.con().extended(kAltI).type("nothing.txt\r").type(" ").extended(kScanF10).type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    EXPECT_TRUE(bench.shown("File not found!"));
    EXPECT_EQ(bench.text(1), "My answer\r\n");
}

TEST_F(Compose, Rot13IsAppliedToTheStoredText) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    ComposeRequest r = request(1, COMPOSE_NEW);
    r.rot13 = true;
    bench.con().extended(kScanF10).type("s");
    EXPECT_EQ(composeMessage(r), COMPOSE_DONE);
    // The editor writes plain text and the rotation comes afterwards: "My answer" is stored as "Zl
    // nafjre", with the line end untouched.
    EXPECT_EQ(bench.text(1), "Zl nafjre\r\n");
}

TEST_F(Compose, AReplyTheStoreCannotTakeLeavesNoTextBehindAndSaysSo) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    bench.packet().closeReplies();  // the store takes no record now
    ComposeRequest r = request(1, COMPOSE_NEW);
    bench.con().extended(kScanF10).type("s").type(" ");
    EXPECT_EQ(composeMessage(r), COMPOSE_NOT_SAVED);
    EXPECT_TRUE(bench.shown("The reply could not be stored in the reply file."));
    // Without a record no reply refers to the text, so its file must be gone too; otherwise it
    // would keep number 1 occupied.
    EXPECT_FALSE(bench.textExists(1));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(Compose, NoFreeTextNumberStoresNothing) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    // Empty files are enough, because a number counts as taken when a file of that name exists,
    // whatever it holds.
    for (int n = 1; n < TEXT_NUMBER_LIMIT; ++n) testing::writeFile(bench.replies / textFileName(n), "");
    ComposeRequest r = request(1, COMPOSE_NEW);
    // No keys are queued for this call: it has to give up before the form asks for anything.
    const int result = composeMessage(r);
    EXPECT_TRUE(composeFailedForNumber(result));
    EXPECT_EQ(bench.replyCount(), 0);
}

}  // namespace
}  // namespace quillon::compose

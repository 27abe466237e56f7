// The address book: the entry dialog (its fields, the address rule, the
// moves between fields), the entries kept in the start directory, and the
// netmail form taking an entry by its quick key.

#include "compose/address_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "compose/composer.h"
#include "compose/header_form.h"
#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "support/compose_bench.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::compose {
namespace {

using testing::kScanF10;
using testing::kScanUp;

// Rows first..last of a recorded screen, each with its line end.
std::string rowsOf(const std::string& shot, int first, int last) {
    std::string out;
    size_t at = 0;
    for (int row = 1; row <= last && at < shot.size(); ++row) {
        const size_t end = std::min(shot.find('\n', at), shot.size() - 1);
        if (row >= first) out += shot.substr(at, end - at + 1);
        at = end + 1;
    }
    return out;
}

class AddressBook : public ::testing::Test {
protected:
    testing::ComposeBench bench;  // language, colours, the headless screen, a start directory
    std::filesystem::path book() const { return bench.dir.path() / kAddressBookFile; }
};

TEST_F(AddressBook, TheDialogShowsTheEntryAndKeepsItOnEscape) {
    // Quick key, comment, name, the address (read back by the address
    // rule), Internet address, subject, then the first line; Enter there
    // stays on it, Up goes back to the subject, which is typed over.
    bench.rec->type("bob\rMy uplink\rBob Smith\r2:280/1\rbob@example.org\rPing\rHello Bob\r\r")
        .extended(kScanUp)
        .type("Pong")
        .extended(kScanF10)
        .key(0x1b);
    const std::string before = testing::screenRows(2, 25);
    EXPECT_TRUE(editAddressBookEntry());
    EXPECT_EQ(testing::screenRows(2, 25), before) << "the screen is put back";

    // The last look at the dialog, before Escape.
    // The window from column 40 - 39 to 40 + 40, rows 8 to 21; the fields at
    // column 13, the first line under its label; Escape came while the
    // subject was edited again after F10.
    EXPECT_EQ(rowsOf(bench.rec->shots.back(), 8, 21), R"(┌─────────────────────────── Edit address book entry ──────────────────────────┐
│                                                                              │
│ Quickkey: bob                                                                │
│ Comment : My uplink                                                          │
│ To field: Bob Smith                                                          │
│ Fidonet : 2:280/1.0                                                          │
│ Internet: bob@example.org                                                    │
│ Subject : Pong░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ │
│                                                                              │
│ First line of message text:                                                  │
│ Hello Bob                                                                    │
│                                                                              │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘
)");

    const std::optional<AddressBookEntry> e = findAddressBookEntry("BOB");
    ASSERT_TRUE(e);
    EXPECT_EQ(fieldText(e->toName), "Bob Smith");
    EXPECT_EQ(fidoAddressText(e->address), "2:280/1.0");
    EXPECT_EQ(fieldText(e->internetAddress), "bob@example.org");
    EXPECT_EQ(fieldText(e->subject), "Pong");
    EXPECT_EQ(fieldText(e->firstLine), "Hello Bob");
    EXPECT_EQ(fieldText(e->comment), "My uplink");
}

TEST_F(AddressBook, AnEmptyAddressIsZeroAndUpStaysOnTheFirstField) {
    // Up on the quick key stays there; three Enters reach the address,
    // which is left empty.
    bench.rec->extended(kScanUp).type("k\r\r\r\r").key(0x1b);
    EXPECT_TRUE(editAddressBookEntry());
    EXPECT_NE(testing::lineWith(bench.rec->shots.back(), " Fidonet : 0:0/0.0 "), "");
    const std::optional<AddressBookEntry> e = findAddressBookEntry("k");
    ASSERT_TRUE(e);
    EXPECT_EQ(fidoAddressText(e->address), "0:0/0.0");
}

TEST_F(AddressBook, EntriesAreReplacedByQuickKeyAndOnlyKeptWithOne) {
    AddressBookEntry a{};
    setFieldText(a.quickKey, "sam");
    setFieldText(a.toName, "Sam One");
    AddressBookEntry b{};
    setFieldText(b.quickKey, "ann");
    setFieldText(b.toName, "Ann Two");
    ASSERT_TRUE(keepAddressBookEntry(a));
    ASSERT_TRUE(keepAddressBookEntry(b));
    setFieldText(a.quickKey, "SAM");
    setFieldText(a.toName, "Sam Three");
    ASSERT_TRUE(keepAddressBookEntry(a));
    const std::vector<AddressBookEntry> all = loadAddressBook();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(fieldText(all[0].toName), "Ann Two");
    EXPECT_EQ(fieldText(all[1].toName), "Sam Three");

    // A dialog left without a quick key keeps nothing.
    bench.rec->type("\rA comment").key(0x1b);
    EXPECT_TRUE(editAddressBookEntry());
    EXPECT_EQ(loadAddressBook().size(), 2u);
    // Lines that are no entries are passed over.
    testing::writeFile(book(), testing::readFile(book()) + "rubbish\n\tno key\t\t\t\t\t\n");
    EXPECT_EQ(loadAddressBook().size(), 2u);
}

TEST_F(AddressBook, AnEntryThatCannotBeWrittenSaysSoAndLeavesTheFileWhole) {
    AddressBookEntry a{};
    setFieldText(a.quickKey, "sam");
    ASSERT_TRUE(keepAddressBookEntry(a));
    const std::string old = testing::readFile(book());
    // The scratch name is taken by a directory: the new file cannot be made.
    std::filesystem::create_directory(book().string() + ".new");
    bench.rec->type("zed").key(0x1b).type("\r");
    EXPECT_FALSE(editAddressBookEntry());
    EXPECT_EQ(testing::readFile(book()), old);
    bool said = false;
    for (const std::string& s : bench.rec->shots) said = said || s.find("could not be written") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(AddressBook, TheNetmailFormTakesAnEntryByItsQuickKey) {
    AddressBookEntry e{};
    setFieldText(e.quickKey, "bob");
    setFieldText(e.toName, "Bob Smith");
    e.address = {2, 280, 1, 0};
    setFieldText(e.internetAddress, "bob@example.org");
    setFieldText(e.subject, "From the book");
    ASSERT_TRUE(keepAddressBookEntry(e));

    FormState form;
    form.mode = COMPOSE_NEW;
    form.area_title = "Netmail";
    form.from = "John Doe";
    form.attributes = msgbase::AA_NETWORKED | msgbase::AA_NETMAIL;
    bench.rec->type("BOB\r").extended(kScanF10);
    EXPECT_EQ(runHeaderForm(form), FormResult::Accepted);
    EXPECT_EQ(form.to, "Bob Smith");
    EXPECT_EQ(fidoAddressText(form.address), "2:280/1.0");
    EXPECT_EQ(form.subject, "From the book");

    // An Internet area takes the Internet address and keeps a typed subject.
    FormState mail;
    mail.mode = COMPOSE_NEW;
    mail.from = "John Doe";
    mail.subject = "Mine";
    mail.attributes = msgbase::AA_NETWORKED | msgbase::AA_NETMAIL | msgbase::AA_INTERNET;
    bench.rec->type("bob\r").extended(kScanF10);
    EXPECT_EQ(runHeaderForm(mail), FormResult::Accepted);
    EXPECT_EQ(mail.to, "bob@example.org");
    EXPECT_EQ(mail.subject, "Mine");

    // An echo area takes no entry: "bob" is a name there.
    FormState echo;
    echo.mode = COMPOSE_NEW;
    echo.from = "John Doe";
    echo.attributes = msgbase::AA_NETWORKED;
    bench.rec->type("bob\r").extended(kScanF10);
    EXPECT_EQ(runHeaderForm(echo), FormResult::Accepted);
    EXPECT_EQ(echo.to, "bob");
}

}  // namespace
}  // namespace quillon::compose

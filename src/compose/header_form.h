#pragma once
// The composer's screens: the header form (private flag, From, To,
// Subject, the netmail address, the options and the netmail attributes),
// the menu after the editor, and the question whether to edit.
//
// The form is a window 80 columns wide from row 6: one field a row from
// row 7, the import line under them, then the options box and, for
// netmail, the attribute box beside it, joined to the window's frame.
// Options toggle with Alt + their hot key while any field is edited,
// netmail attributes with Ctrl + theirs; an item that does not apply is
// dimmed.

#include <cstdint>
#include <string>

#include "compose/composer.h"
#include "msgbase/packet.h"

namespace quillon::compose {

enum class FormResult { Accepted, Cancelled, AreaChanged };

// Everything the form shows and edits.
struct FormState {
    int mode = COMPOSE_NEW;
    bool second_pass = false;
    bool carbon_series = false;
    bool crosspost_series = false;
    int area = 0;  // 0: not found
    std::string area_tag;
    std::string area_title;
    uint16_t attributes = 0;  // AA_* of the area
    bool is_private = false;
    std::string from, to, subject;
    FidoAddress address;
    ComposeOptions options;
    int name_limit = 35;
    int subject_limit = 71;
    msgbase::NetmailPermissions netmail_permissions;

    // Networked and netmail, not Internet: the form shows the address and
    // the netmail attributes.
    bool netmailForm() const {
        return (attributes & msgbase::AA_NETWORKED) && (attributes & msgbase::AA_NETMAIL) &&
               !(attributes & msgbase::AA_INTERNET);
    }
    bool internet() const { return attributes & msgbase::AA_INTERNET; }
    bool inSeries() const { return carbon_series || crosspost_series; }
};

// The fields in the order of the form.
enum class FormField { Private, From, To, Subject, Address };

// Runs the form until it is accepted (Enter on the last field, F10),
// cancelled (Escape; in a second pass Escape accepts), or another area is
// chosen with Alt-A (form.area is then that area).
FormResult runHeaderForm(FormState& form);
// Draws the form as it stands (the tests and runHeaderForm).
void drawHeaderForm(const FormState& form);
// The fields Tab and Enter visit, in order.
std::vector<FormField> usableFields(const FormState& form);

// The option and attribute toggles (index into the option list of the
// form: import, signature, no tagline, ROT13, remove blanks, crosspost,
// carbon list, carbon copies, PGP; attributes: crash, direct, immediate,
// file attach, file request, hold, kill/sent).
void toggleOption(FormState& form, int index);
void toggleNetmailAttribute(FormState& form, int index);

// The menu after the editor: 1 save, 2 edit again, 3 discard, 4 save.
int runPostEditMenu(FormState& form);

// "Edit the message text? (Y/n)": Enter and yes give true, Escape and no
// false.
bool askEditQuestion();

}  // namespace quillon::compose

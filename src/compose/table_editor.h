#pragma once
// The screens of the translation tables: the list of the tables in
// "TABLES.DAT" (pick one, add, delete, edit) and the editor of one table's
// 256 translations, its name and its type.

#include <string>

#include "compose/translation_tables.h"

namespace quillon::compose {

// The list of the tables in the start directory's "TABLES.DAT" (made when
// missing, from the installed copy when there is one). Enter puts the
// current table's name and table into the outputs given; D puts an empty
// name and the identity table there; Escape leaves them. True when the
// outputs were written. Nothing happens when the file can neither be opened
// nor made.
bool selectTable(std::string* name_out, TranslationTable* table_out);

// The editor of one table; the record is changed in place (the caller
// writes it back).
void editTable(TranslationTableRecord& record);

// "Really delete translation table?"; true for yes.
bool askDeleteTable();

}  // namespace quillon::compose

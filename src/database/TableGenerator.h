#pragma once

#include "database/DataRequests.h"

#include <optional>

namespace kivo {

// The fields of a table from the rows of its "Fields:" editor: rows whose type, trimmed, is one
// of the five type words, in row order, with trimmed names and type words. Rows with a blank
// name and rows that repeat an earlier field's name (whatever the case) are left out, since
// they would give two inputs of one name on a form.
std::vector<TField> tableFieldsFromRows(const std::vector<TFieldRow>& rows);

// Creates a table: its New Record, Change Record and View All forms (in that order, each a new
// window that is current while it is filled) and its rows on the user types' Overview forms
// and on the main window. Returns the table's index.
int CreateTable(TDataContext& context, const TTableRequest& request);

// The permissions New Table starts with: every user type may do everything, except the guest
// (a first user type without a password, with accounts that sign in after it). The first user
// type's rows go on the main window, where the login is, and would open the records to anyone
// before signing in.
std::vector<TPermissions> newTablePermissions(const TProject& project);

// The key field a table's View All grid finds its records by (its declared primary key).
QString tablePrimaryKey(const TProject& project, int tableIndex);
// The database a table's generated steps use; nothing when they name none.
std::optional<TConnectionSettings> tableConnection(const TProject& project, int tableIndex);
// The database of the project's first table that names one; empty settings when none does.
// A new table or user type starts from it, not from what another project used.
TConnectionSettings projectConnection(const TProject& project);

// Sets a table's name, fields and permissions and the View All grid's key field; its generated
// forms stay as they are otherwise.
void EditTable(TProject& project, int tableIndex, const TTableRequest& request);

// Removes the items the generator placed for a table on the Overview forms and the main
// window, then the table itself; its three forms stay in the project. The caller clears the
// designer's selection first and shows the current window again afterwards.
void DeleteTable(TProject& project, int tableIndex);

// The rows a table adds to the Overview forms of the user types it grants Read or Write and,
// by the first user type's permissions, to the main window.
void addTableRows(TDataContext& context, int tableIndex);

} // namespace kivo

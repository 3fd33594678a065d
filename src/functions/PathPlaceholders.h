#pragma once

#include <QString>

#include <vector>

namespace kivo {

// The ">" menus beside file name and database location fields: each entry replaces the field's
// text with a folder placeholder that the built program resolves when it runs.
struct TPathPlaceholder
{
    QString menuText; // "My Documents Folder"
    QString inserted; // "[My Documents]\"
};

// In menu order: My Documents, All Users Documents, Program Files, the program's folder,
// Desktop.
const std::vector<TPathPlaceholder>& pathPlaceholderMenu();

} // namespace kivo

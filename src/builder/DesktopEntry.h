#pragma once

#include <QString>

namespace kivo {

class TProject;

// A desktop menu entry for a saved program, so that it appears in the user's applications menu
// with its own icon, like any other program on the computer.
struct DesktopEntryResult
{
    bool ok = false;
    QString entryPath;     // the .desktop file beside the program
    QString iconPath;      // the program's icon as PNG beside it
    QString menuEntryPath; // the copy in the user's applications folder
    QString error;         // one sentence for the user when ok is false
};

// The text of the entry: the program's title as its name (the file's name when the program
// has no title), the program as its command, run from its own folder.
QString desktopEntryText(const QString& name, const QString& programPath, const QString& iconPath);

// Quotes a path for the Exec line of a desktop entry.
QString desktopExecArgument(const QString& path);

// Writes "<program>.desktop" and "<program>.png" beside the program and copies the entry into
// applicationsFolder (the user's own, $XDG_DATA_HOME/applications, when empty).
DesktopEntryResult writeDesktopEntry(const TProject& project, const QString& programPath,
                                     const QString& applicationsFolder = QString());

// $XDG_DATA_HOME/applications, or ~/.local/share/applications.
QString userApplicationsFolder();

} // namespace kivo

#pragma once

#include "model/GlobalValuesU.h"

#include <QStringList>

namespace kivo {

// The project's program windows as the "Program Windows" dialog changes them. These operations
// change only the model and the designer state; re-rendering the surface, the undo history and
// the tree are the caller's business.

// The window names in index order, as the dialog lists them.
QStringList windowNames(const TProject& project);

// The name a window added at the given index gets: "Window" followed by the index. After a
// deletion another window may already carry that name (names are not renumbered); then the next
// free number is taken, because steps and the built program find windows by name.
QString newWindowName(const TProject& project, int index);

// Adds a window with the defaults of a new window and its own name at the end and makes it the
// current window. An item still being edited on the window left behind is written back into
// that window first, so its edits are kept and never land on the new one. Returns the index of
// the new window.
int NewWindow(TProject& project, TDesignerState& state);

struct DeleteResult
{
    bool deleted = false;        // the model changed
    bool currentChanged = false; // the surface must show the (new) current window again
};

// Deletes the window at a position of the dialog's list; the windows after it move down one
// place and keep their names. A position outside the list (-1: nothing selected) does nothing.
//
// The current window stays the same window when another one goes (its index shifts when an
// earlier one is deleted). When the current window itself goes, the window that took its place
// becomes current, or the one before it when it was the last; the item being edited on it is
// dropped with it. The project always keeps a first window: deleting the only window replaces
// it by a fresh, empty "MainWindow", as a new project starts.
DeleteResult DeleteWindow(TProject& project, TDesignerState& state, int listPosition);

// Why a window cannot take a name: another window has it (in any case: scripts find windows
// whatever the case), or it holds anything but letters, digits, "_" and "-" (steps name windows
// in "Window.Item"). Empty when the name is fine.
QString windowNameProblem(const TProject& project, int index, const QString& name);

// Gives the window at index its new name, and every reference to it in the project follows
// (steps, conditions, database steps, navigators, scripts: see ProjectReferences), so the built
// program still finds what the steps meant. A refused name changes nothing.
void renameWindow(TProject& project, TDesignerState& state, int index, const QString& newName);

} // namespace kivo

#pragma once

#include "engine/ProgramHost.h"

class QAction;
class QLabel;
class QWidget;

namespace kivo {

// Where an item action finds what it works on.
struct ItemActionTarget
{
    // The item's widget; nullptr for a main menu entry.
    QWidget* widget = nullptr;
    // The menu entry of a main menu entry item; nullptr otherwise.
    QAction* menuEntry = nullptr;
    // "Add A File Path Using An Open Dialog" opens no dialog in automated runs: it is then as
    // if the user cancelled it.
    bool dialogsAllowed = true;
};

// The item actions on the widgets that show the items: captions, texts, pictures, radio
// options, check boxes and lists, text lists, tabs, numbers, dates, menu entries, image
// buttons and track bars. Line, option and tab numbers count from 1. A number that names no
// line, a value that cannot be read as what the item shows, or an action the item cannot take
// fails with a reason the program's user can act on; the widget is then left as it was.
class ItemActions
{
public:
    static HostResult run(const ItemActionRequest& request, const ItemActionTarget& target);
    // A label's new text; a label that is not aligned grows to show it, as it was sized to its
    // text when the program started.
    static void setLabelText(QLabel* label, const QString& text);
};

} // namespace kivo

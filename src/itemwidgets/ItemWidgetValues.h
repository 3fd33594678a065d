#pragma once

#include "functions/PairList.h"
#include "model/ItemU.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;

#include <functional>
#include <vector>

namespace kivo {

// How the item values that hold more than one thing are read for display. The designer and the
// built program share these so that a list or a date looks the same in both.

// The separator after every entry of a list value is kListSeparator (functions/PairList.h).

// The entries of a list value. Text after the last separator still counts as an entry, so a
// list whose final separator was lost keeps its last entry.
QStringList splitItemList(const QString& list);

struct CheckListEntry
{
    QString text;
    bool checked = false;
};

// Check list entries carry a state letter, "t" checked and "f" unchecked. An entry without one
// (an empty entry, or one typed by hand) is shown whole and unchecked.
std::vector<CheckListEntry> splitCheckList(const QString& list);

struct TabEntry
{
    QString caption;
    QString internalName; // "___N_k"; empty when the caption list ends after a caption
};

// Tab caption and internal name pairs of a Page Control.
std::vector<TabEntry> splitTabList(const QString& list);

// A stored selection counted from 1 as a row counted from 0; -1 when it selects nothing
// (0, negative or past the end).
int rowFromIndex(int index, int count);

// Reads a date written with some system's short date format: this system's first, then the
// common day-month, month-day and ISO orders. An invalid date when nothing fits.
QDate parseShortDate(const QString& text);
// What a Calendar shows when its date cannot be read.
QDate calendarDefaultDate();

// The installed family that stands in for a family name stored in a project (projects name
// the families of the system they were made on). Installed names are used as they are.
QString installedFontFamily(const QString& storedName);
// The font of an item's text: an empty name is the default "MS Sans Serif", a size of 0 the
// default 8 points.
QFont itemFont(const TFont_& font);
// The colour of an item's text; invalid for the default colour (stored as 0).
QColor itemFontColor(const TFont_& font);

// Loads a picture file the way the designer does: the extension (any case) picks the decoder
// among ".bmp", ".jpg", ".png" and ".gif"; other files, missing files and pictures that do
// not decode give a null pixmap.
// A picture that a built program has not yet written out of its document is written first.
QPixmap loadItemPicture(const QString& path);

// Whether any of these picture files is still to be written out of the program's document.
bool picturesWait(const QStringList& paths);
// Runs apply when the widget is first shown (at once when it is visible already), so that a
// window nobody opens never has its pictures written and decoded. A later
// cancelWhenFirstShown() drops it, for a picture set in the meantime.
void whenFirstShown(QWidget* widget, std::function<void()> apply);
void cancelWhenFirstShown(QWidget* widget);
// apply at once, or when the widget is first shown if one of the pictures still waits.
void applyPictures(QWidget* widget, const QStringList& paths, std::function<void()> apply);

} // namespace kivo

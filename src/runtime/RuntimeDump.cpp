/*
 * Builds a JSON description of a running window for automated checks. describeWindow records the
 * window's name, title, icon sizes, frame and client rectangles, flags, state, background and
 * top-level menu captions. It then walks the window's placed items and merges each widget's
 * description from describeWidget with the item's design name, kind, index and container.
 * describeWidget records facts every widget has, then adds the values shown by the first widget
 * class that matches in a fixed order. write adds the list of extracted files to the window
 * description and saves it through QSaveFile, so a failed write never leaves a half-written file
 * at the path.
 */
#include "runtime/RuntimeDump.h"

#include "itemwidgets/ItemWidgetDbGrid.h"
#include "itemwidgets/ItemWidgetImageButton.h"
#include "itemwidgets/ItemWidgetLongText.h"
#include "itemwidgets/ItemWidgetMediaPlayer.h"
#include "itemwidgets/ItemWidgetNavigator.h"
#include "itemwidgets/ItemWidgetNumberField.h"
#include "itemwidgets/ItemWidgetPanel.h"
#include "itemwidgets/ItemWidgetPicture.h"
#include "itemwidgets/ItemWidgetPlaceholder.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "runtime/DbGridRecords.h"
#include "runtime/RuntimeWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace kivo {

namespace {

// Flattens a rectangle into four integer keys: a rectangle at (10, 20) sized 300 by 200 becomes
// {"x": 10, "y": 20, "width": 300, "height": 200}.
QJsonObject rectObject(const QRect& rect)
{
    return {{QStringLiteral("x"), rect.x()},
            {QStringLiteral("y"), rect.y()},
            {QStringLiteral("width"), rect.width()},
            {QStringLiteral("height"), rect.height()}};
}

// Returns one array of cell texts per row. A cell that has no item is written as an empty string,
// so every row has exactly columnCount entries and each position lines up with the headers.
QJsonArray cellsOf(const QTableWidget* table)
{
    QJsonArray rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QJsonArray cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* cell = table->item(row, column);
            cells.append(cell ? cell->text() : QString());
        }
        rows.append(cells);
    }
    return rows;
}

// Writes the entry texts, their checked flags and the current row into out. The "checked" array is
// added only when at least one entry carries check-state data, so a plain list is not reported as
// a list of unchecked boxes. currentRow is -1 when nothing is selected.
void describeList(const QListWidget* list, QJsonObject& out)
{
    QJsonArray entries;
    QJsonArray checked;
    bool checkable = false;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* entry = list->item(row);
        entries.append(entry->text());
        checkable = checkable || entry->data(Qt::CheckStateRole).isValid();
        checked.append(entry->checkState() == Qt::Checked);
    }
    out.insert(QStringLiteral("entries"), entries);
    if (checkable)
        out.insert(QStringLiteral("checked"), checked);
    out.insert(QStringLiteral("currentIndex"), list->currentRow());
}

// An invalid color, meaning none was set, becomes an empty string, so a missing color is told
// apart from every real color name.
QString colorName(const QColor& color)
{
    return color.isValid() ? color.name() : QString();
}

} // namespace

// Every widget gets its class name, geometry, tool tip and font. "hidden" is true only when the
// widget itself was hidden. "shown" is true only when it is visible on screen, which also needs
// all its parents shown.
QJsonObject RuntimeDump::describeWidget(const QWidget* widget)
{
    QJsonObject out;
    out.insert(QStringLiteral("class"), QString::fromLatin1(widget->metaObject()->className()));
    out.insert(QStringLiteral("geometry"), rectObject(widget->geometry()));
    out.insert(QStringLiteral("hidden"), widget->isHidden());
    out.insert(QStringLiteral("shown"), widget->isVisible());
    out.insert(QStringLiteral("toolTip"), widget->toolTip());
    const QFont font = widget->font();
    out.insert(QStringLiteral("font"),
               QJsonObject{{QStringLiteral("family"), font.family()},
                           {QStringLiteral("pixelSize"), font.pixelSize()},
                           {QStringLiteral("bold"), font.bold()},
                           {QStringLiteral("italic"), font.italic()},
                           {QStringLiteral("underline"), font.underline()},
                           {QStringLiteral("strikeOut"), font.strikeOut()}});

    // Only the first branch that matches adds fields, so a class that matches an earlier branch
    // never reaches a later one. ItemDbGrid is tested before QTableWidget, and ItemImageButton
    // before QAbstractButton. Moving a branch can change which fields a widget gets.
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        out.insert(QStringLiteral("text"), edit->text());
        out.insert(QStringLiteral("password"), edit->echoMode() == QLineEdit::Password);
        out.insert(QStringLiteral("readOnly"), edit->isReadOnly());
        out.insert(QStringLiteral("maxLength"), edit->maxLength());
    } else if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
        out.insert(QStringLiteral("text"), box->toPlainText());
        out.insert(QStringLiteral("readOnly"), box->isReadOnly());
        out.insert(QStringLiteral("verticalScrollBar"),
                   box->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
        out.insert(QStringLiteral("horizontalScrollBar"),
                   box->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
    } else if (const auto* spin = qobject_cast<const ItemNumberField*>(widget)) {
        out.insert(QStringLiteral("value"), spin->value());
        out.insert(QStringLiteral("decimals"), spin->decimals());
        out.insert(QStringLiteral("text"), spin->shownText());
        out.insert(QStringLiteral("minimum"), spin->minimum());
        out.insert(QStringLiteral("maximum"), spin->maximum());
    } else if (const auto* dateEdit = qobject_cast<const QDateEdit*>(widget)) {
        out.insert(QStringLiteral("date"), dateEdit->date().toString(Qt::ISODate));
    } else if (const auto* calendar = qobject_cast<const QCalendarWidget*>(widget)) {
        out.insert(QStringLiteral("date"), calendar->selectedDate().toString(Qt::ISODate));
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        QJsonArray entries;
        for (int i = 0; i < combo->count(); ++i)
            entries.append(combo->itemText(i));
        out.insert(QStringLiteral("entries"), entries);
        out.insert(QStringLiteral("currentIndex"), combo->currentIndex());
        out.insert(QStringLiteral("editable"), combo->isEditable());
    } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
        describeList(list, out);
    } else if (const auto* records = qobject_cast<const ItemDbGrid*>(widget)) {
        // dbGridCells gives the header row first, then one row per record. "rows" therefore counts
        // records only: a header plus 3 records gives 3. "columns" is the header's length, and
        // "cells" starts from index 1.
        const QList<QStringList> rows = dbGridCells(*records);
        out.insert(QStringLiteral("rows"), int(rows.size()) - 1);
        out.insert(QStringLiteral("columns"), int(rows[0].size()));
        QJsonArray cells;
        for (qsizetype row = 1; row < rows.size(); ++row)
            cells.append(QJsonArray::fromStringList(rows[row]));
        out.insert(QStringLiteral("cells"), cells);
        out.insert(QStringLiteral("headers"), QJsonArray::fromStringList(rows[0]));
        out.insert(QStringLiteral("currentIndex"), records->selectedRow());
    } else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
        out.insert(QStringLiteral("rows"), table->rowCount());
        out.insert(QStringLiteral("columns"), table->columnCount());
        out.insert(QStringLiteral("cells"), cellsOf(table));
        QJsonArray headers;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* header = table->horizontalHeaderItem(column);
            headers.append(header ? header->text() : QString());
        }
        out.insert(QStringLiteral("headers"), headers);
    } else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
        // Each tab contributes its caption to "entries" and the object name of its page widget to
        // "pages", in tab order.
        QJsonArray captions;
        QJsonArray pages;
        for (int i = 0; i < tabs->count(); ++i) {
            captions.append(tabs->tabText(i));
            pages.append(tabs->widget(i)->objectName());
        }
        out.insert(QStringLiteral("entries"), captions);
        out.insert(QStringLiteral("pages"), pages);
        out.insert(QStringLiteral("currentIndex"), tabs->currentIndex());
    } else if (const auto* imageButton = qobject_cast<const ItemImageButton*>(widget)) {
        // Only whether a mouse-off picture is set is recorded, as a boolean; the picture itself is
        // not written.
        out.insert(QStringLiteral("picture"),
                   !imageButton->picture(ItemImageButton::State::MouseOff).isNull());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        out.insert(QStringLiteral("text"), button->text());
        if (button->isCheckable())
            out.insert(QStringLiteral("checked"), button->isChecked());
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        out.insert(QStringLiteral("text"), labelText(label));
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        out.insert(QStringLiteral("text"), group->title());
        QJsonArray entries;
        int checkedRow = -1;
        const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
        for (qsizetype i = 0; i < radios.size(); ++i) {
            entries.append(radios[i]->text());
            if (radios[i]->isChecked())
                checkedRow = static_cast<int>(i);
        }
        if (!radios.isEmpty()) {
            out.insert(QStringLiteral("entries"), entries);
            out.insert(QStringLiteral("currentIndex"), checkedRow);
        }
        // The background color is added only for the ItemGroupBox class; other group boxes carry
        // no "background" key.
        if (const auto* colored = qobject_cast<const ItemGroupBox*>(widget))
            out.insert(QStringLiteral("background"), colorName(colored->background()));
    } else if (const auto* panel = qobject_cast<const ItemPanel*>(widget)) {
        out.insert(QStringLiteral("text"), panel->caption());
        out.insert(QStringLiteral("border"), panel->border());
        out.insert(QStringLiteral("background"), colorName(panel->background()));
    } else if (const auto* picture = qobject_cast<const ItemPicture*>(widget)) {
        out.insert(QStringLiteral("picture"), !picture->picture().isNull());
    } else if (const auto* bar = qobject_cast<const ItemTrackBar*>(widget)) {
        out.insert(QStringLiteral("value"), bar->value());
        out.insert(QStringLiteral("picture"), !bar->groovePicture().isNull());
    } else if (const auto* placeholder = qobject_cast<const ItemPlaceholder*>(widget)) {
        out.insert(QStringLiteral("text"), placeholder->source());
    } else if (const auto* player = qobject_cast<const ItemMediaPlayer*>(widget)) {
        out.insert(QStringLiteral("text"), player->source());
    } else if (const auto* navigator = qobject_cast<const ItemNavigator*>(widget)) {
        QJsonArray entries;
        // A navigator lists the tool tips of its buttons, in the order buttons() returns them.
        for (const QToolButton* button : navigator->buttons())
            entries.append(button->toolTip());
        out.insert(QStringLiteral("entries"), entries);
    }
    return out;
}

// Combines the window's own facts with one entry per placed item. Each entry starts from
// describeWidget and gets the design item's name, kind, index and container added on top.
QJsonObject RuntimeDump::describeWindow(const RuntimeWindow& window)
{
    QJsonObject out;
    out.insert(QStringLiteral("name"), window.objectName());
    out.insert(QStringLiteral("title"), window.windowTitle());
    QJsonArray iconSizes;
    // When the window has no icon of its own, the application icon is described instead. Only the
    // widths of its available sizes are listed.
    const QIcon icon = window.windowIcon().isNull() ? qApp->windowIcon() : window.windowIcon();
    for (const QSize& size : icon.availableSizes())
        iconSizes.append(size.width());
    out.insert(QStringLiteral("iconSizes"), iconSizes);
    // "frame" includes the window decorations; "client" is the area inside them. Comparing the two
    // shows the size of the frame.
    out.insert(QStringLiteral("frame"), rectObject(window.frameGeometry()));
    out.insert(QStringLiteral("client"), rectObject(window.geometry()));
    // The size the design asked for, kept apart from the live geometry so that a check can see
    // whether the window was laid out as designed.
    out.insert(QStringLiteral("designedWidth"), window.designedSize().width());
    out.insert(QStringLiteral("designedHeight"), window.designedSize().height());
    out.insert(QStringLiteral("surface"), rectObject(window.surface()->geometry()));

    const Qt::WindowFlags flags = window.windowFlags();
    out.insert(QStringLiteral("flags"),
               QJsonObject{
                   {QStringLiteral("frameless"), flags.testFlag(Qt::FramelessWindowHint)},
                   {QStringLiteral("tool"), (flags & Qt::WindowType_Mask) == Qt::Tool},
                   {QStringLiteral("staysOnTop"), flags.testFlag(Qt::WindowStaysOnTopHint)},
                   {QStringLiteral("closeButton"), flags.testFlag(Qt::WindowCloseButtonHint)},
                   {QStringLiteral("minimizeButton"), flags.testFlag(Qt::WindowMinimizeButtonHint)},
                   {QStringLiteral("maximizeButton"), flags.testFlag(Qt::WindowMaximizeButtonHint)},
                   {QStringLiteral("fixedSize"), window.minimumSize() == window.maximumSize()},
               });
    const Qt::WindowStates state = window.windowState();
    // Maximized wins when both the maximized and minimized flags are set; with neither set, the
    // state is "normal".
    out.insert(QStringLiteral("state"), state.testFlag(Qt::WindowMaximized)   ? "maximized"
                                        : state.testFlag(Qt::WindowMinimized) ? "minimized"
                                                                              : "normal");
    out.insert(QStringLiteral("background"),
               QJsonObject{
                   {QStringLiteral("color"), colorName(window.surface()->backgroundColor())},
                   {QStringLiteral("picture"), !window.surface()->backgroundPicture().isNull()},
                   {QStringLiteral("stretch"), window.surface()->stretchesPicture()},
               });
    QJsonArray menu;
    // Only a menu bar that is a direct child of the window is read, and only its top-level action
    // texts are listed, not the entries of its sub-menus.
    if (const QMenuBar* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (const QAction* action : bar->actions())
            menu.append(action->text());
    }
    out.insert(QStringLiteral("menu"), menu);

    QJsonArray items;
    const TWindow& design = window.design();
    for (const WindowItemWidgets::Placed& placed : window.items().placed) {
        // placed.index points into the design's item array. This is how the live widget is paired
        // with its design name and kind.
        const TItem& item = design.ArrItems[size_t(placed.index)];
        QJsonObject entry = describeWidget(placed.widget);
        entry.insert(QStringLiteral("name"), item.Name);
        entry.insert(QStringLiteral("kind"), item.ItemType);
        entry.insert(QStringLiteral("index"), placed.index);
        entry.insert(QStringLiteral("container"), placed.container);
        items.append(entry);
    }
    out.insert(QStringLiteral("items"), items);
    return out;
}

bool RuntimeDump::write(const QString& path, const RuntimeWindow& window,
                        const QStringList& extractedFiles)
{
    QJsonObject root = describeWindow(window);
    // The extracted files sit beside the window's keys in the same root object.
    root.insert(QStringLiteral("extractedFiles"), QJsonArray::fromStringList(extractedFiles));
    QSaveFile file(path);
    // If the file cannot be opened, false is returned and nothing is written.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson());
    // QSaveFile writes to a temporary file first. commit() moves it into place and reports failure
    // for any write error since open, so the return value covers the whole write.
    return file.commit();
}

} // namespace kivo

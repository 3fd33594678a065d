/*
 * Lets scripts read and write the properties of a running program's item widgets and call list
 * methods on them. Each entry point finds the Qt widget kind behind an item with qobject_cast. It
 * then either acts on that widget or returns a failure naming the property the item lacks. Drop
 * downs, list boxes and radio groups all go through ListView, which puts the three kinds behind
 * one row-based interface. Scripts count lines from 1 and ListView counts rows from 0, so read,
 * write and call check the 1-based number and subtract one before touching a row.
 */
#include "runtime/ScriptItemAccess.h"

#include "runtime/ItemActions.h"

#include "functions/ActionCatalogue.h"
#include "itemwidgets/ItemWidgetLongText.h"
#include "itemwidgets/ItemWidgetNumberField.h"
#include "itemwidgets/ItemWidgetPanel.h"
#include "itemwidgets/ItemWidgetPlaceholder.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "model/ItemU.h"
#include "runtime/web/WebItems.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Gives the script-facing name of a property for error messages; "?" is reached only for a value
// outside the enum.
const char* propertyName(ScriptProperty property)
{
    switch (property) {
    case ScriptProperty::Text:
        return "Text";
    case ScriptProperty::Visible:
        return "Visible";
    case ScriptProperty::Enabled:
        return "Enabled";
    case ScriptProperty::Left:
        return "Left";
    case ScriptProperty::Top:
        return "Top";
    case ScriptProperty::Width:
        return "Width";
    case ScriptProperty::Height:
        return "Height";
    case ScriptProperty::Checked:
        return "Checked";
    case ScriptProperty::ItemIndex:
        return "ItemIndex";
    case ScriptProperty::Value:
        return "Value";
    case ScriptProperty::Date:
        return "Date";
    case ScriptProperty::Url:
        return "Url";
    case ScriptProperty::ItemsCount:
        return "Items.Count";
    case ScriptProperty::Items:
        return "Items";
    case ScriptProperty::Title:
        return "Title";
    }
    return "?";
}

// The widget is not consulted, so every missing property gives the same message, e.g. asking a
// label for Checked gives "There is no Checked on this kind of item."
HostResult lacks(QWidget* widget, ScriptProperty property)
{
    Q_UNUSED(widget);
    return HostResult::failure(QStringLiteral("There is no %1 on this kind of item.")
                                   .arg(QLatin1String(propertyName(property))));
}

// index is the number the script used and count the lines the list has now, so the message speaks
// in the script's 1-based terms.
HostResult lineOutOfRange(int index, int count)
{
    return HostResult::failure(
        QStringLiteral("There is no line %1: the list has %2 line(s).").arg(index).arg(count));
}

// Returns the first QButtonGroup among the widget's children, or null when there is none; listOf
// asks for it only for radio group items.
QButtonGroup* radioButtons(QWidget* widget)
{
    return widget->findChild<QButtonGroup*>();
}

// The list a script's Items works on: a drop down's, a list's or a radio group's options.
struct ListView
{
    // listOf sets at most one of combo, list and radios, and every method below tests them in that
    // order.
    QComboBox* combo = nullptr;
    QListWidget* list = nullptr;
    QButtonGroup* radios = nullptr;
    // The item widget itself; radio buttons added by a script are parented to it and placed in its
    // layout.
    QWidget* owner = nullptr;
    // Only affects add: new lines of a check list get an unchecked check box.
    bool checkList = false;

    // False means the item has no list; every caller turns that into a lacks failure.
    bool valid() const { return combo || list || radios; }
    int count() const
    {
        if (combo)
            return combo->count();
        if (list)
            return list->count();
        return radios ? int(radios->buttons().size()) : 0;
    }
    // For combo and list, row must already be in range, which callers check; an unknown radio row
    // gives an empty text.
    QString at(int row) const
    {
        if (combo)
            return combo->itemText(row);
        if (list)
            return list->item(row)->text();
        return radios->button(row) ? radios->button(row)->text() : QString();
    }
    void set(int row, const QString& text)
    {
        if (combo)
            combo->setItemText(row, text);
        else if (list)
            list->item(row)->setText(text);
        else if (radios->button(row))
            radios->button(row)->setText(text);
    }
    // Gives -1 when nothing is selected; for radios, checkedId is the row because remove keeps ids
    // equal to positions.
    int current() const
    {
        if (combo)
            return combo->currentIndex();
        if (list)
            return list->currentRow();
        return radios->checkedId();
    }
    // select(-1) clears the selection; an exclusive button group does not let its checked button
    // be unchecked, so exclusivity is switched off around the uncheck.
    void select(int row)
    {
        if (combo) {
            combo->setCurrentIndex(row);
        } else if (list) {
            list->setCurrentRow(row);
        } else if (row < 0) {
            radios->setExclusive(false);
            if (radios->checkedButton())
                radios->checkedButton()->setChecked(false);
            radios->setExclusive(true);
        } else if (radios->button(row)) {
            radios->button(row)->setChecked(true);
        }
    }
    void add(const QString& text)
    {
        if (combo) {
            combo->addItem(text);
        } else if (list) {
            auto* line = new QListWidgetItem(text, list);
            if (checkList) {
                line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
                line->setCheckState(Qt::Unchecked);
            }
        } else {
            auto* radio = new QRadioButton(text, owner);
            // The id equals the count before adding, i.e. the new button's position at the end:
            // with three buttons it gets id 3.
            const int id = int(radios->buttons().size());
            radios->addButton(radio, id);
            // Only a vertical layout receives the button, with stretch 1 like its fellow rows;
            // otherwise the button keeps its default position in the owner.
            if (auto* column = qobject_cast<QVBoxLayout*>(owner->layout()))
                column->addWidget(radio, 1);
            // A child added to an already shown widget stays hidden until it is shown explicitly.
            radio->show();
        }
    }
    void remove(int row)
    {
        if (combo) {
            combo->removeItem(row);
        } else if (list) {
            delete list->takeItem(row);
        } else {
            // Removing row 1 of four buttons (ids 0–3) leaves three, which the loop renumbers 0,
            // 1, 2 in the group's order, so button(row) and checkedId still match positions.
            QAbstractButton* gone = radios->button(row);
            radios->removeButton(gone);
            delete gone;
            // Keep ids equal to positions.
            int id = 0;
            for (QAbstractButton* b : radios->buttons())
                radios->setId(b, id++);
        }
    }
    void clear()
    {
        if (combo) {
            combo->clear();
        } else if (list) {
            list->clear();
        } else {
            for (QAbstractButton* b : radios->buttons()) {
                radios->removeButton(b);
                delete b;
            }
        }
    }
};

// A widget cannot be both a combo box and a list widget, and radios are looked for only when it is
// neither and the item is a radio group.
ListView listOf(int itemType, QWidget* widget)
{
    ListView view;
    view.owner = widget;
    view.checkList = itemType == kItemCheckList;
    view.combo = qobject_cast<QComboBox*>(widget);
    view.list = qobject_cast<QListWidget*>(widget);
    if (!view.combo && !view.list && itemType == kItemRadioGroup)
        view.radios = radioButtons(widget);
    return view;
}

// The first matching widget kind wins. A list gives its current line or an empty text when none is
// current, and a placeholder gives its source. nullopt means the widget has no text, which read
// reports as lacks.
std::optional<QString> textOf(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return edit->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return labelText(label);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    if (auto* panel = qobject_cast<ItemPanel*>(widget))
        return panel->caption();
    if (auto* list = qobject_cast<QListWidget*>(widget))
        return list->currentItem() ? list->currentItem()->text() : QString();
    if (auto* page = qobject_cast<ItemPlaceholder*>(widget))
        return page->source();
    return std::nullopt;
}

// Covers the kinds textOf reads except list widgets, which have no settable text and so return
// false.
bool setTextOf(QWidget* widget, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A non-editable drop down selects the line with that text; findText gives -1 when none
        // matches, which leaves nothing selected.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget))
        ItemActions::setLabelText(label, text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else if (auto* panel = qobject_cast<ItemPanel*>(widget))
        panel->setCaption(text);
    else if (auto* page = qobject_cast<ItemPlaceholder*>(widget))
        page->setSource(text);
    else
        return false;
    return true;
}

} // namespace

// value is assigned only when the result is done; on failure the caller's value is left as it was.
HostResult ScriptItemAccess::read(int itemType, QWidget* widget, ScriptProperty property, int index,
                                  QVariant& value)
{
    switch (property) {
    case ScriptProperty::Text:
    case ScriptProperty::Title: {
        // Title reads the same text as Text, e.g. a group box's title or a panel's caption.
        const auto text = textOf(widget);
        if (!text)
            return lacks(widget, property);
        value = *text;
        return HostResult::done();
    }
    case ScriptProperty::Visible:
        // isHidden rather than isVisible, so an item that was not hidden reads as visible even
        // while its window is not yet shown.
        value = !widget->isHidden();
        return HostResult::done();
    case ScriptProperty::Enabled:
        value = widget->isEnabled();
        return HostResult::done();
    case ScriptProperty::Left:
        value = widget->x();
        return HostResult::done();
    case ScriptProperty::Top:
        value = widget->y();
        return HostResult::done();
    case ScriptProperty::Width:
        value = widget->width();
        return HostResult::done();
    case ScriptProperty::Height:
        value = widget->height();
        return HostResult::done();
    case ScriptProperty::Checked:
        if (auto* check = qobject_cast<QAbstractButton*>(widget); check && check->isCheckable()) {
            value = check->isChecked();
            return HostResult::done();
        }
        return lacks(widget, property);
    case ScriptProperty::Value:
        // With no decimals the value is handed over as an integer: 2.5 cannot occur, and 3.0 reads
        // as 3.
        if (auto* spin = qobject_cast<ItemNumberField*>(widget)) {
            // Whole numbers stay integers for scripts that compute with them.
            if (spin->decimals() == 0)
                value = int(qRound64(spin->value()));
            else
                value = spin->value();
            return HostResult::done();
        }
        if (auto* bar = qobject_cast<ItemTrackBar*>(widget)) {
            value = bar->value();
            return HostResult::done();
        }
        return lacks(widget, property);
    case ScriptProperty::Date:
        if (auto* calendar = qobject_cast<QCalendarWidget*>(widget)) {
            // Dates reach scripts as date-times at midnight.
            value = QDateTime(calendar->selectedDate(), QTime(0, 0));
            return HostResult::done();
        }
        if (auto* edit = qobject_cast<QDateEdit*>(widget)) {
            value = QDateTime(edit->date(), QTime(0, 0));
            return HostResult::done();
        }
        return lacks(widget, property);
    case ScriptProperty::Url:
        if (auto* page = qobject_cast<ItemPlaceholder*>(widget)) {
            value = page->source();
            return HostResult::done();
        }
        return lacks(widget, property);
    case ScriptProperty::ItemIndex:
    case ScriptProperty::ItemsCount:
    case ScriptProperty::Items: {
        const ListView list = listOf(itemType, widget);
        if (!list.valid())
            return lacks(widget, property);
        // ItemIndex is 1-based: row 0 reads 1, and no selection (-1) reads 0.
        if (property == ScriptProperty::ItemIndex)
            value = list.current() + 1;
        else if (property == ScriptProperty::ItemsCount)
            value = list.count();
        else if (index < 1 || index > list.count())
            return lineOutOfRange(index, list.count());
        else
            value = list.at(index - 1);
        return HostResult::done();
    }
    }
    return lacks(widget, property);
}

// Mirrors read; ItemsCount is read-only and falls through to lacks.
HostResult ScriptItemAccess::write(int itemType, QWidget* widget, ScriptProperty property,
                                   int index, const QVariant& value)
{
    switch (property) {
    case ScriptProperty::Text:
    case ScriptProperty::Title:
        return setTextOf(widget, value.toString()) ? HostResult::done() : lacks(widget, property);
    case ScriptProperty::Visible:
        widget->setVisible(value.toBool());
        return HostResult::done();
    case ScriptProperty::Enabled:
        widget->setEnabled(value.toBool());
        return HostResult::done();
    case ScriptProperty::Left:
        widget->move(value.toInt(), widget->y());
        return HostResult::done();
    case ScriptProperty::Top:
        widget->move(widget->x(), value.toInt());
        return HostResult::done();
    case ScriptProperty::Width:
    case ScriptProperty::Height: {
        const int size = value.toInt();
        // Sizes outside 0..100000 are refused, e.g. -5 gives "-5 is no size."
        if (size < 0 || size > 100000)
            return HostResult::failure(QStringLiteral("%1 is no size.").arg(size));
        if (property == ScriptProperty::Width)
            widget->resize(size, widget->height());
        else
            widget->resize(widget->width(), size);
        return HostResult::done();
    }
    case ScriptProperty::Checked:
        if (auto* check = qobject_cast<QAbstractButton*>(widget); check && check->isCheckable()) {
            check->setChecked(value.toBool());
            return HostResult::done();
        }
        return lacks(widget, property);
    case ScriptProperty::Value:
        if (auto* spin = qobject_cast<ItemNumberField*>(widget)) {
            spin->setValue(value.toDouble());
            return HostResult::done();
        }
        if (auto* bar = qobject_cast<ItemTrackBar*>(widget)) {
            bar->setValue(value.toInt());
            return HostResult::done();
        }
        return lacks(widget, property);
    case ScriptProperty::Date:
        if (auto* calendar = qobject_cast<QCalendarWidget*>(widget)) {
            calendar->setSelectedDate(value.toDateTime().date());
            return HostResult::done();
        }
        if (auto* edit = qobject_cast<QDateEdit*>(widget)) {
            edit->setDate(value.toDateTime().date());
            return HostResult::done();
        }
        return lacks(widget, property);
    case ScriptProperty::Url:
        // A browser of a running program opens the page, as its step does.
        if (WebItems::viewOf(widget)) {
            ItemActionRequest open;
            open.actionId = kActionBrowserOpen;
            open.values << value.toString();
            return WebItems::run(open, widget).value_or(HostResult::done());
        }
        if (auto* page = qobject_cast<ItemPlaceholder*>(widget)) {
            page->setSource(value.toString());
            return HostResult::done();
        }
        return lacks(widget, property);
    case ScriptProperty::ItemIndex:
    case ScriptProperty::Items: {
        ListView list = listOf(itemType, widget);
        if (!list.valid())
            return lacks(widget, property);
        if (property == ScriptProperty::ItemIndex) {
            const int row = value.toInt();
            // Unlike Items, 0 is accepted here: it selects row -1 and clears the selection, so the
            // allowed range is 0..count.
            if (row < 0 || row > list.count())
                return lineOutOfRange(row, list.count());
            list.select(row - 1);
        } else {
            if (index < 1 || index > list.count())
                return lineOutOfRange(index, list.count());
            list.set(index - 1, value.toString());
        }
        return HostResult::done();
    }
    // Items.Count cannot be written; the break leads to the lacks failure below.
    case ScriptProperty::ItemsCount:
        break;
    }
    return lacks(widget, property);
}

// All methods work on an item's list, so an item without one fails naming Items whatever the
// method is.
HostResult ScriptItemAccess::call(int itemType, QWidget* widget, ScriptItemMethod method,
                                  const QVariant& argument)
{
    ListView list = listOf(itemType, widget);
    if (!list.valid())
        return lacks(widget, ScriptProperty::Items);
    switch (method) {
    case ScriptItemMethod::ItemsAdd:
        // Adds at the end with no checks; an empty argument gives an empty line.
        list.add(argument.toString());
        return HostResult::done();
    case ScriptItemMethod::ItemsDelete: {
        const int row = argument.toInt();
        // Deleting takes the 1-based line number: with three lines, 1..3 are accepted and 0 or 4
        // fail.
        if (row < 1 || row > list.count())
            return lineOutOfRange(row, list.count());
        list.remove(row - 1);
        return HostResult::done();
    }
    case ScriptItemMethod::ItemsClear:
        list.clear();
        return HostResult::done();
    // Methods other than the three list methods fail the same way as an item without a list.
    default:
        return lacks(widget, ScriptProperty::Items);
    }
}

} // namespace kivo

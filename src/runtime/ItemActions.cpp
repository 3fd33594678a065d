/*
 * Carries out a running program's actions on the items of its windows. run checks the widget's
 * kind with qobject_cast for each action and returns a HostResult failure with a readable message
 * when the widget is missing, of another kind, or the given value cannot be used. Menu actions use
 * the target's menu entry before any widget check; web items get every other action first, and
 * media actions go to MediaPlayback. Values come from request.values, where a missing slot reads
 * as empty text; numbers the user types count from 1 and rowOf turns them into rows counted from
 * 0.
 */
#include "runtime/ItemActions.h"

#include "functions/ActionCatalogue.h"
#include "itemwidgets/ItemWidgetAlignLayout.h"
#include "itemwidgets/ItemWidgetImageButton.h"
#include "itemwidgets/ItemWidgetLongText.h"
#include "itemwidgets/ItemWidgetNumberField.h"
#include "itemwidgets/ItemWidgetPicture.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "model/DecimalNumbers.h"
#include "runtime/media/MediaPlayback.h"
#include "runtime/web/WebItems.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

// Track bar positions are percentages from 0 to 100, checked before setValue.
constexpr int kTrackBarLargest = 100;

QString itemText(const ItemActionRequest& request)
{
    // The item as the program names it, window and item joined by a point, as used in every
    // failure message.
    return QStringLiteral("%1.%2").arg(request.window, request.item);
}

QString value(const ItemActionRequest& request, int slot)
{
    // A missing slot gives empty text, so an action given no values reads "".
    return slot < request.values.size() ? request.values.at(slot) : QString();
}

HostResult notOfKind(const ItemActionRequest& request, const char* what)
{
    // For example "Main.Ok is not a button."
    return HostResult::failure(
        QStringLiteral("%1 is not %2.").arg(itemText(request), QLatin1String(what)));
}

// A number the user typed, counted from 1, as a row counted from 0; fails when no such line,
// option or tab exists.
HostResult rowOf(const ItemActionRequest& request, int count, const char* what, int& row)
{
    bool ok = false;
    // Spaces around the number are allowed, so " 2 " is read as 2.
    const int number = value(request, 0).trimmed().toInt(&ok);
    if (!ok)
        return HostResult::failure(QStringLiteral("\"%1\" is not a %2 number.")
                                       .arg(value(request, 0), QLatin1String(what)));
    if (number < 1 || number > count) {
        const QString range =
            count == 0 ? QStringLiteral("%1 has no %2s").arg(itemText(request), QLatin1String(what))
                       : QStringLiteral("%1 has %2s 1 to %3")
                             .arg(itemText(request), QLatin1String(what))
                             .arg(count);
        return HostResult::failure(QStringLiteral("There is no %1 %2: %3.")
                                       .arg(QLatin1String(what))
                                       .arg(number)
                                       .arg(range));
    }
    // A valid "2" gives row 1.
    row = number - 1;
    return HostResult::done();
}

HostResult readNumber(const ItemActionRequest& request, int& number)
{
    bool ok = false;
    // number is written even on failure, where it is 0.
    number = value(request, 0).trimmed().toInt(&ok);
    if (!ok)
        return HostResult::failure(
            QStringLiteral("\"%1\" is not a whole number.").arg(value(request, 0)));
    return HostResult::done();
}

// The number a step gives, rounded to the field's decimals as a spreadsheet cell shows it;
// a point or a comma may separate the decimals.
HostResult setNumberFieldValue(const ItemActionRequest& request, ItemNumberField& field)
{
    const std::optional<double> given = parseDecimalNumber(value(request, 0));
    if (!given)
        return HostResult::failure(
            QStringLiteral("\"%1\" is not a number.").arg(value(request, 0)));
    // With 2 decimals, 3.14159 becomes round(314.159) / 100 = 3.14.
    const double scale = std::pow(10.0, field.decimals());
    const double number = std::round(*given * scale) / scale;
    // The range is checked after rounding, so with a maximum of 10 and 2 decimals 9.996 rounds to
    // 10.00 and is accepted; the message shows the rounded number.
    if (number < field.minimum() || number > field.maximum())
        return HostResult::failure(QStringLiteral("%1 is outside the range of %2, %3 to %4.")
                                       .arg(decimalText(number, field.decimals()))
                                       .arg(itemText(request))
                                       .arg(decimalText(field.minimum(), field.decimals()))
                                       .arg(decimalText(field.maximum(), field.decimals())));
    field.setValue(number);
    return HostResult::done();
}

HostResult readDate(const ItemActionRequest& request, QDate& date)
{
    // Any text parseShortDate cannot read gives an invalid date, which is reported with the text
    // as given.
    date = parseShortDate(value(request, 0).trimmed());
    if (!date.isValid())
        return HostResult::failure(QStringLiteral("\"%1\" is not a date.").arg(value(request, 0)));
    return HostResult::done();
}

// Pictures from the web come without a telling extension: their content decides then.
QPixmap loadPicture(const QString& path)
{
    // A null result from both readers is returned as it is, and run reports the picture as
    // unreadable.
    QPixmap picture = loadItemPicture(path);
    if (picture.isNull()) {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        picture = QPixmap::fromImage(reader.read());
    }
    return picture;
}

HostResult runRadioAction(const ItemActionRequest& request, QWidget* widget)
{
    auto* group = qobject_cast<QGroupBox*>(widget);
    auto* buttons = group ? group->findChild<QButtonGroup*>() : nullptr;
    // A group box without a QButtonGroup child or without a layout is not treated as a radio
    // group; the add case relies on that layout.
    if (!buttons || !group->layout())
        return notOfKind(request, "a radio button group");
    // A snapshot taken before any change; ids equal each option's position.
    const QList<QAbstractButton*> options = buttons->buttons();
    switch (request.actionId) {
    case kActionRadioAdd: {
        auto* radio = new QRadioButton(value(request, 0), group);
        radio->setFont(group->font());
        // The new button's id is the old count, so three options give it id 3 and ids stay 0 to
        // n-1.
        buttons->addButton(radio, static_cast<int>(options.size()));
        static_cast<QBoxLayout*>(group->layout())->addWidget(radio, 1);
        radio->show();
        return HostResult::done();
    }
    case kActionRadioDelete: {
        int row = 0;
        if (HostResult result = rowOf(request, static_cast<int>(options.size()), "option", row);
            !result.ok())
            return result;
        // Buttons keep ids in option order, so the ones after the removed one move up.
        QAbstractButton* removed = buttons->button(row);
        buttons->removeButton(removed);
        delete removed;
        // The snapshot still holds the removed button, so the loop starts after it: with four
        // options, deleting the second gives the third and fourth ids 1 and 2.
        for (int id = row + 1; id < options.size(); ++id)
            buttons->setId(options.at(id), id - 1);
        return HostResult::done();
    }
    // Every option is removed and deleted; the group box and its layout stay.
    case kActionRadioClear:
        for (QAbstractButton* option : options) {
            buttons->removeButton(option);
            delete option;
        }
        return HostResult::done();
    default:
        return notOfKind(request, "a radio button group");
    }
}

HostResult runListAction(const ItemActionRequest& request, QWidget* widget, bool checkList)
{
    auto* list = qobject_cast<QListWidget*>(widget);
    if (!list)
        return notOfKind(request, checkList ? "a check list" : "a text list");
    const int count = list->count();
    int row = 0;
    switch (request.actionId) {
    case kActionCheckListChange:
    case kActionTextListChange:
        if (HostResult result = rowOf(request, count, "line", row); !result.ok())
            return result;
        // The line number comes from slot 0 and the new text from slot 1.
        list->item(row)->setText(value(request, 1));
        return HostResult::done();
    case kActionCheckListDelete:
    case kActionTextListDelete:
        if (HostResult result = rowOf(request, count, "line", row); !result.ok())
            return result;
        // takeItem detaches the entry from the list, so it is deleted here.
        delete list->takeItem(row);
        return HostResult::done();
    case kActionCheckListAdd:
    case kActionTextListAdd: {
        auto* entry = new QListWidgetItem(value(request, 0));
        if (checkList) {
            // Only check lists give new entries a check box, starting unchecked.
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
        list->addItem(entry);
        return HostResult::done();
    }
    default:
        return notOfKind(request, checkList ? "a check list" : "a text list");
    }
}

HostResult runMenuAction(const ItemActionRequest& request, QAction* entry)
{
    if (!entry)
        return HostResult::failure(
            QStringLiteral("%1 is not shown in a main menu.").arg(itemText(request)));
    // A caption change works on a disabled entry too.
    if (request.actionId == kActionMenuItemCaption) {
        entry->setText(value(request, 0));
        return HostResult::done();
    }
    // A disabled entry fails instead of being triggered, so a step cannot run a command the user
    // cannot choose.
    if (!entry->isEnabled())
        return HostResult::failure(
            QStringLiteral("The menu entry %1 is disabled.").arg(itemText(request)));
    entry->trigger();
    return HostResult::done();
}

HostResult chooseFilePath(const ItemActionRequest& request, QWidget* widget, bool dialogsAllowed)
{
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit)
        return notOfKind(request, "a text field");
    // Without dialogs the action succeeds and the text stays unchanged.
    if (!dialogsAllowed)
        return HostResult::done();
    // The dialog opens over the field's window, and the chosen path is shown with the platform's
    // separators.
    const QString path = QFileDialog::getOpenFileName(edit->window());
    // Cancelling the dialog leaves the text as it was.
    if (!path.isEmpty())
        edit->setText(QDir::toNativeSeparators(path));
    return HostResult::done();
}

} // namespace

HostResult ItemActions::run(const ItemActionRequest& request, const ItemActionTarget& target)
{
    QWidget* widget = target.widget;
    const QString text = value(request, 0);
    // Menu actions act on target.menuEntry, so they are handled before the widget is required.
    switch (request.actionId) {
    case kActionMenuItemCaption:
    case kActionMenuItemClick:
        return runMenuAction(request, target.menuEntry);
    default:
        break;
    }
    if (!widget)
        return HostResult::failure(
            QStringLiteral("%1 is not shown on its window.").arg(itemText(request)));
    // When WebItems returns a result, that result is the answer for the action.
    if (std::optional<HostResult> web = WebItems::run(request, widget))
        return *web;

    switch (request.actionId) {
    case kActionButtonCaption:
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setText(text);
            return HostResult::done();
        }
        return notOfKind(request, "a button");
    case kActionButtonClick:
    case kActionImageButtonClick:
        // QAbstractButton covers plain and image buttons; click emits the same signals as a click
        // by the user.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->click();
            return HostResult::done();
        }
        return notOfKind(request, "a button");
    case kActionImageLoad: {
        auto* image = qobject_cast<ItemPicture*>(widget);
        if (!image)
            return notOfKind(request, "an image");
        const QPixmap picture = loadPicture(text);
        if (picture.isNull())
            return HostResult::failure(
                QStringLiteral("The picture \"%1\" cannot be read.").arg(text));
        // The designed picture, if it still waits for the first show, must not come back.
        cancelWhenFirstShown(image);
        image->setPicture(picture);
        return HostResult::done();
    }
    case kActionLabelText:
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // setLabelText also grows the label to fit the new text.
            setLabelText(label, text);
            return HostResult::done();
        }
        return notOfKind(request, "a text label");
    case kActionRadioAdd:
    case kActionRadioDelete:
    case kActionRadioClear:
        return runRadioAction(request, widget);
    case kActionCheckBoxCheck:
    case kActionCheckBoxUncheck:
    case kActionCheckBoxText:
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            // Three actions share one case: text changes the caption, the other two set the check
            // from the action's id.
            if (request.actionId == kActionCheckBoxText)
                check->setText(text);
            else
                check->setChecked(request.actionId == kActionCheckBoxCheck);
            return HostResult::done();
        }
        return notOfKind(request, "a check box");
    case kActionTextBoxText:
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
            QString lines = text;
            // Windows line ends become single newlines before the text is set.
            lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            edit->setPlainText(lines);
            return HostResult::done();
        }
        return notOfKind(request, "a text box");
    case kActionTabMenuOpenTab:
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            int row = 0;
            // Tabs are numbered from 1, so "1" opens the first tab.
            if (HostResult result = rowOf(request, tabs->count(), "tab", row); !result.ok())
                return result;
            tabs->setCurrentIndex(row);
            return HostResult::done();
        }
        return notOfKind(request, "a tab menu");
    case kActionCheckListChange:
    case kActionCheckListDelete:
    case kActionCheckListAdd:
        return runListAction(request, widget, true);
    case kActionTextListChange:
    case kActionTextListDelete:
    case kActionTextListAdd:
        return runListAction(request, widget, false);
    case kActionTextFieldText:
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setText(text);
            return HostResult::done();
        }
        return notOfKind(request, "a text field");
    case kActionNumberFieldNumber:
        if (auto* spin = qobject_cast<ItemNumberField*>(widget))
            return setNumberFieldValue(request, *spin);
        return notOfKind(request, "a number field");
    case kActionCalendarDate:
        if (auto* calendar = qobject_cast<QCalendarWidget*>(widget)) {
            QDate date;
            if (HostResult result = readDate(request, date); !result.ok())
                return result;
            calendar->setSelectedDate(date);
            return HostResult::done();
        }
        return notOfKind(request, "a calendar");
    case kActionDateSelectorDate:
        if (auto* edit = qobject_cast<QDateEdit*>(widget)) {
            QDate date;
            if (HostResult result = readDate(request, date); !result.ok())
                return result;
            edit->setDate(date);
            return HostResult::done();
        }
        return notOfKind(request, "a date selector");
    case kActionTrackBarPosition:
        if (auto* bar = qobject_cast<ItemTrackBar*>(widget)) {
            int percent = 0;
            if (HostResult result = readNumber(request, percent); !result.ok())
                return result;
            // "150" fails with this message; 0 and 100 are both accepted.
            if (percent < 0 || percent > kTrackBarLargest)
                return HostResult::failure(
                    QStringLiteral("%1 is not a track bar position: it goes from 0 to 100.")
                        .arg(percent));
            bar->setValue(percent);
            return HostResult::done();
        }
        return notOfKind(request, "a track bar");
    case kActionTextFieldOpenDialog:
        return chooseFilePath(request, widget, target.dialogsAllowed);
    case kActionMediaLoadPlay:
    case kActionMediaPausePlay:
    case kActionMediaStop:
    case kActionMediaVolume:
        return MediaPlayback::run(request, widget);
    // The failure names the action's caption from the catalogue, or its number when the catalogue
    // has no such action.
    default: {
        const ActionInfo* action = findAction(request.actionId);
        return HostResult::failure(
            QStringLiteral("\"%1\" cannot run in this program.")
                .arg(action ? action->caption.trimmed() : QString::number(request.actionId)));
    }
    }
}

void ItemActions::setLabelText(QLabel* label, const QString& text)
{
    setLabelShownText(label, text);
    // Labels size themselves to their text, as when the program started.
    if (AlignLayout::alignOf(label) == kAlignNone) {
        const QSize wanted = label->sizeHint();
        label->resize(std::max(label->width(), wanted.width()),
                      std::max(label->height(), wanted.height()));
    }
}

} // namespace kivo

#include "runtime/ItemEvents.h"

#include "functions/EventCatalogue.h"
#include "itemwidgets/ItemWidgetImageButton.h"
#include "itemwidgets/ItemWidgetNumberField.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "model/ItemU.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace kivo {

namespace {

struct PointerEvents
{
    int click = -1;
    int mouseOver = -1;
};

// The click and mouse-over events of each kind. Kinds whose click is a widget signal of its
// own (buttons, image buttons) raise it from that signal instead, so that a click by keyboard
// or by a step counts too.
PointerEvents pointerEventsOf(int itemType)
{
    switch (itemType) {
    case kItemButton:
        return {-1, kEventButtonMouseOver};
    case kItemImage:
        return {kEventImageClick, kEventImageMouseOver};
    case kItemLabel:
        return {kEventLabelClick, kEventLabelMouseOver};
    case kItemCheckBox:
        return {-1, kEventCheckBoxMouseOver};
    case kItemTextBox:
        return {kEventTextBoxClick, kEventTextBoxMouseOver};
    case kItemDropDown:
        return {-1, kEventDropDownMouseOver};
    case kItemPageControl:
        return {-1, kEventTabMenuMouseOver};
    case kItemCheckList:
        return {-1, kEventCheckListMouseOver};
    case kItemTextField:
        return {kEventTextFieldClick, kEventTextFieldMouseOver};
    case kItemNumberSelector:
        return {kEventNumberFieldClick, kEventNumberFieldMouseOver};
    case kItemCalendar:
        return {-1, kEventCalendarMouseOver};
    case kItemTextList:
        return {-1, kEventTextListMouseOver};
    case kItemMediaPlayer:
        return {kEventMediaPlayerClick, kEventMediaPlayerMouseOver};
    case kItemImageButton:
        return {-1, kEventImageButtonMouseOver};
    case kItemPanel:
        return {kEventPanelClick, kEventPanelMouseOver};
    case kItemDataGrid:
        return {kEventButtonClick, kEventButtonMouseOver};
    case kItemGroupBox:
        return {kEventGroupBoxClick, kEventGroupBoxMouseOver};
    default:
        return {};
    }
}

} // namespace

ItemEvents::ItemEvents(int itemType, QWidget* widget, Raise raise)
    : QObject(widget), m_widget(widget), m_raise(std::move(raise))
{
    const PointerEvents pointer = pointerEventsOf(itemType);
    m_clickEvent = pointer.click;
    m_mouseOverEvent = pointer.mouseOver;
}

void ItemEvents::watch(const TItem& item, QWidget* widget, Raise raise)
{
    if (!widget || eventsOfKind(item.ItemType).empty())
        return;
    auto* events = new ItemEvents(item.ItemType, widget, std::move(raise));
    events->connectChanges(item);
    if (events->m_mouseOverEvent >= 0)
        widget->installEventFilter(events);
    if (events->m_clickEvent >= 0)
        events->watchClicksOn(widget);
}

void ItemEvents::watchClicksOn(QWidget* widget)
{
    widget->installEventFilter(this);
    // Panels and group boxes hold other items, whose clicks are their own.
    const bool container =
        qobject_cast<QGroupBox*>(widget) != nullptr || widget->inherits("kivo::ItemPanel");
    if (container)
        return;
    // A click lands on the innermost widget: the line edit inside a number field, the
    // viewport of a text box or grid.
    for (QWidget* part : widget->findChildren<QWidget*>())
        part->installEventFilter(this);
}

void ItemEvents::connectChanges(const TItem& item)
{
    QWidget* widget = m_widget;
    switch (item.ItemType) {
    case kItemButton:
    case kItemImageButton:
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const int click =
                item.ItemType == kItemButton ? kEventButtonClick : kEventImageButtonClick;
            connect(button, &QAbstractButton::clicked, this, [this, click] { raise(click); });
        }
        break;
    case kItemRadioGroup:
        if (auto* group = widget->findChild<QButtonGroup*>()) {
            connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
                if (checked)
                    raise(kEventRadioGroupChange);
            });
        }
        break;
    case kItemCheckBox:
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            connect(check, &QCheckBox::toggled, this, [this](bool checked) {
                raise(checked ? kEventCheckBoxChecked : kEventCheckBoxUnchecked);
            });
        }
        break;
    case kItemTextBox:
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
            connect(edit, &QPlainTextEdit::textChanged, this,
                    [this] { raise(kEventTextBoxChange); });
        break;
    case kItemDropDown:
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this] { raise(kEventDropDownChange); });
        break;
    case kItemPageControl:
        if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            connect(tabs, &QTabWidget::currentChanged, this,
                    [this] { raise(kEventTabMenuChange); });
        break;
    case kItemCheckList:
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            // Only a change of the check mark counts, not one of the line's text.
            auto remember = [this, list] {
                m_checkStates.clear();
                for (int row = 0; row < list->count(); ++row)
                    m_checkStates.append(list->item(row)->checkState());
            };
            remember();
            connect(list->model(), &QAbstractItemModel::rowsInserted, this, remember);
            connect(list->model(), &QAbstractItemModel::rowsRemoved, this, remember);
            connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* entry) {
                const int row = list->row(entry);
                if (row < 0 || row >= m_checkStates.size())
                    return;
                const Qt::CheckState now = entry->checkState();
                if (now == m_checkStates.at(row))
                    return;
                m_checkStates[row] = now;
                raise(now == Qt::Checked ? kEventCheckListChecked : kEventCheckListUnchecked);
            });
        }
        break;
    case kItemTextField:
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            connect(edit, &QLineEdit::textChanged, this, [this] { raise(kEventTextFieldChange); });
        break;
    case kItemNumberSelector:
        if (auto* spin = qobject_cast<ItemNumberField*>(widget))
            connect(spin, &ItemNumberField::valueChanged, this,
                    [this] { raise(kEventNumberFieldChange); });
        break;
    case kItemCalendar:
        if (auto* calendar = qobject_cast<QCalendarWidget*>(widget))
            connect(calendar, &QCalendarWidget::selectionChanged, this,
                    [this] { raise(kEventCalendarChange); });
        break;
    case kItemTextList:
        if (auto* list = qobject_cast<QListWidget*>(widget))
            connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
                if (row >= 0)
                    raise(kEventTextListSelect);
            });
        break;
    case kItemTrackBar:
        if (auto* bar = qobject_cast<ItemTrackBar*>(widget))
            connect(bar, &QAbstractSlider::valueChanged, this,
                    [this] { raise(kEventTrackBarChange); });
        break;
    default:
        break;
    }
}

bool ItemEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && watched == m_widget && m_mouseOverEvent >= 0) {
        raise(m_mouseOverEvent);
    } else if (event->type() == QEvent::MouseButtonRelease && m_clickEvent >= 0) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* target = qobject_cast<QWidget*>(watched);
        // A press that is dragged off the item and let go elsewhere is no click.
        if (mouse->button() == Qt::LeftButton && target &&
            target->rect().contains(mouse->position().toPoint()))
            raise(m_clickEvent);
    }
    return QObject::eventFilter(watched, event);
}

void ItemEvents::raise(int eventId) const
{
    m_raise(eventId);
}

} // namespace kivo

#pragma once

#include <QString>

#include <vector>

namespace kivo {

class TItem;

// The events of every item kind. A step belongs to the event whose identifier equals its
// EventID. Identifiers are stored in project documents and never change; several kinds share
// one (a Text Grid's click is the button click, 12).
enum TEventId : int {
    kEventButtonMouseOver = 0,
    kEventImageMouseOver = 1,
    kEventLabelMouseOver = 2,
    kEventCheckBoxMouseOver = 4,
    kEventTextBoxMouseOver = 5,
    kEventDropDownMouseOver = 6,
    kEventTabMenuMouseOver = 7,
    kEventCheckListMouseOver = 8,
    kEventTextFieldMouseOver = 9,
    kEventNumberFieldMouseOver = 10,
    kEventCalendarMouseOver = 11,
    kEventButtonClick = 12,
    kEventImageClick = 13,
    kEventLabelClick = 14,
    kEventRadioGroupChange = 15,
    kEventCheckBoxChecked = 16,
    kEventCheckBoxUnchecked = 17,
    kEventTextBoxClick = 18,
    kEventTextBoxChange = 19,
    kEventDropDownChange = 20,
    kEventTabMenuChange = 21,
    kEventCheckListChecked = 22,
    kEventCheckListUnchecked = 23,
    kEventTextFieldClick = 24,
    kEventTextFieldChange = 25,
    kEventNumberFieldClick = 26,
    kEventNumberFieldChange = 27,
    kEventCalendarChange = 28,
    kEventTextListSelect = 29,
    kEventTextListMouseOver = 30,
    kEventMenuItemClick = 31,
    kEventMediaPlayerClick = 32,
    kEventMediaPlayerMouseOver = 33,
    kEventImageButtonClick = 34,
    kEventImageButtonMouseOver = 35,
    kEventTimerCycle = 36,
    kEventTrayIconClick = 37,
    kEventTrayMenuClick = 38,
    kEventProgramLaunch = 39,
    kEventProgramClose = 40,
    kEventProgramResize = 41,
    kEventTrackBarChange = 42,
    kEventPanelClick = 43,
    kEventPanelMouseOver = 44,
    kEventGroupBoxClick = 45,
    kEventGroupBoxMouseOver = 46,
};

// The event kind handed to the Functions dialog with the event.
enum TEventEnum : int { EVNT_NONE = 0, EVNT_BUTTONCLICK = 1 };

// One line of an item's event list.
struct TEventLine
{
    int id = 0;
    QString caption; // exactly as listed
    TEventEnum kind = EVNT_NONE;
    QString name; // a stable ASCII name for traces and scripts, e.g. "Click", "MouseOver"
};

// The event lines of a built-in item kind in list order; empty for kinds without events
// (Web Browser, Flash Player, Date Selector, DB Grid, DB Navigator) and unknown codes.
const std::vector<TEventLine>& eventsOfKind(int itemType);
// The event lines of an item: its kind's lines, or for component kinds from packages
// (ItemType below -1) one line per name of EventNames with the identifier Events gives it.
std::vector<TEventLine> eventsOfItem(const TItem& item);
// The line of `eventId` among a kind's lines, nullptr when the kind has no such event.
const TEventLine* findEvent(int itemType, int eventId);
// The kinds that list `eventId`, in code order (12 is both the Button's and the Text Grid's).
std::vector<int> kindsWithEvent(int eventId);
// Every built-in kind that has events, in code order.
const std::vector<int>& kindsWithEvents();

} // namespace kivo

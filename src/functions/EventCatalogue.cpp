/*
 * Holds the fixed table of events each item kind offers, each with its identifier, caption, stable
 * name and event kind, and answers lookups over it. The table is built once on first use and lives
 * as long as the program, so eventsOfKind, findEvent and kindsWithEvents can hand out references
 * and pointers into it. Items whose kind is below -1 bypass the table and describe their own
 * events through eventsOfItem.
 */
#include "functions/EventCatalogue.h"

#include "model/ItemU.h"

#include <map>

namespace kivo {

namespace {

// The captions and names are plain ASCII literals, so the Latin-1 conversion is exact. The kind
// defaults to EVNT_NONE, and in the table below only the button click line passes another kind.
TEventLine line(int id, const char* caption, const char* name, TEventEnum kind = EVNT_NONE)
{
    return {id, QString::fromLatin1(caption), kind, QString::fromLatin1(name)};
}

const std::map<int, std::vector<TEventLine>>& table()
{
    // A std::map keyed by item kind, so iteration elsewhere runs in ascending kind value, not in
    // the order written here. Within one kind, the lines keep the order written.
    static const std::map<int, std::vector<TEventLine>> events = {
        {kItemButton,
         {line(kEventButtonClick, "When This Button is Clicked", "Click", EVNT_BUTTONCLICK),
          line(kEventButtonMouseOver, "When The Mouse is Moved Over This Button", "MouseOver")}},
        {kItemImage,
         {line(kEventImageClick, "When This Image is Clicked", "Click"),
          line(kEventImageMouseOver, "When The Mouse is Moved Over This Image", "MouseOver")}},
        {kItemLabel,
         {line(kEventLabelClick, "When This Label is Clicked", "Click"),
          line(kEventLabelMouseOver, "When The Mouse is Moved Over This Label", "MouseOver")}},
        {kItemRadioGroup,
         {line(kEventRadioGroupChange, "When a Different Option is Selected", "Change")}},
        {kItemCheckBox,
         {line(kEventCheckBoxChecked, "When This Check Box is Checked", "Checked"),
          line(kEventCheckBoxUnchecked, "When This Check Box is UnChecked", "Unchecked"),
          line(kEventCheckBoxMouseOver, "When The Mouse is Moved Over This Check Box",
               "MouseOver")}},
        {kItemTextBox,
         {line(kEventTextBoxClick, "When This Text Box is Clicked", "Click"),
          line(kEventTextBoxChange, "When This Text Box's Caption is Changed", "Change"),
          line(kEventTextBoxMouseOver, "When The Mouse is Moved Over This Text Box", "MouseOver")}},
        {kItemDropDown,
         {line(kEventDropDownChange, "When a Different Option is Selected", "Change"),
          line(kEventDropDownMouseOver, "When The Mouse is Moved Over This Drop Down Menu",
               "MouseOver")}},
        {kItemPageControl,
         {line(kEventTabMenuChange, "When a Different Tab is Selected", "Change"),
          line(kEventTabMenuMouseOver, "When The Mouse is Moved Over This Tab Menu", "MouseOver")}},
        {kItemCheckList,
         {line(kEventCheckListChecked, "When an Item is Checked", "Checked"),
          line(kEventCheckListUnchecked, "When an Item is UnChecked", "Unchecked"),
          line(kEventCheckListMouseOver, "When The Mouse is Moved Over This Check List Box",
               "MouseOver")}},
        {kItemTextField,
         {line(kEventTextFieldClick, "When This Text Field is Clicked", "Click"),
          line(kEventTextFieldChange, "When Text is Entered in This Text Field", "Change"),
          line(kEventTextFieldMouseOver, "When The Mouse is Moved Over This Text Field",
               "MouseOver")}},
        {kItemNumberSelector,
         {line(kEventNumberFieldClick, "When This Number Field is Clicked", "Click"),
          line(kEventNumberFieldChange, "When a New Number is Selected", "Change"),
          line(kEventNumberFieldMouseOver, "When The Mouse is Moved Over This Number Field",
               "MouseOver")}},
        {kItemCalendar,
         {line(kEventCalendarChange, "When a New Date is Selected", "Change"),
          line(kEventCalendarMouseOver, "When The Mouse is Moved Over This Date Selector",
               "MouseOver")}},
        {kItemTextList,
         {line(kEventTextListSelect, "When an Item from This Text List is Selected", "Change"),
          line(kEventTextListMouseOver, "When The Mouse is Moved Over This Text List",
               "MouseOver")}},
        {kItemMenuItem, {line(kEventMenuItemClick, "When This Menu Item is Clicked", "Click")}},
        {kItemMediaPlayer,
         {line(kEventMediaPlayerClick, "When This Media Player is Clicked", "Click"),
          line(kEventMediaPlayerMouseOver, "When The Mouse is Moved Over This Media Player",
               "MouseOver")}},
        {kItemImageButton,
         {line(kEventImageButtonClick, "When This Image Button is Clicked", "Click"),
          line(kEventImageButtonMouseOver, "When The Mouse is Moved Over This Image Button",
               "MouseOver")}},
        {kItemProgram,
         {line(kEventProgramLaunch, "When The Program Launches", "Launch"),
          line(kEventProgramClose, "When The Program Closes", "Close"),
          line(kEventProgramResize, "When The Program is Resized", "Resize")}},
        {kItemTrackBar,
         {line(kEventTrackBarChange, "When The Position Of This Track Bar is Changed", "Change")}},
        {kItemPanel,
         {line(kEventPanelClick, "When This Panel is Clicked", "Click"),
          line(kEventPanelMouseOver, "When The Mouse is Over This Panel", "MouseOver")}},
        {kItemDataGrid,
         {line(kEventButtonClick, "When This Data Grid is Clicked", "Click"),
          line(kEventButtonMouseOver, "When The Mouse is Moved Over This Data Grid", "MouseOver")}},
        {kItemGroupBox,
         {line(kEventGroupBoxClick, "When This Group Box is Clicked", "Click"),
          line(kEventGroupBoxMouseOver, "When The Mouse is Over This Group Box", "MouseOver")}},
        {kItemTrayMenuEntry,
         {line(kEventTrayMenuClick, "When This Menu Item is Clicked", "Click")}},
        {kItemTray, {line(kEventTrayIconClick, "When The System Tray Icon is Clicked", "Click")}},
        {kItemTimer, {line(kEventTimerCycle, "Each Timer Cycle", "Cycle")}},
    };
    return events;
}

} // namespace

const std::vector<TEventLine>& eventsOfKind(int itemType)
{
    // A kind with no entry gets this shared empty list rather than a temporary, so the returned
    // reference stays valid.
    static const std::vector<TEventLine> none;
    const auto& events = table();
    auto it = events.find(itemType);
    return it == events.end() ? none : it->second;
}

std::vector<TEventLine> eventsOfItem(const TItem& item)
{
    // Kinds of -1 and above take the catalogue lines, copied into the returned vector, and a kind
    // without a table entry yields an empty list.
    if (item.ItemType >= -1)
        return eventsOfKind(item.ItemType);
    // Below -1 the item lists its own events: one line per name in EventNames, in that order. Each
    // line takes its identifier from Events under the same name, uses the name as its caption too,
    // and has kind EVNT_NONE.
    std::vector<TEventLine> lines;
    for (const QString& name : item.EventNames)
        lines.push_back({item.Events.value(name), name, EVNT_NONE, name});
    return lines;
}

const TEventLine* findEvent(int itemType, int eventId)
{
    // The returned pointer addresses the static table, so it stays valid. An unknown kind, or an
    // identifier that kind lacks, gives nullptr.
    for (const TEventLine& event : eventsOfKind(itemType))
        if (event.id == eventId)
            return &event;
    return nullptr;
}

std::vector<int> kindsWithEvent(int eventId)
{
    std::vector<int> kinds;
    // Scans every kind's lines, so an identifier present under several kinds yields each of them,
    // in ascending kind order.
    for (const auto& [kind, lines] : table())
        for (const TEventLine& event : lines)
            if (event.id == eventId)
                kinds.push_back(kind);
    return kinds;
}

const std::vector<int>& kindsWithEvents()
{
    // Computed once from the table's keys. Because the map is sorted, the kinds come out in
    // ascending numeric order: keys written as 5, 2, 9 come out as 2, 5, 9.
    static const std::vector<int> kinds = [] {
        std::vector<int> result;
        for (const auto& entry : table())
            result.push_back(entry.first);
        return result;
    }();
    return kinds;
}

} // namespace kivo

#pragma once

#include "model/ActionsU.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kivo {

class TProject;

// One entry the Functions dialog offers: a general action, an action on one item, or one of
// the user's custom functions.
struct TExecution
{
    TKivoAction Action;    // the prototype: Caption, ActionID and UniqueID
    int ListBoxIndex = 0;  // the entry's line in the list of all captions
    QString ComponentName; // item name; "CustomFunctions" for custom functions; else empty
    QString WindowName;    // empty for general and custom function entries
    // Where the entry's item is (-1 for none), to find the entry of an edited step again.
    int WindowIndex = -1;
    int ComponentIndex = -1;
    // The custom function record the entry stands for (-1 for other entries).
    int CustomFunctionIndex = -1;

    int actionId() const;
    QString caption() const;
};

// What the catalogue needs to know of one of the user's custom functions.
struct TCustomFunctionEntry
{
    QString Name;
    QString GUID;
    int Status = 0;
};
inline constexpr int kCustomFunctionFinished = 4; // TCustomFunctionEntry::Status

// Builds the offered entries: the thirty general actions, then for each item kind in the
// catalogue's kind order every item of that kind (windows in project order, items in window
// order) with its kind's actions, then one entry per custom function and one more per
// finished custom function. Entries already in `entries` keep their action object (and so
// their UniqueID) and get the new caption and ActionID; surplus entries are removed.
void buildOfferedEntries(const TProject& project,
                         const std::vector<TCustomFunctionEntry>& customFunctions,
                         std::vector<TExecution>& entries);

// The list of all captions, one line per entry.
QStringList entryCaptions(const std::vector<TExecution>& entries);

// The caption of action `actionId` for the item `itemIndex` of window `windowIndex`. Item
// actions whose text ends in a blank get the component reference; when the window or item
// does not exist the text stands alone. Unknown numbers give an empty caption.
QString actionCaption(const TProject& project, int actionId, int windowIndex, int itemIndex);
// The caption of a stored step, from its ActionID, window index (Param10) and the item its
// Param5 names. General steps keep slot 1 in those keys, so only item actions read them.
QString stepCaption(const TProject& project, const TKivoAction& step);

// The line of the entry an edited step was made from, -1 when there is none (the step's item
// is gone, or it is a script step). General steps are found by their ActionID alone; custom
// function steps by the record index in Param2, else the first custom function entry; item
// steps by ActionID, window index and item.
int findEntryOfStep(const std::vector<TExecution>& entries, const TProject& project,
                    const TKivoAction& step);

// Writes what every stored step takes from its entry: UniqueID, ActionID, Caption, EventID,
// and for an item action the target keys (Param5 item name, Param9 window name, Param10
// window index). A window that no longer exists leaves the target keys as they were. General
// steps keep slot 1's keys; "Move a Component" writes its item into Param5 as a plain
// parameter. Condition keys and plain parameters are the caller's.
void storeEntryKeys(TKivoAction& step, const TExecution& entry, int eventId,
                    const TProject& project);

} // namespace kivo

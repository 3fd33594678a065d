#pragma once

#include <QString>

#include <vector>

namespace kivo {

class TItem;
class TKivoAction;
class TProject;

// The steps of one event of an item: its actions whose EventID is the event's identifier, in
// the order of the item's Actions. Steps of different events may interleave there, so every
// event's steps are found by looking through the whole list.
std::vector<int> stepsOfEvent(const TItem& item, int eventId);
// Whether the item holds a script step anywhere: such an item is edited as scripts.
bool hasScriptStep(const TItem& item);

// The line of a step in the item functions dialog: "Custom Function: " and the caption for a
// custom function, the caption for other actions, nothing for a script step. A step whose
// window or item is gone shows its caption text alone.
QString stepListLine(const TProject& project, const TKivoAction& step);
// The step line of a script: "Script: " and its first line that is not blank, the script
// step's caption for an empty script.
QString scriptStepLine(const QString& source);

// Whether two lists of actions hold the same steps in the same order.
bool sameSteps(const std::vector<TKivoAction>& a, const std::vector<TKivoAction>& b);

// Removes the action at index; the later actions move one place to the front. False (and
// nothing changes) for an index outside the list.
bool deleteStep(TItem& item, int index);

// Moves the step of an event at line `from` (counted among the event's steps) to line `to`:
// the actions of the event keep their places in Actions and only their order among themselves
// changes, so steps of other events stay where they were. False (and nothing changes) for a
// line outside the event's steps.
bool moveStep(TItem& item, int eventId, int from, int to);
// Puts a copy of the action at index directly after it, with a new UniqueID. Returns the
// copy's index, -1 for an index outside the list.
int duplicateStep(TItem& item, int index);

// The text the script editor opens for an event: the SourceCode of the event's first step, or
// a one-line example when the event has no steps yet.
QString scriptOfEvent(const TItem& item, int eventId);
inline constexpr const char* kNewScriptText = "ShowMessage('Done');";

// Stores a script for an event: into the event's first step whatever that step is, or into a
// new script step appended to the item. Returns the index of the action that holds it.
int storeScript(TItem& item, int eventId, const QString& editorText);

// Between the editor's text and the stored form: the lines joined by carriage return and line
// feed with a line break after the last line. A text that already ends with a line break gets
// no second one, so opening and storing a script again leaves it as it was.
QString scriptForStoring(const QString& editorText);
QString scriptForEditing(const QString& storedText);

} // namespace kivo

#pragma once

#include "functions/EventCatalogue.h"

class QWidget;

namespace kivo {

class TProject;
struct TDesignerState;

// What the item functions dialog asks of the Functions dialog: add one step to an event of
// state.CurrentItem, or change one of its steps.
struct FunctionsDialogRequest
{
    TProject& project;
    TDesignerState& state; // the step is written into state.CurrentItem
    int eventId = 0;
    TEventEnum eventKind = EVNT_NONE;
    // Index into CurrentItem.Actions of the step to change; -1 adds a new step.
    int editedAction = -1;
};

// Shows the Functions dialog modally over parent. True when "&OK" stored the step.
bool runFunctionsDialog(QWidget* parent, const FunctionsDialogRequest& request);

} // namespace kivo

#pragma once

#include "functions/EventCatalogue.h"

class QWidget;

namespace kivo {

class CustomFunctionService;
class TKivoAction;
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
    // New mode: the step being prepared. What the value-source dialog and the condition's
    // database details wrote into it stays there when the user cancels, and the next new step
    // of the same item starts from it; after "&OK" it is fresh again. nullptr: the dialog
    // prepares a step of its own.
    TKivoAction* preparedStep = nullptr;
    // The user's custom functions and the service orders go to; nullptr: none configured.
    CustomFunctionService* customFunctions = nullptr;
};

// Shows the Functions dialog modally over parent. True when "&OK" stored the step.
bool runFunctionsDialog(QWidget* parent, const FunctionsDialogRequest& request);

} // namespace kivo

#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace kivo {

struct TDesignerState;

// What the property panels ask of the world outside them: the standard dialogs, the content
// editors, messages, and the places where other parts of the builder join in. Each is a
// function so that tests can answer in the dialogs' place.
struct PanelServices
{
    // A file to open, with the given filters ("Name (*.a;*.b)" separated by ";;"); empty when
    // cancelled.
    std::function<QString(const QString& filters)> chooseFile;
    std::function<bool(QFont& font)> chooseFont;
    std::function<bool(QColor& colour)> chooseColour;
    // The content editors: the new lines, or nothing when cancelled.
    std::function<std::optional<QStringList>(const QStringList& lines)> editList;
    std::function<std::optional<std::pair<QStringList, QList<bool>>>(const QStringList& lines,
                                                                     const QList<bool>& checked)>
        editCheckList;
    std::function<std::optional<QStringList>(const QString& text)> editDefaultText;
    // An error message with the buttons OK and Cancel.
    std::function<void(const QString& message)> showError;

    // "Manage Functions": the item functions dialog opens on CurrentItem once it exists.
    std::function<void()> manageFunctions = [] {};
    // The window panel's changes take an undo snapshot first.
    std::function<void()> takeUndoSnapshot = [] {};
    // The program details dialog keeps the same border and state choices.
    std::function<void(int borderType)> borderTypeChosen = [](int) {};
    std::function<void(int windowState)> windowStateChosen = [](int) {};
};

// The services with the real dialogs, opened over parent; the dialog open flag of the state is
// set while one of them is open.
PanelServices standardPanelServices(QWidget* parent, TDesignerState& state);

} // namespace kivo

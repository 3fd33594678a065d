#pragma once

#include "script/ScriptHost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivo {

struct TDbGridSource;

// The outcome of one request to the program's windows: empty reason for success.
struct HostResult
{
    QString reason;

    bool ok() const { return reason.isEmpty(); }
    static HostResult done() { return {}; }
    static HostResult failure(const QString& why) { return {why}; }
};

// How a step wants an item's current value.
enum class ValueForm {
    // The text a user sees: a text field's, text box's or drop down's text, the selected line of a
    // text list or the selected option of a radio group, a calendar's or date selector's date in
    // the short date format of the locale, a number field's number, a track bar's position in
    // percent, a web browser's address. An empty text when nothing is selected or typed.
    Text,
    // A number: a number field's number, a track bar's position in percent, the selected line of
    // a text list, the selected option of a radio group or the selected row of a DB grid counted
    // from 1 (0 when nothing is selected).
    Number,
};

// One line of a check list or one option of a radio group.
struct ListEntry
{
    QString text;
    // A check list line's check mark; for a radio group, whether it is the selected option.
    bool checked = false;
};

// What an item action (the actions that work on one item's widget) needs to run: the action,
// its target and the values of its slots, already resolved by the engine (component values read,
// files and internet files fetched, sub-text, prefix and suffix applied, [[Window.Item]]
// references replaced). A number slot has been checked to hold a whole number; whether a line,
// option or tab number exists is for the widget to say (counted from 1, the first line is 1).
// A picture location that was a web address has already been downloaded: it is a local file.
struct ItemActionRequest
{
    int actionId = 0;
    QString window;
    QString item;
    int itemType = 0;
    // Slot 1 first.
    QStringList values;
};

// The engine's window on a running program: everything a step needs that lives in widgets.
// The runtime implements it over its windows and item widgets; tests implement it with a
// recording double. The engine itself never includes a widget header.
//
// Threads: the engine calls these methods on the thread that runs the event (see StepRunner).
// When the runtime runs an event on a worker thread, its implementation must carry each call
// over to the user-interface thread and wait for it (for example QMetaObject::invokeMethod with
// Qt::BlockingQueuedConnection); called on the user-interface thread itself it acts directly.
//
// Events raised by a step (a button clicked by "Click On The Button", a check box checked, a
// text changed) must not run inside the step: the runtime queues them behind the event that
// is running, so that events run one after another in the order they happened.
//
// Names: windows by their name in the project, items by window name and item name; the
// program's title is asked for separately (the reference "ProgramForm" never reaches here).
//
// New methods are added at the end of the class.
class ProgramHost
{
public:
    virtual ~ProgramHost() = default;

    // --- what the program shows ------------------------------------------------------------

    // The title of the program's main window; message boxes carry it.
    virtual QString programTitle() const = 0;
    virtual bool hasWindow(const QString& window) const = 0;
    virtual bool hasItem(const QString& window, const QString& item) const = 0;
    // The item's current value in the given form; nothing when the item does not exist or has no
    // value of that form.
    virtual std::optional<QString> componentValue(const QString& window, const QString& item,
                                                  ValueForm form) const = 0;
    // A check box's state; nothing when there is no such check box.
    virtual std::optional<bool> isChecked(const QString& window, const QString& item) const = 0;
    // The lines of a check list or the options of a radio group; nothing for other items.
    virtual std::optional<QList<ListEntry>> listEntries(const QString& window,
                                                        const QString& item) const = 0;

    // --- windows ---------------------------------------------------------------------------

    virtual HostResult showWindow(const QString& window) = 0;
    // Hiding the main window hides it; the program goes on (closing it ends the program).
    virtual HostResult hideWindow(const QString& window) = 0;
    // Outer size in pixels.
    virtual HostResult resizeWindow(const QString& window, int width, int height) = 0;
    virtual HostResult moveWindow(const QString& window, int left, int top) = 0;
    virtual HostResult toggleFullScreen() = 0;

    // --- items -----------------------------------------------------------------------------

    virtual HostResult showComponent(const QString& window, const QString& item) = 0;
    virtual HostResult hideComponent(const QString& window, const QString& item) = 0;
    // Position inside its window, in pixels.
    virtual HostResult moveComponent(const QString& window, const QString& item, int left,
                                     int top) = 0;
    // Item actions on the target's widget: the caption, text, picture, list, check, tab, number,
    // date, menu entry, image button and track bar actions and the file path open dialog.
    virtual HostResult runItemAction(const ItemActionRequest& request) = 0;

    // --- the program -----------------------------------------------------------------------

    // "Display a Message": a message box titled with the program's title, or with
    // KIVO_RUNTIME_NO_DIALOG=1 the line "message: TEXT" on standard output. Returns when the
    // user has closed the box.
    virtual HostResult showMessage(const QString& text) = 0;
    virtual HostResult beep() = 0;
    virtual HostResult minimiseToTray() = 0;
    virtual HostResult restoreFromTray() = 0;
    // With KIVO_RUNTIME_NO_DIALOG=1 also "message: TEXT" on standard output.
    virtual HostResult showTrayBalloon(const QString& text) = 0;
    virtual HostResult startTimer() = 0;
    virtual HostResult stopTimer() = 0;
    // Ends the program as closing its main window does (the "closes" event runs).
    virtual HostResult closeProgram() = 0;
    // Opens a document or web address with the platform's opener (a file path is absolute and
    // native; a web address starts with its scheme). Executables are started by the engine
    // itself and never come here.
    virtual HostResult openWithPlatform(const QString& pathOrAddress) = 0;

    // A step failed and the rest of its event was skipped: one message box titled with the
    // program's title naming the step and the reason, or with KIVO_RUNTIME_NO_DIALOG=1 the line
    // "failed: CAPTION: REASON" on standard error. The program goes on.
    virtual void reportFailure(const QString& caption, const QString& reason) = 0;

    // --- scripts ---------------------------------------------------------------------------
    // What a Pascal script reaches. Targets name a window and an item as the project spells
    // them (an empty item: the window itself); lines, options and indexes count from 1. The
    // defaults refuse, for hosts that run no scripts.

    virtual HostResult readProperty(const ScriptItemRef& target, ScriptProperty property, int index,
                                    QVariant& value);
    virtual HostResult writeProperty(const ScriptItemRef& target, ScriptProperty property,
                                     int index, const QVariant& value);
    virtual HostResult callItemMethod(const ScriptItemRef& target, ScriptItemMethod method,
                                      const QVariant& argument);
    // InputBox: the typed text, nothing when the user cancels.
    virtual std::optional<QString> askText(const QString& caption, const QString& prompt,
                                           const QString& defaultText);
    virtual bool askYesNo(const QString& question);
    // Write and WriteLn: standard output.
    virtual void writeOutput(const QString& text);

    // --- text grids ------------------------------------------------------------------------

    // A text grid's cells row by row, row 0 its titles; nothing when there is no such grid.
    virtual std::optional<QList<QStringList>> gridCells(const QString& window,
                                                        const QString& item) const
    {
        Q_UNUSED(window);
        Q_UNUSED(item);
        return std::nullopt;
    }
    // Replaces a text grid's cells (row 0 its titles), resizing it to the rows given.
    virtual HostResult setGridCells(const QString& window, const QString& item,
                                    const QList<QStringList>& rows)
    {
        Q_UNUSED(rows);
        return HostResult::failure(QStringLiteral("%1.%2 is no text grid.").arg(window, item));
    }

    // --- DB grids --------------------------------------------------------------------------

    // Starts loading a DB grid: the titles of its columns, no rows yet, and where its records
    // come from (kept for its navigator).
    virtual HostResult beginDbGridLoad(const QString& window, const QString& item,
                                       const QStringList& titles, const TDbGridSource& source)
    {
        Q_UNUSED(titles);
        Q_UNUSED(source);
        return HostResult::failure(QStringLiteral("%1.%2 is no DB grid.").arg(window, item));
    }
    // Appends records to a DB grid being loaded: each the shown cells, then the record's key.
    virtual HostResult appendDbGridRows(const QString& window, const QString& item,
                                        QList<QStringList> rows)
    {
        Q_UNUSED(rows);
        return HostResult::failure(QStringLiteral("%1.%2 is no DB grid.").arg(window, item));
    }
};

} // namespace kivo

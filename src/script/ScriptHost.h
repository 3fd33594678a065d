#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace kivo {

// What a script may read or write on an item (or, with no item, on a window).
enum class ScriptProperty {
    Text, // also Caption
    Visible,
    Enabled,
    Left,
    Top,
    Width,
    Height,
    Checked,
    ItemIndex, // counted from 1, 0 for none
    Value,
    Date, // a TDateTime (days since 30 December 1899)
    Url,
    ItemsCount,
    Items, // Items[i], counted from 1
    Title, // a window's title
};

enum class ScriptItemMethod {
    Show, // a window
    Hide, // a window
    ItemsAdd,
    ItemsDelete, // counted from 1
    ItemsClear,
};

// An item or window a script names, resolved once before the script runs. item is empty for
// the window itself. Names are as the program spells them, whatever case the script used.
struct ScriptItemRef
{
    QString window;
    QString item;
    int itemType = -1;
};

// A host refuses a request: the message is shown with the script's line.
class ScriptHostError : public std::runtime_error
{
public:
    explicit ScriptHostError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Where a script runs: the built program's windows, the command line, or a test. The script
// engine never touches widgets; every item access, dialog and output goes through here.
// Methods other than the name look-ups may throw ScriptHostError.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;

    // --- names, asked while the script is prepared -------------------------------------------

    // False when no program windows exist at all (the command line): item references are
    // then accepted when the script is prepared and fail when they run.
    virtual bool hasProgramWindows() const = 0;
    // The window's name as the program spells it; nothing when there is none.
    virtual std::optional<QString> findWindow(const QString& name) const = 0;
    virtual std::optional<ScriptItemRef> findItem(const QString& window,
                                                  const QString& item) const = 0;

    // --- items and windows, while the script runs ---------------------------------------------

    virtual QVariant property(const ScriptItemRef& target, ScriptProperty property, int index) = 0;
    virtual void setProperty(const ScriptItemRef& target, ScriptProperty property, int index,
                             const QVariant& value) = 0;
    virtual void callMethod(const ScriptItemRef& target, ScriptItemMethod method,
                            const QVariant& argument) = 0;

    // --- the program ---------------------------------------------------------------------------

    // Write and WriteLn (WriteLn adds the line break itself).
    virtual void write(const QString& text) = 0;
    virtual void showMessage(const QString& text) = 0;
    // InputBox: the typed text, or defaultText when the user cancels.
    virtual QString inputBox(const QString& caption, const QString& prompt,
                             const QString& defaultText) = 0;
    virtual bool askYesNo(const QString& question) = 0;
    virtual void beep() = 0;
    // Ends the program as closing its main window does; the script stops after this.
    virtual void closeProgram() = 0;

    // Asked every few thousand steps and while the script sleeps: true stops the script (the
    // program closes, a time limit has passed). Must be cheap and thread-safe.
    virtual bool shouldStop() = 0;

    // Whether FileExists, DeleteFile, SaveTextToFile and LoadTextFromFile may touch files; a
    // sandbox (the fuzzer) says no.
    virtual bool allowsFiles() const { return true; }

    // Evaluate('formula'): the formula's result as text ("5.69", "TRUE", "#DIV/0!"). This
    // default knows no items and no program values (they give #REF! and empty); the built
    // program answers with its own.
    virtual QString evaluateFormula(const QString& formula);
};

} // namespace kivo

#pragma once

#include "database/DataRequests.h"
#include "model/ActionsU.h"

#include <QString>

namespace kivo {

// The click event of a button: every generated step runs on it.
inline constexpr int kClickEventId = 12;
// Sizes of generated items.
inline constexpr int kGeneratedFontPoints = 8;
inline constexpr int kLabelHeight = 13;
inline constexpr int kFontUnset = 0;

// Adds a window with the defaults of "&New Window" and makes it the current window while it is
// filled. Returns its index.
int addGeneratedWindow(TDataContext& context, const QString& title);

// Fills one window with generated items. Items named by the caller keep that name; the others
// get the window's next automatic name, as items placed by hand do.
class FormBuilder
{
public:
    FormBuilder(TDataContext& context, int windowIndex);

    TWindow& window();
    int windowIndex() const { return m_windowIndex; }
    QString windowName() { return window().Name; }
    TItem& item(int index);

    // A new item with the kind's defaults at the given place; returns its index. An empty name
    // takes the automatic one. parentName is the container the item sits in.
    int add(int kind, int x, int y, int width, int height, const QString& name = {},
            const QString& caption = {}, int fontPoints = kGeneratedFontPoints,
            const QString& parentName = QString());
    // A label as wide as its caption in the builder's window font and 13 pixels high.
    int label(int x, int y, const QString& caption, const QString& name = {},
              int fontPoints = kGeneratedFontPoints);
    int button(int x, int y, int width, int height, const QString& caption,
               const QString& name = {}, int fontPoints = kGeneratedFontPoints);

    int textWidth(const QString& caption, int points) const;

private:
    TDataContext& m_context;
    int m_windowIndex;
};

// A step of the click event with the keys every stored step takes from its catalogue entry
// (UniqueID, ActionID, EventID, Caption, and for an action on an item the item, its window's
// name and index). The caption is the one given, which for some generated steps differs from
// the catalogue's. windowIndex < 0: a general step that works on no item.
TKivoAction makeStep(const TProject& project, int actionId, const QString& caption,
                     int windowIndex = -1, const QString& itemName = {});

// Appends a step to an item's function list, keeping ActionCount in step.
void appendStep(TItem& item, TKivoAction step);

// Steps that empty the inputs (items named field name + "_db": text fields, text boxes,
// number fields) of a form, for the button that opens it: a form for a new record or a new
// user starts empty every time.
// only: just these inputs (any name).
void appendClearingSteps(const TProject& project, int formIndex, TItem& button,
                         const QStringList& only = {});

// Removes the item of that name from a window, as deleting it in the designer does: it leaves
// the container registries too. Returns whether there was one.
bool removeItemNamed(TWindow& window, const QString& name);

bool validWindowIndex(const TProject& project, int index);

// The words a person reads for a table, user type or field name: "first_name" gives
// "First name", "tblAdmin" gives "Admin", "EmailAddress" gives "Email address"; words in
// capitals ("ID") stay so. A name with nothing readable in it stays as it is.
QString readableName(const QString& name);

} // namespace kivo

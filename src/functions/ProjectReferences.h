#pragma once

#include <QString>

#include <vector>

namespace kivo {

class TProject;
struct TDesignerState;

// Everything in a project that names a window or an item: steps, conditions, database steps,
// navigators, menus, containers and scripts. The built program finds windows and items by these
// names only, so renaming one must carry to every place listed here, and a place whose name
// finds nothing is a step that will fail when the program runs.

// What kind of place holds a name.
enum class ReferenceKind {
    TextReference,       // "[[Window.Item]]" inside a step's text (message, formula, SQL, file...)
    SlotComponent,       // a value read from an item: "Window.Item" in a slot's value key
    SlotLocationItem,    // a slot's file name, URL or registry location read from an item
    AttachmentComponent, // an e-mail attachment whose file name is read from an item
    StepTargetItem,      // the item an item step works on (Param5)
    StepTargetWindow,    // the window of that item (Param9)
    StepCaption,         // the "Window.Item" that ends an item step's caption
    ComponentStepItem,   // the item of "Hide/Show/Move a Component" (a name without window)
    WindowStep,          // the window of "Resize/Hide/Show/Move a Window"
    ConditionItem,       // the item a condition looks at (a name without window)
    ConditionComponent,  // an item a database condition reads
    DatabaseField,       // an item whose value goes into a table field ("Field=Window.Item")
    DatabaseWhereValue,  // an item whose value picks the record of a database step
    DatabaseGrid,        // a DB grid a database step reads its record from or fills
    NavigatorGrid,       // the DB grid a DB navigator controls (its caption)
    MenuEntry,           // a main menu entry, bound to the menu item item of the same name
    ItemParent,          // an item lying inside a panel or group box (its ParentName)
    ScriptIdentifier,    // "Window.Item" or "Window" in a script's code
};

// One place that names a window or an item.
struct ProjectReference
{
    ReferenceKind kind = ReferenceKind::TextReference;

    // Where the name is stored. The holder is an item of a window (windowIndex, itemIndex), a
    // program item (windowIndex and itemIndex -1, programItemType 19, 52 or 101010) or, for
    // a menu entry, the window itself (itemIndex -1, programItemType 0).
    int windowIndex = -1;
    int itemIndex = -1;
    int programItemType = 0;
    int stepIndex = -1; // position in the holder's Actions; -1 outside steps
    int eventId = -1;   // the event of that step
    // The stored key: a step's text key ("Param5", "ConditionParam3", "SourceCode"), or the
    // item field ("Caption", "ParentName"), or "MainMenu" for a menu entry.
    QString key;
    int attachment = -1;  // the e-mail attachment's position in its list, -1 for none
    int menuEntry = -1;   // the menu entry's position in tree order, -1 for none
    int scriptLine = 0;   // line of a script reference, counted from 1
    int scriptColumn = 0; // its column, counted from 1

    // What it names: the window, and the item (empty when it names the window itself). A
    // window that exists is given as the project spells it. A name without window is given
    // the window the program will look in (its own window first, then the first window that
    // has such an item); when none has one, the holder's own window.
    QString windowName;
    QString itemName;

    // Where the names are spelled in the stored text (for an attachment, in its decoded field),
    // -1 where the place does not spell them (a target item's window is kept in another key).
    int windowStart = -1;
    int windowLength = 0;
    int itemStart = -1;
    int itemLength = 0;

    bool namesItem() const { return !itemName.isEmpty(); }
};

// Every reference of the project, holders in project order (windows and their items, then the
// program, tray and timer items), steps in order. Texts that merely look like a name (a
// literal value of a database field, a word in a script's string or comment) are not listed.
std::vector<ProjectReference> listProjectReferences(const TProject& project);

// The references to one item (itemName given) or to a window and everything on it (itemName
// empty), apart from the item's own containers.
std::vector<ProjectReference> referencesTo(const TProject& project, const QString& windowName,
                                           const QString& itemName = QString());

// The references that would stop working if the item (or, with itemIndex -1, the window and its
// items) went away: those held by steps, menus and navigators elsewhere. What the item itself
// holds, and what items on a deleted window hold, goes with it and is not listed.
std::vector<ProjectReference> referencesBlockingDeletion(const TProject& project, int windowIndex,
                                                         int itemIndex = -1);

// A line for the user: where the reference is and what it names, e.g.
// "MainWindow.Button1, When This Button is Clicked, step 2 (Set The Text Of This Text Label:
// MainWindow.Label1)".
QString describeReference(const TProject& project, const ProjectReference& reference);
// The references one per line, each with describeReference; after mostLines lines one more says
// how many were left out.
QString describeReferences(const TProject& project, const std::vector<ProjectReference>& references,
                           int mostLines = 10);
// The name of the kind in plain words ("the item a step works on").
QString referenceKindText(ReferenceKind kind);

// Why an item or a window cannot take a name; empty when it can. An item's name must be new on
// its window, a window's among the windows; both hold only letters, digits, "_" and "-".
QString nameProblemForItem(const TProject& project, int windowIndex, int itemIndex,
                           const QString& name);
QString nameProblemForWindow(const TProject& project, int windowIndex, const QString& name);

// Renames the item and rewrites every reference to it; the items inside a panel or group box
// follow their container. With the designer's state given, an item being edited is written
// back first and the working copy follows the array afterwards. Returns how many references
// were rewritten. Nothing changes (and -1 comes back) when the name is refused.
int renameItemEverywhere(TProject& project, int windowIndex, int itemIndex, const QString& newName,
                         TDesignerState* state = nullptr);
// Renames the window and rewrites every reference to it.
int renameWindowEverywhere(TProject& project, int windowIndex, const QString& newName,
                           TDesignerState* state = nullptr);

} // namespace kivo

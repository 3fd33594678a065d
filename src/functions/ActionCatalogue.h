#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kivo {

// Every kind of step a program can perform, as data. The functions dialogs, the project tree,
// the runtime and the script editor read these tables; no other code spells action numbers.
//
// Numbers are stored in project documents, so they never change.
enum TActionId : int {
    // General actions: the number is also the line of the caption in the general list.
    kActionDisplayMessage = 0,
    kActionResizeWindow = 1,
    kActionHideWindow = 2,
    kActionShowWindow = 3,
    kActionCloseProgram = 4,
    kActionMoveWindow = 5,
    kActionHideComponent = 6,
    kActionShowComponent = 7,
    kActionMoveComponent = 8,
    kActionDeleteFile = 9,
    kActionRenameFile = 10,
    kActionCopyFile = 11,
    kActionBeep = 12,
    kActionLaunchFile = 13,
    kActionMinimizeToTray = 14,
    kActionRestoreFromTray = 15,
    kActionTrayBalloon = 16,
    kActionEmailData = 17,
    kActionSaveDataToFile = 18,
    kActionDownloadFile = 19,
    kActionUploadFtp = 20,
    kActionStartTimer = 21,
    kActionStopTimer = 22,
    kActionToggleFullScreen = 23,
    kActionOpenWebPage = 24,
    kActionOrderCustomFunction = 25,
    kActionAddRecord = 26,
    kActionUpdateRecord = 27,
    kActionDeleteRecord = 28,
    kActionExecuteSql = 29,
    // Keeps a named value for the program's other steps, formulas and (if asked) its next run.
    kActionSetProgramValue = 30,
    // Actions on one item.
    kActionButtonCaption = 45,
    kActionButtonClick = 46,
    kActionImageLoad = 47,
    kActionLabelText = 48,
    kActionRadioAdd = 49,
    kActionRadioDelete = 50,
    kActionRadioClear = 51,
    kActionCheckBoxCheck = 52,
    kActionCheckBoxUncheck = 53,
    kActionCheckBoxText = 54,
    kActionTextBoxText = 55,
    kActionTabMenuOpenTab = 56,
    kActionCheckListChange = 57,
    kActionCheckListDelete = 58,
    kActionCheckListAdd = 59,
    kActionTextFieldText = 60,
    kActionNumberFieldNumber = 61,
    kActionCalendarDate = 62,
    kActionTextListChange = 63,
    kActionTextListDelete = 64,
    kActionTextListAdd = 65,
    kActionBrowserOpen = 66,
    kActionBrowserStop = 67,
    kActionBrowserRefresh = 68,
    kActionBrowserBack = 69,
    kActionBrowserForward = 70,
    kActionMenuItemCaption = 71,
    kActionMenuItemClick = 72,
    kActionMediaLoadPlay = 73,
    kActionMediaPausePlay = 74,
    kActionMediaStop = 75,
    kActionMediaVolume = 76,
    kActionImageButtonClick = 77,
    kActionFlashLoad = 78,
    kActionTextFieldOpenDialog = 79,
    kActionTrackBarPosition = 80,
    kActionGridSaveToDatabase = 81,
    kActionGridLoadFromDatabase = 82,
    kActionCustomFunction = 83,
    kActionTextBoxLoadFromDatabase = 84,
    kActionTextBoxSaveToDatabase = 85,
    kActionTextFieldLoadFromDatabase = 86,
    kActionTextFieldSaveToDatabase = 87,
    kActionNumberFieldLoadFromDatabase = 88,
    kActionNumberFieldSaveToDatabase = 89,
    kActionDBGridLoadTable = 90,
    kActionDateSelectorDate = 91,
    kActionDateSelectorLoadFromDatabase = 92,
    kActionDateSelectorSaveToDatabase = 93,
    // The whole event is a script kept in SourceCode.
    kActionScript = 6143052,
};

inline constexpr int kGeneralActionCount = 31; // identifiers 0 .. 30
inline constexpr int kNoItemKind = -1;         // ActionInfo::itemType of actions on no item

// What a value slot asks for; decides the editor of a directly defined value.
enum TValueKind : int {
    kValueText = 0,
    kValueLongText = 1,
    kValueFileName = 2,
    kValueNumber = 3,
    kValueDate = 4,
};

// One value slot of an action: the keys of one series, filled through the value-source dialog.
struct TValueSlotInfo
{
    int slot = 1;    // 1 .. 7
    QString meaning; // what the value is for, in our own words
    int valueKind = kValueText;
    QString title;         // caption of the value-source dialog
    QString valueName;     // the value's name in that dialog
    bool required = false; // the Functions dialog refuses to store the step without it
    QString requiredMessage;
    QString panelCaption;  // the box or tab of the Functions dialog that holds the Set button
    QString buttonCaption; // the Set button

    QString suffix() const;             // "" for slot 1, "b" .. "g" for slots 2 .. 7
    QString key(int paramNumber) const; // "Param<n><suffix>"
};

// A parameter stored straight into one key, not through a value slot.
struct TPlainParam
{
    QString key;
    QString meaning;
    bool required = false;
    QString requiredMessage;
};

// How a database step lays its connection out over the keys.
enum TDbLayout : int { kDbNone = 0, kDbLayoutA, kDbLayoutB, kDbLayoutC, kDbLayoutD, kDbLayoutE };

// The keys of a database step; an empty name means the step has no such parameter.
struct TDbKeys
{
    int layout = kDbNone;
    QString database;
    QString table;
    QString engine;   // integer key: the index of dbmsNames()
    QString location; // the file for MS Access, the server for the others
    QString port;
    QString fields;     // pair list: table field = component reference/literal (or grid column)
    QString parameters; // pair list of extra connection parameters
    QString whereField;
    QString whereValue;            // a component reference or a literal (layout E)
    QString valueField;            // the field that holds the item's value (layout E)
    QString sql;                   // the statement text (layout D)
    bool fieldsAreColumns = false; // layout C pairs table fields with grid columns

    bool isSet() const { return layout != kDbNone; }
};

// The additional keys "Load Data From A Database To This Text Grid" has always written from the
// database settings dialog; written after the target keys.
struct TLegacyGridKeys
{
    QString databasePath = QStringLiteral("Param1");
    QString table = QStringLiteral("Param7");
    QString indexField = QStringLiteral("Param9");
    QString whereField = QStringLiteral("Param11");
    QString whereValue = QStringLiteral("Param13");
    QString marker = QStringLiteral("Param12"); // integer, always 0
};

// One kind of step.
struct ActionInfo
{
    int id = 0;
    QString name;    // a stable ASCII name for traces and scripts, e.g. "DisplayMessage"
    QString caption; // exactly as offered; item actions ending in a blank get the reference
    QString group;   // category of a general action in the Functions dialog, else empty
    int itemType = kNoItemKind; // ItemType code of the target item, kNoItemKind for none
    std::vector<TValueSlotInfo> valueSlots; // in slot order
    std::vector<TPlainParam> plainParams;   // in the order they are written
    TDbKeys db;
    bool legacyGridKeys = false; // writes TLegacyGridKeys as well

    bool isGeneral() const { return id >= 0 && id < kGeneralActionCount; }
    // Acts on one item named by the target keys (Param5, Param9, Param10 of series 1).
    bool isItemAction() const { return itemType != kNoItemKind; }
    // The caption text ends in a blank and is followed by the component reference.
    bool captionTakesReference() const { return caption.endsWith(QLatin1Char(' ')); }
    const TValueSlotInfo* slot(int slotNumber) const;
};

// Every action in identifier order: 0 .. 30, 45 .. 93, then the script action.
const std::vector<ActionInfo>& allActions();
// nullptr for numbers that name no action (31 .. 44, unknown numbers).
const ActionInfo* findAction(int actionId);
// The general actions 0 .. 29 in list order.
std::vector<const ActionInfo*> generalActions();
// The actions of one item kind in the order they are offered for an item of that kind.
std::vector<const ActionInfo*> offeredActionsOfKind(int itemType);

// Item kinds whose items are offered actions, in the order the catalogue of offered entries
// lists them.
const std::vector<int>& offeredItemKinds();

// A fixed category of the Functions dialog with its general actions in display order.
struct TActionGroup
{
    QString caption;
    std::vector<int> actionIds;
};
const std::vector<TActionGroup>& generalGroups();
// Item kinds in the order the Functions dialog adds one category per item, and the prefix of
// such a category's caption ("Button: "); empty for kinds without one.
const std::vector<int>& itemCategoryKinds();
QString itemCategoryPrefix(int itemType);
// The items "Hide a Component", "Show a Component" and "Move a Component" offer, kind by kind
// in this order, each line shown with its prefix and the component reference.
struct TKindPrefix
{
    int itemType;
    QString prefix;
};
const std::vector<TKindPrefix>& componentChoiceKinds();
// The caption of the custom function category.
QString customFunctionsGroup();

// The keys of series 1 with which an item action names its item: the item's name, its window's
// name and that window's index in the project.
inline constexpr const char* kTargetItemKey = "Param5";
inline constexpr const char* kTargetWindowKey = "Param9";
inline constexpr const char* kTargetWindowIndexKey = "Param10";

// Custom function entries carry this component name instead of an item name.
inline constexpr const char* kCustomFunctionsComponent = "CustomFunctions";
// The reference that stands for the program main window's title, and how it is offered.
inline constexpr const char* kProgramFormReference = "ProgramForm";
inline constexpr const char* kProgramTitleCaption = "The Program's Title";
// Caption of script steps.
inline constexpr const char* kScriptCaption = "Source Code [Pascal Script]";
// Caption text of the entries of the user's custom functions.
inline constexpr const char* kCustomFunctionCaption = "Custom Function";

// Messages of the custom function order form ("Perform a Custom Function").
QString describeFunctionMessage();   // empty description
QString agreeToOutsourcingMessage(); // agreement not checked

// The database engines in the order of every "DBMS:" list; the stored engine index is the
// position here.
enum TDbmsIndex : int {
    kDbmsAccess = 0,
    kDbmsSqlServer = 1,
    kDbmsPostgreSql = 2,
    kDbmsMySql = 3,
    kDbmsOracle = 4,
};
const QStringList& dbmsNames();

// One parameter without which the Functions dialog refuses to store a step.
struct TRequirement
{
    int slot = 0;    // the value slot, 0 for a plain parameter
    QString key;     // the plain parameter's key, empty for a slot
    QString message; // shown in a box titled "Kivo"
};
// The requirements of an action in the order they are checked: the item to work on first,
// then the value slots in slot order.
std::vector<TRequirement> requirementsOf(const ActionInfo& action);
// The message of the first requirement that is not met, empty when all are. `slotSet` tells
// whether a value slot has been set, `plainSet` whether a plain parameter has been chosen.
QString firstMissingRequirement(const ActionInfo& action,
                                const std::function<bool(int slot)>& slotSet,
                                const std::function<bool(const QString& key)>& plainSet);

// Which slot-1 keys an action's step keeps as the value slot wrote them. Item actions use
// Param5, Param9 and Param10 of series 1 to name their item; "Move a Component" uses Param5.
// Plain and database keys of series n likewise take over slot n's key. General actions keep
// the rest of slot 1, so a message read from a file keeps its sub-text settings.
bool slotKeyIsShadowed(const ActionInfo& action, int slot, int paramNumber);
// Whether storing this action writes the item target keys (Param5, Param9, Param10).
bool writesTargetKeys(int actionId);

} // namespace kivo

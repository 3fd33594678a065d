/*
 * Builds one fixed catalogue of every action a function step can perform, and answers the
 * questions dialogs and checks ask of it. Each action is written as a fluent chain on a local
 * builder that fills an ActionInfo with its caption, group, item kind, value slots, plain
 * parameter keys and database key layout. The general table, the item table and a final script
 * entry are joined once into a function-local static. findAction searches that static by id, and
 * the listing helpers filter it. requirementsOf and firstMissingRequirement turn the required
 * flags into ordered messages. slotKeyIsShadowed caches, per catalogue entry, which slot keys
 * collide with keys the action writes for other purposes.
 */
#include "functions/ActionCatalogue.h"

#include "functions/ValueSlot.h"
#include "model/ItemU.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace kivo {

namespace {

// Converts a Latin-1 literal to a QString. A null pointer gives a null QString, so optional
// arguments left as nullptr end up as empty fields.
QString text(const char* value)
{
    return value ? QString::fromLatin1(value) : QString();
}

// Reads like the table it was written from: one chain per action.
class Entry
{
public:
    // The group and item kind default to none. General actions pass a group and keep kNoItemKind,
    // while item actions pass nullptr for the group and an item kind.
    Entry(int id, const char* name, const char* caption, const char* group = nullptr,
          int itemType = kNoItemKind)
    {
        m_info.id = id;
        m_info.name = text(name);
        m_info.caption = text(caption);
        m_info.group = text(group);
        m_info.itemType = itemType;
    }

    // A value slot; required when it has a message. The panel and button default to the ones
    // of a single-value box: the button reads "Set " and the box caption.
    Entry& slot(int number, const char* meaning, int valueKind, const char* title,
                const char* valueName, const char* requiredMessage, const char* panel = nullptr,
                const char* button = nullptr)
    {
        // Builds one TValueSlotInfo and appends it. Slots keep their call order, but
        // ActionInfo::slot finds them by number, not by position.
        TValueSlotInfo slot;
        slot.slot = number;
        slot.meaning = text(meaning);
        slot.valueKind = valueKind;
        slot.title = text(title);
        slot.valueName = text(valueName);
        // A slot is required exactly when a message pointer is given. Update and Delete Table
        // Record pass nullptr, so their slot 1 is optional.
        slot.required = requiredMessage != nullptr;
        slot.requiredMessage = text(requiredMessage);
        slot.panelCaption = text(panel);
        // Button caption precedence: an explicit button text, else "Set " plus the panel caption,
        // else the title. For example, ButtonCaption passes no button and the panel "The New Text
        // Of The Button", which gives "Set The New Text Of The Button".
        if (button)
            slot.buttonCaption = text(button);
        else if (panel)
            slot.buttonCaption = QStringLiteral("Set ") + slot.panelCaption;
        else
            slot.buttonCaption = slot.title;
        m_info.valueSlots.push_back(slot);
        return *this;
    }

    // Appends a parameter stored under a fixed key with no value slot. As with slot, the parameter
    // is required only when a message pointer is given.
    Entry& plain(const char* key, const char* meaning, const char* requiredMessage = nullptr)
    {
        // The braced initialiser fills TPlainParam in its member order: key, meaning, required
        // flag, message.
        m_info.plainParams.push_back(
            {text(key), text(meaning), requiredMessage != nullptr, text(requiredMessage)});
        return *this;
    }

    // Replaces the whole key layout, so a chain should call this once. Keys left empty are skipped
    // by nonSlotKeys.
    Entry& db(const TDbKeys& keys)
    {
        m_info.db = keys;
        return *this;
    }

    // Marks the action so that nonSlotKeys also counts the fixed TLegacyGridKeys names as keys
    // this action writes.
    Entry& legacyGrid()
    {
        m_info.legacyGridKeys = true;
        return *this;
    }

    // Returns a copy of the built info, so a finished chain can stand directly as an element of a
    // std::vector<ActionInfo> braced list.
    operator ActionInfo() const { return m_info; }

private:
    ActionInfo m_info;
};

// These group names are stored on each general Entry and reused as the titles in generalGroups.
const char* const kGeneral = "General Functions";
const char* const kTray = "System Tray Functions";
const char* const kFile = "File Functions";
const char* const kInternet = "Internet Functions";
const char* const kTimer = "Timer Functions";
const char* const kComponent = "Component Functions";
const char* const kDatabase = "Database Functions";

// Layout A maps each database setting to an unsuffixed parameter key. It carries a field list and
// no WHERE keys, and only Add Record uses it.
TDbKeys layoutA()
{
    TDbKeys keys;
    keys.layout = kDbLayoutA;
    keys.database = QStringLiteral("Param1");
    keys.table = QStringLiteral("Param3");
    keys.engine = QStringLiteral("Param2");
    keys.location = QStringLiteral("Param13");
    keys.port = QStringLiteral("Param11");
    keys.fields = QStringLiteral("Param9");
    keys.parameters = QStringLiteral("Param5");
    return keys;
}

// "Update Table Record" keeps its port in Param1b, "Delete Table Record" in Param11.
TDbKeys layoutB(bool withFields)
{
    // Both layouts store their other settings under "b" keys. For example, layoutB(false) leaves
    // fields empty, so nonSlotKeys skips it, and takes the port from Param11.
    TDbKeys keys;
    keys.layout = kDbLayoutB;
    keys.database = QStringLiteral("Param15b");
    keys.table = QStringLiteral("Param3b");
    keys.whereField = QStringLiteral("Param11b");
    keys.engine = QStringLiteral("Param2b");
    keys.location = QStringLiteral("Param13b");
    keys.port = withFields ? QStringLiteral("Param1b") : QStringLiteral("Param11");
    if (withFields)
        keys.fields = QStringLiteral("Param9b");
    keys.parameters = QStringLiteral("Param5b");
    return keys;
}

// Layout C keeps the field list in Param9b and sets fieldsAreColumns. It is used by the Text Grid
// load and save actions and by the DB Grid table load.
TDbKeys layoutC()
{
    TDbKeys keys;
    keys.layout = kDbLayoutC;
    keys.database = QStringLiteral("Param1b");
    keys.table = QStringLiteral("Param3b");
    keys.engine = QStringLiteral("Param2b");
    keys.location = QStringLiteral("Param13b");
    keys.port = QStringLiteral("Param11b");
    keys.fields = QStringLiteral("Param9b");
    keys.parameters = QStringLiteral("Param5b");
    keys.fieldsAreColumns = true;
    return keys;
}

// Layout D has the same keys as layout A, except that Param9 holds the SQL text instead of a field
// list. Only Execute SQL Query uses it.
TDbKeys layoutD()
{
    TDbKeys keys;
    keys.layout = kDbLayoutD;
    keys.database = QStringLiteral("Param1");
    keys.table = QStringLiteral("Param3");
    keys.engine = QStringLiteral("Param2");
    keys.location = QStringLiteral("Param13");
    keys.port = QStringLiteral("Param11");
    keys.sql = QStringLiteral("Param9");
    keys.parameters = QStringLiteral("Param5");
    return keys;
}

// Layout E names one value column, a WHERE column and a WHERE value. Unlike the other "b" layouts,
// it reads the port from unsuffixed Param1. The single-value items' load and save actions use it.
TDbKeys layoutE()
{
    TDbKeys keys;
    keys.layout = kDbLayoutE;
    keys.database = QStringLiteral("Param15b");
    keys.table = QStringLiteral("Param3b");
    keys.valueField = QStringLiteral("Param9b");
    keys.whereField = QStringLiteral("Param11b");
    keys.whereValue = QStringLiteral("Param1b");
    keys.engine = QStringLiteral("Param2b");
    keys.location = QStringLiteral("Param13b");
    keys.port = QStringLiteral("Param1");
    keys.parameters = QStringLiteral("Param5b");
    return keys;
}

std::vector<ActionInfo> generalTable()
{
    // This one message is shared, so Hide, Show and Move Component all make their component
    // parameter required with the same wording.
    const char* const pleaseSelect = "Please Select A Component.";
    // Entries appear here in the order they take in the catalogue. findAction's binary search
    // relies on ids ascending across this table, then itemTable, then the script entry.
    return {
        Entry(kActionDisplayMessage, "DisplayMessage", "Display a Message", kGeneral)
            .slot(1, "the message", kValueText, "Set The Message To Display", "Message",
                  "Please Set The Message To Display.", "The Message To Display"),
        Entry(kActionResizeWindow, "ResizeWindow", "Resize a Window", kGeneral)
            .slot(1, "new width", kValueNumber, "Set The Program's New Width", "New Width",
                  "Please Set The Width Of The Program.", "The Window's New Width",
                  "Set The Program's New Width")
            .slot(2, "new height", kValueNumber, "Set The Program's New Height", "New Height",
                  "Please Set The Height Of The Program.", "The Window's New Height",
                  "Set The Program's New Height")
            .plain("Param1c", "name of the window"),
        Entry(kActionHideWindow, "HideWindow", "Hide a Window", kGeneral)
            .plain("Param1", "name of the window"),
        Entry(kActionShowWindow, "ShowWindow", "Show a Window", kGeneral)
            .plain("Param1", "name of the window"),
        Entry(kActionCloseProgram, "CloseProgram", "Close The Program", kGeneral),
        Entry(kActionMoveWindow, "MoveWindow", "Move a Window", kGeneral)
            .slot(1, "new left position", kValueNumber, "Set The Program's New Left Position",
                  "Left Position", "Please Set The Program's New Left Position.",
                  "Window's New Left Position", "Set New Left Position")
            .slot(2, "new top position", kValueNumber, "Set The Program's New Top Position",
                  "Top Position", "Please Set The Program's New Top Position.",
                  "Window's New Top Position", "Set New Top Position")
            .plain("Param1c", "name of the window"),
        Entry(kActionHideComponent, "HideComponent", "Hide a Component", kComponent)
            .plain("Param1", "name of the item to hide", pleaseSelect),
        Entry(kActionShowComponent, "ShowComponent", "Show a Component", kComponent)
            .plain("Param1", "name of the item to show", pleaseSelect),
        Entry(kActionMoveComponent, "MoveComponent", "Move a Component", kComponent)
            .plain("Param5", "name of the item to move", pleaseSelect)
            .slot(1, "new left position", kValueNumber, "Set The Item's New Left Position",
                  "Left Position", "Please Set The Component's Left Position.",
                  "Item's New Left Position", "Set The Item's New Left Position")
            .slot(2, "new top position", kValueNumber, "Set The Item's New Top Position",
                  "Top Position", "Please Set The Component's Top Position.",
                  "Item's New Top Position", "Set The Item's New Top Position"),
        Entry(kActionDeleteFile, "DeleteFile", "Delete a File", kFile)
            .slot(1, "the file", kValueFileName, "Set The File Name To Delete", "File Name",
                  "Please Set The File To Delete.", "The File To Delete",
                  "Set The File Name To Delete"),
        Entry(kActionRenameFile, "RenameFile", "Rename a File", kFile)
            .slot(1, "old file name", kValueFileName, "Set The Old File Name", "File Name",
                  "Please Set The Old File To Rename.", "Old File Name", "Set The Old File Name")
            .slot(2, "new file name", kValueFileName, "Set The New File Name", "File Name",
                  "Please Set The New File Name.", "New File Name", "Set The New File Name"),
        Entry(kActionCopyFile, "CopyFile", "Copy a File", kFile)
            .slot(1, "existing file", kValueFileName, "Set The Existing File Name", "File Name",
                  "Please Set The Source File To Copy.", "Existing File",
                  "Set The Existing File Name")
            .slot(2, "new file", kValueFileName, "Set The New File Name", "File Name",
                  "Please Set The Destination File Name.", "New File", "Set The New File Name"),
        Entry(kActionBeep, "Beep", "Beep", kGeneral),
        Entry(kActionLaunchFile, "LaunchFile", "Launch a File or Program", kFile)
            .slot(1, "file or program", kValueFileName, "Set The File Name To Open", "File Name",
                  "Please Set The File Or Program To Launch.", "The File To Launch / Open",
                  "Set The File Name To Open"),
        Entry(kActionMinimizeToTray, "MinimizeToTray", "Minimize To The System Tray", kTray),
        Entry(kActionRestoreFromTray, "RestoreFromTray", "Restore From The System Tray", kTray),
        Entry(kActionTrayBalloon, "TrayBalloon", "Show a System Tray Balloon Message", kTray)
            .slot(1, "the message", kValueText, "Set The Message To Display", "Message",
                  "Please Set The Message To Show.", "The Message To Display",
                  "Set The Message To Display"),
        Entry(kActionEmailData, "EmailData", "Email Data", kInternet)
            .slot(1, "recipient", kValueText, "Set The Recipient's Email Address", "Email Address",
                  "Please Set The Recipient's Email Address.", "To Email Address",
                  "Set The Recipient's Email Address")
            .slot(2, "sender", kValueText, "Set The Sender's Email Address", "Email Address",
                  "Please Set The Sender's Email.", "From Email Address",
                  "Set The Sender's Email Address")
            .slot(3, "subject", kValueText, "Set The Email's Subject", "Subject",
                  "Please Set The Subject.", "Subject", "Set The Email's Subject")
            .slot(4, "SMTP server", kValueText, "Set The SMTP Server", "SMTP Server",
                  "Please Set The SMTP Server.", "SMTP Server", "Set The SMTP Server")
            .slot(5, "SMTP user name", kValueText, "Set The SMTP Username", "Username",
                  "Please Set The SMTP Username.", "SMTP Username", "Set The SMTP Username")
            .slot(6, "SMTP password", kValueText, "Set The SMTP Password", "Password",
                  "Please Set The SMTP Password.", "SMTP Password", "Set The SMTP Password")
            .slot(7, "SMTP port", kValueNumber, "Set The SMTP Port", "SMTP Port",
                  "Please Set The SMTP Port.", "SMTP Port", "Set The SMTP Port")
            .plain("Param13", "the message body as typed")
            .plain("Param13b", "\"0\" to connect with SSL, \"1\" without")
            .plain("Param15b", "the attachment list"),
        Entry(kActionSaveDataToFile, "SaveDataToFile", "Save Data To File", kFile)
            .slot(1, "destination file", kValueFileName, "Set The Destination's File Name",
                  "File Name", "Please Set The Destination File", "Destination File",
                  "Set The Destination's File Name")
            .plain("Param13", "the text to save, with [[item]] references"),
        Entry(kActionDownloadFile, "DownloadFile", "Download An Internet File", kInternet)
            .slot(1, "URL of the file", kValueText, "Set The URL Of The File To Download", "URL",
                  "Please Set The URL Of The File To Download.", "The URL Of The File To Download",
                  "Set The URL Of The File To Download")
            .slot(2, "local destination file", kValueFileName,
                  "Set The Local Destination File Name", "File Name",
                  "Please Set The Local Destination File Name.", "The Local Destination File Name",
                  "Set The Local Destination File Name"),
        Entry(kActionUploadFtp, "UploadFtp", "Upload A File To An FTP Server", kInternet)
            .slot(1, "host server", kValueText, "Set The Host Server", "Host",
                  "Please Set The Host Server.", "Host Server", "Set The Host Server")
            .slot(2, "user name", kValueText, "Set The Username", "Username",
                  "Please Set The Host Server's Username.", "Username", "Set The Username")
            .slot(3, "password", kValueText, "Set The Password", "Password",
                  "Please Set The Host Server's Password.", "Password", "Set The Password")
            .slot(4, "file to upload", kValueFileName, "Set The File Name Of The File To Upload",
                  "File Name", "Please Set The Source File To Upload.", "Source File",
                  "Set The File Name Of The File To Upload")
            .slot(5, "destination directory", kValueText,
                  "Set The Name Of The Destination Directory", "Directory",
                  "Please Set The Destination Directory To Upload The File To.",
                  "Destination Directory", "Set The Name Of The Destination Directory")
            .slot(6, "destination file name", kValueText, "Set The Name Of The Destination File",
                  "File Name", "Please Set The Destination File Name.", "Destination File",
                  "Set The Name Of The Destination File"),
        Entry(kActionStartTimer, "StartTimer", "Start The Timer", kTimer),
        Entry(kActionStopTimer, "StopTimer", "Stop The Timer", kTimer),
        Entry(kActionToggleFullScreen, "ToggleFullScreen", "Enter / Exit Full Screen", kGeneral),
        Entry(kActionOpenWebPage, "OpenWebPage", "Open a Web Page", kInternet)
            .slot(1, "web address", kValueText, "Set The Web Address To Open", "Web Address",
                  "Please Set The URL Of The Page To Open.", "The Web Page To Open",
                  "Set The Web Page To Open"),
        Entry(kActionOrderCustomFunction, "OrderCustomFunction", "Perform a Custom Function",
              kGeneral)
            .plain("Param1", "the GUID of the ordered custom function")
            .plain("Param2", "the index of its record in the custom function list"),
        Entry(kActionAddRecord, "AddRecord", "Add New Record To Table", kDatabase).db(layoutA()),
        Entry(kActionUpdateRecord, "UpdateRecord", "Update Table Record", kDatabase)
            .db(layoutB(true))
            .slot(1, "the value of the WHERE condition", kValueNumber, "Set Integer Value",
                  "Integer Value", nullptr, "=", "Set Integer"),
        Entry(kActionDeleteRecord, "DeleteRecord", "Delete Table Record", kDatabase)
            .db(layoutB(false))
            .slot(1, "the value of the WHERE condition", kValueNumber, "Set Integer Value",
                  "Integer Value", nullptr, "=", "Set Integer"),
        Entry(kActionExecuteSql, "ExecuteSql", "Execute SQL Query", kDatabase).db(layoutD()),
        Entry(kActionSetProgramValue, "SetProgramValue", "Set a Program Value", kGeneral)
            .slot(1, "the new value", kValueText, "Set The Program Value", "Value",
                  "Please Set The Value.", "The New Value", "Set The New Value")
            .plain("Param13", "name of the program value, referred to as [[=Name]]")
            .plain("Param4", "1 keeps the value between runs of the program, 0 for this run only"),
    };
}

// A single value shown in a box of its own; the button reads "Set " and the box caption.
Entry boxed(int id, const char* name, const char* caption, int itemType, const char* meaning,
            int valueKind, const char* title, const char* valueName, const char* message,
            const char* box, const char* button = nullptr)
{
    // Item actions built this way get no group and exactly one value slot, always numbered 1.
    return Entry(id, name, caption, nullptr, itemType)
        .slot(1, meaning, valueKind, title, valueName, message, box, button);
}

std::vector<ActionInfo> itemTable()
{
    // Messages and a caption shared by the several list-like items' add and delete actions.
    const char* const itemToAdd = "Please Set The Text Of The Item To Add.";
    const char* const numberToDelete = "Please Set The Number Of The Item To Delete.";
    const char* const itemNumberToDelete = "The Item Number To Delete";
    // Every entry here carries an item kind, which is how offeredActionsOfKind finds the actions
    // for one kind of item.
    return {
        boxed(kActionButtonCaption, "ButtonCaption", "Change The Caption Of The Button ",
              kItemButton, "new caption", kValueText, "Set The New Text Of The Button", "New Text",
              "Please Set The Caption Of The Button.", "The New Text Of The Button"),
        Entry(kActionButtonClick, "ButtonClick", "Click On The Button ", nullptr, kItemButton),
        boxed(kActionImageLoad, "ImageLoad", "Load A Picture To The Image ", kItemImage,
              "picture location, a local path or a web address", kValueFileName,
              "Set The Location Of The Picture To Load", "Location",
              "Please Set The Location Of The Picture To Load.",
              "The Location Of The Picture To Load (Local or Internet)",
              "Set The Location Of The Picture To Load"),
        boxed(kActionLabelText, "LabelText", "Change The Text Of The Text Label ", kItemLabel,
              "new text", kValueText, "Set The New Text Of The Label", "New Text",
              "Please Set The Text Of The Text Label.", "The New Text Of The Label"),
        boxed(kActionRadioAdd, "RadioAdd", "Add An Item To The Radio Button Group ",
              kItemRadioGroup, "text of the new option", kValueText, "Set The Text Of The New Item",
              "Text", itemToAdd, "The Text Of The New Item"),
        boxed(kActionRadioDelete, "RadioDelete", "Delete An Item From The Radio Button Group ",
              kItemRadioGroup, "number of the option to delete", kValueNumber,
              "Set The Item Number To Delete", "Item Number", numberToDelete, itemNumberToDelete),
        Entry(kActionRadioClear, "RadioClear", "Delete All Items From The Radio Button Group ",
              nullptr, kItemRadioGroup),
        Entry(kActionCheckBoxCheck, "CheckBoxCheck", "Check The Check Box ", nullptr,
              kItemCheckBox),
        Entry(kActionCheckBoxUncheck, "CheckBoxUncheck", "UnCheck The Check Box ", nullptr,
              kItemCheckBox),
        boxed(kActionCheckBoxText, "CheckBoxText", "Change The Text Of The Check Box ",
              kItemCheckBox, "new text", kValueText, "Set The New Text Of The Check Box",
              "New Text", "Please Set The Text Of The Check Box.", "The New Text Of The Check Box"),
        boxed(kActionTextBoxText, "TextBoxText", "Change The Text Of The Text Box ", kItemTextBox,
              "new text", kValueLongText, "Set The New Text Of The Text Box", "New Text",
              "Please Set The Text Of The Text Box.", "The New Text Of The Text Box"),
        boxed(kActionTabMenuOpenTab, "TabMenuOpenTab", "Change The Open Tab Of The Tab Menu ",
              kItemPageControl, "number of the tab to show", kValueNumber,
              "Set The Tab Number To Display", "Tab Number",
              "Please Set The Number Of The Open Tab In The Tab Menu.",
              "The Tab Number To Display"),
        Entry(kActionCheckListChange, "CheckListChange",
              "Change The Text Of An Item In The Check List ", nullptr, kItemCheckList)
            .slot(1, "number of the line", kValueNumber, "Set The Item Number To Change",
                  "Item Number", "Please Set The Iten Number To Change.", "Item Number To Change",
                  "Set The Item Number To Change")
            .slot(2, "new text", kValueText, "Set The Item's New Text", "New Text",
                  "Please Set The New Text Of The Item To Change.", "Item's New Text",
                  "Set The Item's New Text"),
        boxed(kActionCheckListDelete, "CheckListDelete", "Delete An Item From The Check List ",
              kItemCheckList, "number of the line", kValueNumber, "Set The Item Number To Delete",
              "Item Number", numberToDelete, itemNumberToDelete),
        boxed(kActionCheckListAdd, "CheckListAdd", "Add An Item To The Check List ", kItemCheckList,
              "text of the new line", kValueText, "Set The Text Of The New Item", "Text", itemToAdd,
              "The Text Of The New Item"),
        boxed(kActionTextFieldText, "TextFieldText", "Change The Text Of The Text Field ",
              kItemTextField, "new text", kValueText, "Set The New Text Of The Text Field",
              "New Text", "Please Set The Text Of The Text Field.",
              "The New Text Of The Text Field"),
        boxed(kActionNumberFieldNumber, "NumberFieldNumber",
              "Change The Number Of The Number Field ", kItemNumberSelector, "new number",
              kValueNumber, "Set The Number Value Of The Number Field", "Number Value",
              "Please Set The New Number Of The Number Field.",
              "The Number Value Of The Number Field"),
        boxed(kActionCalendarDate, "CalendarDate", "Change The Date Of The Calendar ",
              kItemCalendar, "new date", kValueDate, "Set The New Date Of The Date Selector",
              "Date", "Please Set The Date Of The Calendar.", "The New Date Of The Calendar"),
        Entry(kActionTextListChange, "TextListChange",
              "Change The Text Of An Item In The Text List ", nullptr, kItemTextList)
            .slot(1, "number of the line", kValueNumber, "Set The Item Number To Change",
                  "Item Number", "Please Set The Iten Number To Change.", "Item Number To Change",
                  "Set The Item Number To Change")
            .slot(2, "new text", kValueText, "Set The Item's New Text", "New Text",
                  "Please Set The New Text Of The Item To Change.", "Item's New Text",
                  "Set The Item's New Text"),
        boxed(kActionTextListDelete, "TextListDelete", "Delete An Item From The Text List ",
              kItemTextList, "number of the line", kValueNumber, "Set The Item Number To Delete",
              "Item Number", numberToDelete, itemNumberToDelete),
        boxed(kActionTextListAdd, "TextListAdd", "Add An Item To The Text List ", kItemTextList,
              "text of the new line", kValueText, "Set The Text Of The New Item", "Text", itemToAdd,
              "The Text Of The New Item"),
        boxed(kActionBrowserOpen, "BrowserOpen", "Open A Web Page In The Web Browser ",
              kItemWebBrowser, "URL", kValueText, "Set The URL Of The Web Page To Open", "URL",
              "Please Set The Url Of The Web Page To Open.", "The URL Of The Web Page To Open"),
        Entry(kActionBrowserStop, "BrowserStop", "Stop The Navigation Of The Web Browser ", nullptr,
              kItemWebBrowser),
        Entry(kActionBrowserRefresh, "BrowserRefresh", "Refresh The Page Of The Web Browser ",
              nullptr, kItemWebBrowser),
        Entry(kActionBrowserBack, "BrowserBack", "'Go Back' In The Web Browser ", nullptr,
              kItemWebBrowser),
        Entry(kActionBrowserForward, "BrowserForward", "'Go Forward' In The Web Browser ", nullptr,
              kItemWebBrowser),
        boxed(kActionMenuItemCaption, "MenuItemCaption", "Change The Caption Of The Menu Item ",
              kItemMenuItem, "new caption", kValueText, "Set The New Text Of The Menu Item",
              "New Text", "Please Set The Caption Of The Menu Item.",
              "The New Text Of The Menu Item"),
        Entry(kActionMenuItemClick, "MenuItemClick", "Click The Menu Item ", nullptr,
              kItemMenuItem),
        boxed(kActionMediaLoadPlay, "MediaLoadPlay",
              "Load And Play A New File With The Media Player ", kItemMediaPlayer, "media file",
              kValueFileName, "Set The File Name Of The Media To Play", "File Name",
              "Please Set The File Name Of The Media To Play.",
              "The Location Of The Media File To Play"),
        Entry(kActionMediaPausePlay, "MediaPausePlay",
              "Pause / Play The Current File Of The Media Player ", nullptr, kItemMediaPlayer),
        Entry(kActionMediaStop, "MediaStop", "Stop The Current File Of The Media Player ", nullptr,
              kItemMediaPlayer),
        boxed(kActionMediaVolume, "MediaVolume", "Change The Volume Of The Media Player ",
              kItemMediaPlayer, "new volume in percent, 0 to 100", kValueNumber,
              "Set The New Volume Of The Media Player", "Volume",
              "Please Set The Percent (0 - 100) Of The New Volume.",
              "The New Volume Of The Media Player"),
        Entry(kActionImageButtonClick, "ImageButtonClick", "Click On The Image Button ", nullptr,
              kItemImageButton),
        boxed(kActionFlashLoad, "FlashLoad", "Load A File To The Flash Item ", kItemFlashPlayer,
              "flash file", kValueFileName, "Set The Location Of The Flash File To Load",
              "File Name", "Please Set The Flash File To Load.",
              "The Location Of The Flash File To Load"),
        Entry(kActionTextFieldOpenDialog, "TextFieldOpenDialog",
              "Add A File Path Using An Open Dialog To This Text Field", nullptr, kItemTextField),
        boxed(kActionTrackBarPosition, "TrackBarPosition", "Change The Progress Of The Track Bar ",
              kItemTrackBar, "new position in percent", kValueNumber,
              "Set The New The Track Bar Position", "Percent",
              "Please Set The New The Track Bar Position.", "The Progress Of The Track Bar Player",
              "Set The New The Track Bar Position"),
        Entry(kActionGridSaveToDatabase, "GridSaveToDatabase",
              "Save Data To A Database From This Text Grid", nullptr, kItemDataGrid)
            .db(layoutC()),
        Entry(kActionGridLoadFromDatabase, "GridLoadFromDatabase",
              "Load Data From A Database To This Text Grid", nullptr, kItemDataGrid)
            .db(layoutC())
            .legacyGrid(),
        Entry(kActionCustomFunction, "CustomFunction", kCustomFunctionCaption)
            .plain("Param1", "the custom function's GUID")
            .plain("Param2", "its index in the custom function list")
            .plain("Param3", "its name"),
        Entry(kActionTextBoxLoadFromDatabase, "TextBoxLoadFromDatabase",
              "Load Text To This Text Box From A Database", nullptr, kItemTextBox)
            .db(layoutE()),
        Entry(kActionTextBoxSaveToDatabase, "TextBoxSaveToDatabase",
              "Save Text From This Text Box To A Database", nullptr, kItemTextBox)
            .db(layoutE()),
        Entry(kActionTextFieldLoadFromDatabase, "TextFieldLoadFromDatabase",
              "Load Text To This Text Field From A Database", nullptr, kItemTextField)
            .db(layoutE()),
        Entry(kActionTextFieldSaveToDatabase, "TextFieldSaveToDatabase",
              "Save Text From This Text Field To A Database", nullptr, kItemTextField)
            .db(layoutE()),
        Entry(kActionNumberFieldLoadFromDatabase, "NumberFieldLoadFromDatabase",
              "Load Number To This Number Field From A Database", nullptr, kItemNumberSelector)
            .db(layoutE()),
        Entry(kActionNumberFieldSaveToDatabase, "NumberFieldSaveToDatabase",
              "Save Number From This Number Field To A Database", nullptr, kItemNumberSelector)
            .db(layoutE()),
        Entry(kActionDBGridLoadTable, "DBGridLoadTable", "Load A Database Table Into The DB Grid ",
              nullptr, kItemDBGrid)
            .db(layoutC()),
        boxed(kActionDateSelectorDate, "DateSelectorDate", "Change The Date Of This Date Selector",
              kItemDateSelector, "new date", kValueDate, "Set The New Date Of The Date Selector",
              "Date", "Please Set The Date Of The Date Selector.",
              "The New Date Of The Date Selector"),
        Entry(kActionDateSelectorLoadFromDatabase, "DateSelectorLoadFromDatabase",
              "Load Date From A Database To This Date Selector", nullptr, kItemDateSelector)
            .db(layoutE()),
        Entry(kActionDateSelectorSaveToDatabase, "DateSelectorSaveToDatabase",
              "Save Date From This Date Selector To A Database", nullptr, kItemDateSelector)
            .db(layoutE()),
    };
}

std::vector<ActionInfo> buildTable()
{
    // The general actions come first, then the item actions, then the script entry. The order of
    // this concatenation is the order findAction searches.
    std::vector<ActionInfo> table = generalTable();
    // itemTable() returns a temporary that lives for the whole loop, so its entries can be moved
    // out instead of copied.
    for (ActionInfo& info : itemTable())
        table.push_back(std::move(info));
    // The script entry has neither a group nor an item kind, so offeredActionsOfKind never lists
    // it.
    table.push_back(Entry(kActionScript, "Script", kScriptCaption));
    return table;
}

// Every key a step of this action writes besides its value slots.
QSet<QString> nonSlotKeys(const ActionInfo& action)
{
    // Collects the keys from four sources: target keys, plain parameters, non-empty database keys
    // and legacy grid keys. A key named by more than one source is stored once.
    QSet<QString> keys;
    // Item actions also write the target item, window and window index keys. writesTargetKeys
    // looks the id up in the finished catalogue, so this function must only run after allActions
    // is built.
    if (writesTargetKeys(action.id))
        keys << QLatin1String(kTargetItemKey) << QLatin1String(kTargetWindowKey)
             << QLatin1String(kTargetWindowIndexKey);
    for (const TPlainParam& param : action.plainParams)
        keys.insert(param.key);
    const TDbKeys& db = action.db;
    // Layouts leave unused members empty. The emptiness test keeps those out, so an action without
    // .db() adds nothing here.
    for (const QString& key : {db.database, db.table, db.engine, db.location, db.port, db.fields,
                               db.parameters, db.whereField, db.whereValue, db.valueField, db.sql})
        if (!key.isEmpty())
            keys.insert(key);
    if (action.legacyGridKeys) {
        // A default-constructed TLegacyGridKeys supplies the fixed key names.
        const TLegacyGridKeys legacy;
        keys << legacy.databasePath << legacy.table << legacy.indexField << legacy.whereField
             << legacy.whereValue << legacy.marker;
    }
    return keys;
}

} // namespace

// Delegates to slotSuffix with this slot's number.
QString TValueSlotInfo::suffix() const
{
    return slotSuffix(slot);
}

// Delegates to slotKey with this slot's number and the given parameter number.
QString TValueSlotInfo::key(int paramNumber) const
{
    return slotKey(slot, paramNumber);
}

// Linear search by slot number. Returns nullptr when the action has no such slot, otherwise a
// pointer into valueSlots that stays valid as long as this ActionInfo does.
const TValueSlotInfo* ActionInfo::slot(int slotNumber) const
{
    for (const TValueSlotInfo& info : valueSlots)
        if (info.slot == slotNumber)
            return &info;
    return nullptr;
}

// Built on first call and kept for the program's lifetime, so every pointer handed out by the
// lookups below stays valid. C++11 makes this static initialisation run once even with concurrent
// callers.
const std::vector<ActionInfo>& allActions()
{
    static const std::vector<ActionInfo> table = buildTable();
    return table;
}

const ActionInfo* findAction(int actionId)
{
    const auto& table = allActions();
    // lower_bound stops at the first entry whose id is not below actionId. For example, with ids
    // 1, 2 and 5, asking for 3 lands on 5, and the equality test below then returns nullptr.
    auto it = std::lower_bound(table.begin(), table.end(), actionId,
                               [](const ActionInfo& info, int id) { return info.id < id; });
    return it != table.end() && it->id == actionId ? &*it : nullptr;
}

std::vector<const ActionInfo*> generalActions()
{
    // Keeps catalogue order and holds pointers into the static table, not copies.
    std::vector<const ActionInfo*> result;
    for (const ActionInfo& info : allActions())
        if (info.isGeneral())
            result.push_back(&info);
    return result;
}

std::vector<const ActionInfo*> offeredActionsOfKind(int itemType)
{
    std::vector<const ActionInfo*> result;
    // General actions, the custom-function entry and the script entry all carry kNoItemKind.
    // Returning early keeps a request for that kind from listing all of them.
    if (itemType == kNoItemKind)
        return result;
    for (const ActionInfo& info : allActions())
        if (info.itemType == itemType)
            result.push_back(&info);
    // A Text Grid has always offered loading before saving.
    if (itemType == kItemDataGrid) {
        // stable_partition moves Load ahead and keeps the rest in table order. The table has Save
        // before Load, so the result becomes Load, Save.
        std::stable_partition(result.begin(), result.end(), [](const ActionInfo* info) {
            return info->id == kActionGridLoadFromDatabase;
        });
    }
    return result;
}

const std::vector<int>& offeredItemKinds()
{
    // A fixed list, independent of the catalogue. A kind gets its actions offered only if it is
    // listed here.
    static const std::vector<int> kinds = {
        kItemButton,      kItemImage,       kItemLabel,    kItemRadioGroup,
        kItemCheckBox,    kItemTextField,   kItemTextBox,  kItemNumberSelector,
        kItemPageControl, kItemCheckList,   kItemDataGrid, kItemCalendar,
        kItemTextList,    kItemWebBrowser,  kItemMenuItem, kItemMediaPlayer,
        kItemImageButton, kItemFlashPlayer, kItemTrackBar, kItemDateSelector,
        kItemDBGrid,
    };
    return kinds;
}

const std::vector<TActionGroup>& generalGroups()
{
    // The id lists are separate from the group stored on each Entry. A general action added to the
    // table appears in a group only if its id is also listed here, and within a group the listed
    // order is the display order.
    static const std::vector<TActionGroup> groups = {
        {text(kGeneral),
         {kActionDisplayMessage, kActionResizeWindow, kActionHideWindow, kActionShowWindow,
          kActionCloseProgram, kActionMoveWindow, kActionBeep, kActionToggleFullScreen,
          kActionOrderCustomFunction, kActionSetProgramValue}},
        {text(kTray), {kActionMinimizeToTray, kActionRestoreFromTray, kActionTrayBalloon}},
        {text(kFile),
         {kActionDeleteFile, kActionRenameFile, kActionCopyFile, kActionLaunchFile,
          kActionSaveDataToFile}},
        {text(kInternet),
         {kActionEmailData, kActionDownloadFile, kActionUploadFtp, kActionOpenWebPage}},
        {text(kTimer), {kActionStartTimer, kActionStopTimer}},
        {text(kComponent), {kActionHideComponent, kActionShowComponent, kActionMoveComponent}},
        {text(kDatabase),
         {kActionAddRecord, kActionUpdateRecord, kActionDeleteRecord, kActionExecuteSql}},
    };
    return groups;
}

namespace {

// Pairs an item kind with the Latin-1 prefix shown before an item's name.
struct KindPrefix
{
    int kind;
    const char* prefix;
};

// The Functions dialog's per-item categories, in the order it adds them.
const std::vector<KindPrefix>& categoryPrefixes()
{
    // The vector's order is the order of the categories. itemCategoryKinds and itemCategoryPrefix
    // both read this one list, so the two never disagree.
    static const std::vector<KindPrefix> prefixes = {
        {kItemButton, "Button: "},
        {kItemImage, "Image: "},
        {kItemLabel, "Text Label: "},
        {kItemRadioGroup, "Radio Button Group: "},
        {kItemCheckBox, "Check Box: "},
        {kItemTextBox, "Text Box: "},
        {kItemPageControl, "Tab Menu: "},
        {kItemCheckList, "Check List: "},
        {kItemTextField, "Text Field: "},
        {kItemNumberSelector, "Number Field: "},
        {kItemCalendar, "Calendar: "},
        {kItemTextList, "Text List: "},
        {kItemWebBrowser, "Web Browser: "},
        {kItemMenuItem, "Menu Item: "},
        {kItemMediaPlayer, "Media Player: "},
        {kItemImageButton, "Image Button: "},
        {kItemFlashPlayer, "Flash Item: "},
        {kItemTrackBar, "Track Bar: "},
        {kItemDataGrid, "Text Grid: "},
        {kItemDateSelector, "Date Selector: "},
        {kItemDBGrid, "DB Grid: "},
    };
    return prefixes;
}

} // namespace

const std::vector<int>& itemCategoryKinds()
{
    // Built once by projecting the prefixes onto their kinds, which keeps the same order.
    static const std::vector<int> kinds = [] {
        std::vector<int> result;
        for (const KindPrefix& entry : categoryPrefixes())
            result.push_back(entry.kind);
        return result;
    }();
    return kinds;
}

QString itemCategoryPrefix(int itemType)
{
    // Linear search. A kind missing from the list, such as kItemDropDown, gives an empty QString.
    for (const KindPrefix& entry : categoryPrefixes())
        if (entry.kind == itemType)
            return text(entry.prefix);
    return QString();
}

const std::vector<TKindPrefix>& componentChoiceKinds()
{
    // A separate list with its own order and labels, used for choosing a component. It includes
    // the drop-down kind, which has no per-item category.
    static const std::vector<TKindPrefix> kinds = {
        {kItemTextField, QStringLiteral("Text Field: ")},
        {kItemCheckBox, QStringLiteral("Check Box: ")},
        {kItemDropDown, QStringLiteral("Drop Down Menu: ")},
        {kItemTextBox, QStringLiteral("Text Box: ")},
        {kItemTextList, QStringLiteral("Text List: ")},
        {kItemNumberSelector, QStringLiteral("Number Field: ")},
        {kItemButton, QStringLiteral("Button: ")},
        {kItemLabel, QStringLiteral("Text Label: ")},
        {kItemPageControl, QStringLiteral("Tab Menu: ")},
        {kItemCalendar, QStringLiteral("Date Selector: ")},
        {kItemRadioGroup, QStringLiteral("Radio Button Group: ")},
        {kItemImage, QStringLiteral("Image: ")},
        {kItemCheckList, QStringLiteral("Check List: ")},
        {kItemWebBrowser, QStringLiteral("Web Browser: ")},
        {kItemDateSelector, QStringLiteral("Date Selector: ")},
    };
    return kinds;
}

QString customFunctionsGroup()
{
    // Fixed group title for user-defined functions, kept apart from the built-in group names
    // above.
    return QStringLiteral("Custom Functions");
}

QString describeFunctionMessage()
{
    // Fixed message text, returned as a fresh QString on each call.
    return QStringLiteral("Please Describe The Function.");
}

QString agreeToOutsourcingMessage()
{
    // Fixed message text, returned as a fresh QString on each call.
    return QStringLiteral("You must agree to our Outsourcing Agreement.");
}

const QStringList& dbmsNames()
{
    // Built once. Callers get the same list object in this fixed order on every call.
    static const QStringList names = {QStringLiteral("MS Access"), QStringLiteral("MS SQL Server"),
                                      QStringLiteral("PostgreSQL"), QStringLiteral("MySQL"),
                                      QStringLiteral("Oracle")};
    return names;
}

std::vector<TRequirement> requirementsOf(const ActionInfo& action)
{
    // Plain parameters are listed before value slots, so their messages win. Plain requirements
    // carry slot 0 and their key, while slot requirements carry an empty key.
    std::vector<TRequirement> result;
    for (const TPlainParam& param : action.plainParams)
        if (param.required)
            result.push_back({0, param.key, param.requiredMessage});
    for (const TValueSlotInfo& slot : action.valueSlots)
        if (slot.required)
            result.push_back({slot.slot, QString(), slot.requiredMessage});
    return result;
}

QString firstMissingRequirement(const ActionInfo& action,
                                const std::function<bool(int slot)>& slotSet,
                                const std::function<bool(const QString& key)>& plainSet)
{
    // Stops at the first unmet requirement. For Move Component with nothing set, Param5 is checked
    // first, so "Please Select A Component." is returned before either position message.
    for (const TRequirement& requirement : requirementsOf(action)) {
        // Slot numbers start at 1, so 0 marks a plain requirement. Each callback is asked only
        // about its own kind of requirement.
        const bool met =
            requirement.slot > 0 ? slotSet(requirement.slot) : plainSet(requirement.key);
        if (!met)
            return requirement.message;
    }
    // An empty string means every requirement is met, including for an action with none.
    return QString();
}

bool writesTargetKeys(int actionId)
{
    // An unknown id finds no entry, so the function returns false.
    const ActionInfo* info = findAction(actionId);
    return info && info->isItemAction();
}

bool slotKeyIsShadowed(const ActionInfo& action, int slot, int paramNumber)
{
    // The source kind and the direct value always belong to the slot.
    if (paramNumber <= 2 || paramNumber > 16 || slot < kFirstSlot || slot > kLastSlot)
        return false;
    // Value slots are read for every value a program uses: one bit per key, computed once.
    using SlotMasks = std::array<quint32, kLastSlot + 1>;
    // For each slot, sets bit p when slotKey(slot, p) is also one of the action's non-slot keys.
    // Bits go up to 16, which fits in quint32.
    auto masksOf = [](const ActionInfo& info) {
        SlotMasks masks{};
        const QSet<QString> keys = nonSlotKeys(info);
        for (int s = kFirstSlot; s <= kLastSlot; ++s)
            for (int param = 1; param <= 16; ++param)
                if (keys.contains(slotKey(s, param)))
                    masks[static_cast<size_t>(s)] |= 1u << param;
        return masks;
    };
    // Computed on first call, one mask set per catalogue entry and at the same index as that entry
    // in allActions.
    static const std::vector<SlotMasks> tableMasks = [&] {
        std::vector<SlotMasks> result;
        for (const ActionInfo& info : allActions())
            result.push_back(masksOf(info));
        return result;
    }();
    const auto& table = allActions();
    // Only an ActionInfo that lives inside the static table can reuse its cached masks. Copies
    // made elsewhere fail this address test and get their masks computed fresh.
    const bool inTable = !table.empty() && &action >= &table.front() && &action <= &table.back();
    const SlotMasks masks =
        inTable ? tableMasks[static_cast<size_t>(&action - &table.front())] : masksOf(action);
    // Tests the bit for this parameter. For example, if the slot's mask has bit 5 set, parameter 5
    // is shadowed and the result is true.
    return (masks[static_cast<size_t>(slot)] >> paramNumber) & 1u;
}

} // namespace kivo

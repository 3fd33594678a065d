/*
 * Generates a database table's part of a project. CreateTable records the table, builds its Add
 * New Record, Edit Record and View All windows, and wires their buttons with steps that carry the
 * connection keys gathered in TableKeys. Rows of View All Records and Add New Record buttons then
 * go onto window 0 and onto the overview window of each user type allowed to read or write the
 * table. Later calls recover a table's key field from its View All grid item, and its connection
 * from the grid-load step of that window's "_ds" button. EditTable and DeleteTable rely on these
 * names and steps.
 */
#include "database/TableGenerator.h"

#include "database/FormBuilder.h"
#include "database/RecordInputs.h"
#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"
#include "functions/ValueSlot.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace kivo {

namespace {

// windowStep picks between the first two captions by action id. The third caption titles every
// grid-load step.
const char* const kShowWindowCaption = "Show a Window";
const char* const kHideWindowCaption = "Hide a Window";
const char* const kLoadGridCaption = "Load A Database Table Into The DB Grid";

// What every database step of a table's forms says about its connection.
struct TableKeys
{
    // The file for MS Access, the server for the other engines: what the steps' location keys
    // mean to the program that runs them. Writing the database name there instead would leave a
    // server step without its host.
    QString location;
    QString database;
    QString table;
    QString port;
    QString primaryKey;
    // The connection's extra parameters as one encoded text (parameterList); tableConnection turns
    // it back into pairs with decodePairList.
    QString parameters;
    // The engine index, written into the steps as a number key.
    int dbms = 0;
    QString fieldPairs; // field=column title for every field, for loading the grid
    // The View All grid as componentReference names it. keysOf and rowKeysOf leave it empty;
    // CreateTable fills it only after the View All window exists.
    QString gridReference;
    // Always the table name + "_db", the item name viewAllForm gives the grid.
    QString gridName;
};

// Text keys go to ParamsS and number keys (setNumber) to ParamsI, each under its Latin-1 key name.
void setText(TKivoAction& step, const char* key, const QString& value)
{
    step.ParamsS.insert(QString::fromLatin1(key), value);
}

void setNumber(TKivoAction& step, const char* key, int value)
{
    step.ParamsI.insert(QString::fromLatin1(key), value);
}

struct FieldStepKind
{
    int actionId;
    const char* caption;
};

// Chosen by type word: Text gives a text box, Integer a number field and Date a date selector.
// Real, String and any other word give a text field, the same input kinds inputShape places on the
// Change Record form.
FieldStepKind loadStepOf(const QString& type)
{
    if (type == QLatin1String(kFieldTypeText))
        return {kActionTextBoxLoadFromDatabase, "Load Text To This Text Box From A Database"};
    if (type == QLatin1String(kFieldTypeInteger))
        return {kActionNumberFieldLoadFromDatabase,
                "Load Text To This Number Field From A Database"};
    if (type == QLatin1String(kFieldTypeDate))
        return {kActionDateSelectorLoadFromDatabase,
                "Load Date From A Database To This Date Selector"};
    return {kActionTextFieldLoadFromDatabase, "Load Text To This Text Field From A Database"};
}

// A step that moves one field's value between the Change Record form's input and the record
// selected in the View All form's grid.
TKivoAction fieldStep(const TProject& project, const FieldStepKind& kind, const TableKeys& keys,
                      const TField& field, int changeFormIndex)
{
    // The same "_db" input name placeFieldRows gives the field on the Change Record form.
    const QString input = field.Name + QStringLiteral("_db");
    TKivoAction step =
        makeStep(project, kind.actionId, QString::fromLatin1(kind.caption), changeFormIndex, input);
    // Key names differ per action. Here Param1b is the grid and Param15b the database, while
    // loadGridStep puts the database under Param1b and the port under Param11b.
    setText(step, "Param1b", keys.gridReference);
    setText(step, "Param13b", keys.location);
    setText(step, "Param15b", keys.database);
    setText(step, "Param3b", keys.table);
    setNumber(step, "Param2b", keys.dbms);
    // The Change Record window the value is loaded into.
    setNumber(step, "Param10", changeFormIndex);
    // The key field that locates the selected record, together with the field this step loads
    // (Param9b).
    setText(step, "Param11b", keys.primaryKey);
    setText(step, "Param9b", field.Name);
    setText(step, "Param5", input);
    setText(step, "Param1", keys.port);
    setText(step, "Param5b", keys.parameters);
    return step;
}

// Fills the View All grid with the table, mapping each field to a column title through
// keys.fieldPairs. The row's View All button, the Change Record save button and the Delete button
// each end with this step so that the grid shows the current records.
TKivoAction loadGridStep(const TProject& project, const TableKeys& keys, int viewAllIndex)
{
    TKivoAction step = makeStep(project, kActionDBGridLoadTable,
                                QString::fromLatin1(kLoadGridCaption), viewAllIndex, keys.gridName);
    setText(step, "Param13b", keys.location);
    setText(step, "Param1b", keys.database);
    setText(step, "Param3b", keys.table);
    setText(step, "Param11b", keys.port);
    setNumber(step, "Param2b", keys.dbms);
    setNumber(step, "Param10", viewAllIndex);
    setText(step, "Param5", keys.gridName);
    setText(step, "Param5b", keys.parameters);
    setText(step, "Param9b", keys.fieldPairs);
    return step;
}

// Any action id other than kActionShowWindow gets the hide caption. An empty window name still
// yields a step.
TKivoAction windowStep(const TProject& project, int actionId, const QString& windowName)
{
    const char* caption = actionId == kActionShowWindow ? kShowWindowCaption : kHideWindowCaption;
    TKivoAction step = makeStep(project, actionId, QString::fromLatin1(caption));
    setText(step, "Param1", windowName);
    return step;
}

// Each entry is followed by kListSeparator, the last included. For fields a and b on window W the
// result is a=ref(W, a_db), sep, b=ref(W, b_db), sep.
QString fieldMap(const std::vector<TField>& fields, const QString& windowName)
{
    QString map;
    for (const TField& field : fields)
        map += field.Name + QLatin1Char('=') +
               componentReference(windowName, field.Name + QStringLiteral("_db")) +
               QLatin1String(kListSeparator);
    return map;
}

// The grid's column titles: the readable words of each field ("First name" for first_name).
// Titles are told apart regardless of case, as the grid finds its columns: a field whose words
// another title has already keeps its own name, or its name and a number, so that no column
// takes another's values.
QStringList gridTitles(const std::vector<TField>& fields)
{
    // Compares titles case-insensitively against every title kept so far, matching how the grid
    // finds its columns.
    QStringList titles;
    const auto taken = [&titles](const QString& title) {
        return std::any_of(titles.cbegin(), titles.cend(), [&](const QString& t) {
            return t.compare(title, Qt::CaseInsensitive) == 0;
        });
    };
    for (const TField& field : fields) {
        QString title = readableName(field.Name);
        if (taken(title))
            title = field.Name;
        // Runs only while the fallback name is still taken. A field X whose readable title and own
        // name are both in use becomes "X 2", then "X 3" and so on until one is free.
        for (int number = 2; taken(title); ++number)
            title = field.Name + QStringLiteral(" %1").arg(number);
        titles << title;
    }
    return titles;
}

// field=title for every field: the grid loads each field into the column of its title.
QString gridFieldPairs(const std::vector<TField>& fields)
{
    // One title per field in the same order, so the index f pairs each field with its own column.
    const QStringList titles = gridTitles(fields);
    QString pairs;
    for (size_t f = 0; f < fields.size(); ++f)
        pairs += fields[f].Name + QLatin1Char('=') + titles[qsizetype(f)] +
                 QLatin1String(kListSeparator);
    return pairs;
}

TableKeys keysOf(const TTableRequest& request, const std::vector<TField>& fields)
{
    TableKeys keys;
    keys.location = request.Connection.Location;
    keys.database = request.Connection.Database;
    keys.table = request.Name;
    keys.port = request.Connection.Port;
    keys.primaryKey = request.PrimaryKey;
    keys.parameters = request.Connection.parameterList();
    keys.dbms = request.Connection.Dbms;
    // The pairs are computed from the filtered fields, not from the raw request rows.
    keys.fieldPairs = gridFieldPairs(fields);
    keys.gridName = request.Name + QStringLiteral("_db");
    return keys;
}

// Title, one caption and input per field, and the save button below them.
int recordForm(TDataContext& context, const QString& title, const QString& heading, RecordForm kind,
               const std::vector<TField>& fields, int& saveButton)
{
    // The window index comes from addGeneratedWindow; the builder then places items on that
    // window.
    const int index = addGeneratedWindow(context, title);
    FormBuilder form(context, index);
    form.label(10, 10, heading);
    const int y = placeFieldRows(form, kind, fields);
    // The 25-high Save button sits 10 below the last row, and saveButton receives its item index.
    saveButton = form.button(kCaptionLeft, y + 10, 80, 25, QStringLiteral("Save"));
    // Room for the button and a margin. Two Integer fields on New Record end at y 130, so the
    // button goes at 140 and the window is 220 high.
    form.window().Height = y + 10 + 80;
    return index;
}

void addNewRecordSteps(TDataContext& context, const TTableRequest& request,
                       const std::vector<TField>& fields, int formIndex, int saveButton)
{
    TProject& project = context.Project;
    const QString windowName = project.ArrWindows[size_t(formIndex)].Name;
    TKivoAction add =
        makeStep(project, kActionAddRecord, QStringLiteral("Add New Record To Table"));
    // This step uses the unsuffixed keys (Param13, Param3, Param2 …), unlike the "b" keys of the
    // grid steps.
    setText(add, "Param13", request.Connection.Location);
    setText(add, "Param3", request.Name);
    setNumber(add, "Param2", request.Connection.Dbms);
    setNumber(add, "Param10", 0);
    setText(add, "Param11", request.Connection.Port);
    setText(add, "Param5", request.Connection.parameterList());
    // Each field is read from its "_db" input on this New Record window.
    setText(add, "Param9", fieldMap(fields, windowName));
    // The database name, where the Functions dialog keeps it for this step.
    setText(add, "Param1", request.Connection.Database);
    TItem& button = project.ArrWindows[size_t(formIndex)].ArrItems[size_t(saveButton)];
    // Steps run in order: the record is added first, then the form is hidden.
    appendStep(button, std::move(add));
    appendStep(button, windowStep(project, kActionHideWindow, windowName));
}

int viewAllForm(TDataContext& context, const TTableRequest& request,
                const std::vector<TField>& fields, int& editButton, int& deleteButton)
{
    const QString words = readableName(request.Name);
    const int index = addGeneratedWindow(context, QStringLiteral("View All: ") + words);
    FormBuilder form(context, index);
    form.label(10, 10, QStringLiteral("View ") + words + QStringLiteral(" records"));
    QString columns;
    for (const QString& title : gridTitles(fields))
        columns += title + QLatin1String(kListSeparator);
    // The grid's text is the column titles joined with kListSeparator, the same titles
    // gridFieldPairs maps the fields to.
    const int grid =
        form.add(kItemDBGrid, 20, 50, 400, 250, request.Name + QStringLiteral("_db"), columns);
    // The grid item's Location holds the table's key field, not a path. tablePrimaryKey reads it
    // and EditTable rewrites it.
    form.item(grid).Location = request.PrimaryKey;
    editButton = form.button(20, 310, 110, 25, QStringLiteral("Edit Selected"),
                             request.Name + QStringLiteral("_es"));
    deleteButton = form.button(140, 310, 125, 25, QStringLiteral("Delete Selected"),
                               request.Name + QStringLiteral("_ds"));
    form.window().Height = 390;
    return index;
}

// A step on the record selected in the View All grid: its key is the value of slot 1, taken
// from the grid, and the table is named by its keys; the port goes under portKey.
void setSelectedRecord(TKivoAction& step, const TableKeys& keys, const char* portKey)
{
    setText(step, "Param1", keys.gridReference);
    // kSourceComponent makes slot 1 take its value from the component in Param1, the View All
    // grid.
    setNumber(step, "Param2", kSourceComponent);
    setText(step, "Param13b", keys.location);
    setText(step, "Param15b", keys.database);
    setText(step, "Param3b", keys.table);
    setNumber(step, "Param2b", keys.dbms);
    setText(step, "Param11b", keys.primaryKey);
    // Update passes "Param1b" and Delete passes "Param11", so the same port lands under a
    // different key per action.
    setText(step, portKey, keys.port);
    setText(step, "Param5b", keys.parameters);
}

// The Change Record form saves every field of the record in one update, found by the key of
// the record selected in the View All grid: a changed key or a failure never leaves the record
// half changed. The grid's key field is the WHERE field.
TKivoAction updateRecordStep(const TProject& project, const TableKeys& keys,
                             const std::vector<TField>& fields, const QString& changeName)
{
    TKivoAction step =
        makeStep(project, kActionUpdateRecord, QStringLiteral("Update Table Record"));
    // Param1b here takes the port, not the grid.
    setSelectedRecord(step, keys, "Param1b");
    setText(step, "Param9b", fieldMap(fields, changeName));
    return step;
}

// Indices are not checked; callers pass indices the builders have just returned.
TItem& itemAt(TProject& project, int windowIndex, int itemIndex)
{
    return project.ArrWindows[size_t(windowIndex)].ArrItems[size_t(itemIndex)];
}

// The "View All Records" and "Add New Record" row of one table on one window.
void addRow(TDataContext& context, int windowIndex, const TEntity& table,
            const TPermissions& granted, int y, int labelY, int buttonWidth, int addLeft,
            const TableKeys& keys)
{
    TProject& project = context.Project;
    FormBuilder form(context, windowIndex);
    // The "_l1", "_vr" and "_ds" item names are the ones DeleteTable removes, so they must stay in
    // step with it.
    form.label(30, labelY, readableName(table.Name) + QLatin1Char(':'),
               table.Name + QStringLiteral("_l1"));
    if (granted.Read) {
        // Read permission gives a button that loads the grid first and then shows the View All
        // window.
        const int view = form.button(130, y, buttonWidth, 25, QStringLiteral("View All Records"),
                                     table.Name + QStringLiteral("_vr"));
        TKivoAction load = loadGridStep(project, keys, table.VAFIndex);
        // With an invalid window index the show step gets an empty window name.
        const QString viewAllName = validWindowIndex(project, table.VAFIndex)
                                        ? project.ArrWindows[size_t(table.VAFIndex)].Name
                                        : QString();
        TItem& button = form.item(view);
        appendStep(button, std::move(load));
        appendStep(button, windowStep(project, kActionShowWindow, viewAllName));
    }
    if (granted.Write) {
        // Write permission gives an Add New Record button that clears the New Record form's inputs
        // before showing it.
        const int add =
            form.add(kItemButton, addLeft, y, buttonWidth, 25, table.Name + QStringLiteral("_ds"),
                     QStringLiteral("Add New Record"), kFontUnset);
        const QString newRecordName = validWindowIndex(project, table.NRFIndex)
                                          ? project.ArrWindows[size_t(table.NRFIndex)].Name
                                          : QString();
        appendClearingSteps(project, table.NRFIndex, form.item(add));
        appendStep(form.item(add), windowStep(project, kActionShowWindow, newRecordName));
    }
}

// The keys the rows' "View All Records" button loads the grid with. A table kept in the model
// has no connection of its own, so the View All form's own load step is where they come from.
TableKeys rowKeysOf(const TProject& project, const TEntity& table)
{
    TableKeys keys;
    keys.table = table.Name;
    keys.gridName = table.Name + QStringLiteral("_db");
    keys.fieldPairs = gridFieldPairs(table.ArrFields);
    // Without a View All window, only the table name, grid name and field pairs are set; location,
    // database and the rest stay empty.
    if (!validWindowIndex(project, table.VAFIndex))
        return keys;
    // CreateTable appends a grid-load step to the Delete button ("_ds"). Its keys are read back
    // here, and the first such step found wins.
    for (const TItem& item : project.ArrWindows[size_t(table.VAFIndex)].ArrItems) {
        if (item.Name != table.Name + QStringLiteral("_ds"))
            continue;
        for (const TKivoAction& step : item.Actions) {
            if (step.ParamsI.value(QStringLiteral("ActionID")) != kActionDBGridLoadTable)
                continue;
            keys.location = step.ParamsS.value(QStringLiteral("Param13b"));
            keys.database = step.ParamsS.value(QStringLiteral("Param1b"));
            keys.table = step.ParamsS.value(QStringLiteral("Param3b"));
            keys.port = step.ParamsS.value(QStringLiteral("Param11b"));
            // A missing number key reads as 0 and a missing text key as empty.
            keys.dbms = step.ParamsI.value(QStringLiteral("Param2b"));
            keys.parameters = step.ParamsS.value(QStringLiteral("Param5b"));
            keys.fieldPairs = step.ParamsS.value(QStringLiteral("Param9b"));
            return keys;
        }
    }
    return keys;
}

// A table made after the login area: "Sign Out" closes its record windows too (before it
// closes the overview, its last step).
void closeOnSignOut(TProject& project, const TEntity& table)
{
    for (const TUserType& userType : project.ArrUserTypes) {
        // Window 0 is skipped; only user types with their own overview window are changed.
        if (!validWindowIndex(project, userType.OFIndex) || userType.OFIndex == 0)
            continue;
        for (TItem& item : project.ArrWindows[size_t(userType.OFIndex)].ArrItems) {
            // Only a "sign_out" item that already has steps is changed, since the hides go before
            // its last step.
            if (item.Name != QLatin1String("sign_out") || item.Actions.empty())
                continue;
            for (const int form : {table.NRFIndex, table.ERFIndex, table.VAFIndex}) {
                if (!validWindowIndex(project, form))
                    continue;
                TKivoAction hide =
                    windowStep(project, kActionHideWindow, project.ArrWindows[size_t(form)].Name);
                // Inserted each time before the last step, in order. Steps [X, Y] become [X, hide
                // New Record, hide Edit Record, hide View All, Y].
                item.Actions.insert(item.Actions.end() - 1, std::move(hide));
            }
        }
    }
}

} // namespace

std::vector<TField> tableFieldsFromRows(const std::vector<TFieldRow>& rows)
{
    std::vector<TField> fields;
    QSet<QString> seen;
    for (const TFieldRow& row : rows) {
        const QString type = row.Type.trimmed();
        const QString name = row.Name.trimmed();
        // A row with an unknown type word or an empty name is dropped, and both values are trimmed
        // first.
        if (!fieldTypeWords().contains(type) || name.isEmpty())
            continue;
        // Names are told apart regardless of case and the first one wins. Rows Age/Integer then
        // age/Text keep only Age as Integer.
        if (seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        fields.push_back({name, type});
    }
    return fields;
}

void addTableRows(TDataContext& context, int tableIndex)
{
    TProject& project = context.Project;
    // Entities() is used as the last valid index, as CreateTable's index taken right after
    // push_back shows.
    if (tableIndex < 0 || tableIndex > project.Entities())
        return;
    // A copy, so that later changes to ArrEntities during the adds cannot leave a dangling
    // reference.
    const TEntity table = project.ArrEntities[size_t(tableIndex)];
    const TableKeys keys = rowKeysOf(project, table);
    // UserTypes() is likewise the last index, so every user type is visited.
    for (int position = 0; position <= project.UserTypes(); ++position) {
        const TPermissions granted = permissionsFor(table, position);
        const int overview = project.ArrUserTypes[size_t(position)].OFIndex;
        if (!(granted.Read || granted.Write) || !validWindowIndex(project, overview))
            continue;
        // The row goes 40 above the window's current bottom and the window grows by 40. A height
        // of 300 puts the row at 260 and makes the height 340.
        const int y = project.ArrWindows[size_t(overview)].Height - 40;
        addRow(context, overview, table, granted, y, y, 125, 280, keys);
        project.ArrWindows[size_t(overview)].Height = y + 80;
    }
    const TPermissions first = permissionsFor(table, 0);
    // Window 0 gets a row with the first user type's permissions. UserTypes() < 0 means there are
    // no user types.
    if (project.UserTypes() < 0 || !(first.Read || first.Write))
        return;
    // Here the row goes 10 below the bottom, with the label 5 lower. A height of 300 gives a row
    // at 310 and a height of 390.
    const int y = project.ArrWindows[0].Height + 10;
    addRow(context, 0, table, first, y, y + 5, 100, 240, keys);
    project.ArrWindows[0].Height = y + 80;
}

int CreateTable(TDataContext& context, const TTableRequest& request)
{
    TProject& project = context.Project;
    TEntity table;
    table.Name = request.Name;
    table.ArrFields = tableFieldsFromRows(request.FieldRows);
    for (int position = 0; position <= project.UserTypes(); ++position) {
        // User types beyond the given permissions get a default-constructed TPermissions.
        const bool given = size_t(position) < request.Permissions.size();
        table.ArrUsers.push_back(given ? request.Permissions[size_t(position)] : TPermissions{});
    }
    // The entity is stored before the windows are made, so its index is known and later steps can
    // update it.
    project.ArrEntities.push_back(table);
    const int tableIndex = project.Entities();
    // Refers to the local copy, which stays alive for the whole call.
    const std::vector<TField>& fields = table.ArrFields;
    TableKeys keys = keysOf(request, fields);

    const QString words = readableName(request.Name);
    int saveButton = -1;
    const int newRecord = recordForm(context, QStringLiteral("Add New Record"),
                                     QStringLiteral("New ") + words + QStringLiteral(" Record"),
                                     RecordForm::NewRecord, fields, saveButton);
    addNewRecordSteps(context, request, fields, newRecord, saveButton);

    int changeButton = -1;
    const int changeRecord = recordForm(context, QStringLiteral("Edit Record"),
                                        QStringLiteral("Edit ") + words + QStringLiteral(" Record"),
                                        RecordForm::ChangeRecord, fields, changeButton);
    int editButton = -1;
    int deleteButton = -1;
    const int viewAll = viewAllForm(context, request, fields, editButton, deleteButton);

    // Taken anew, after the window builders, to record the three new windows' indices on the
    // stored entity.
    TEntity& stored = project.ArrEntities[size_t(tableIndex)];
    stored.NRFIndex = newRecord;
    stored.ERFIndex = changeRecord;
    stored.VAFIndex = viewAll;

    // The Change Record form's steps name the View All form's grid, which exists only now.
    keys.gridReference =
        componentReference(project.ArrWindows[size_t(viewAll)].Name, keys.gridName);
    const QString changeName = project.ArrWindows[size_t(changeRecord)].Name;
    {
        TItem& save = itemAt(project, changeRecord, changeButton);
        // With no fields there is nothing to update, so Save only hides the form and reloads the
        // grid.
        if (!fields.empty())
            appendStep(save, updateRecordStep(project, keys, fields, changeName));
        appendStep(save, windowStep(project, kActionHideWindow, changeName));
        appendStep(save, loadGridStep(project, keys, viewAll));
    }
    {
        TItem& edit = itemAt(project, viewAll, editButton);
        // One load step per field fills the Change Record inputs from the selected record, and
        // then the form is shown.
        for (const TField& field : fields)
            appendStep(edit,
                       fieldStep(project, loadStepOf(field.FieldType), keys, field, changeRecord));
        appendStep(edit, windowStep(project, kActionShowWindow, changeName));
    }
    {
        TItem& remove = itemAt(project, viewAll, deleteButton);
        TKivoAction step =
            makeStep(project, kActionDeleteRecord, QStringLiteral("Delete Table Record"));
        setText(step, "Param1b", keys.gridReference);
        // The record to delete is the one selected in the grid.
        setSelectedRecord(step, keys, "Param11");
        // The question asked before the record goes (a text key the step has no other use
        // for).
        setText(step, "Param7b", QStringLiteral("Delete the selected %1 record?").arg(words));
        appendStep(remove, std::move(step));
        // Reloading the grid after the delete makes it show the remaining records.
        appendStep(remove, loadGridStep(project, keys, viewAll));
    }

    // Rows and sign-out hides need the window indices just stored, so they come last.
    addTableRows(context, tableIndex);
    closeOnSignOut(project, project.ArrEntities[size_t(tableIndex)]);
    return tableIndex;
}

std::vector<TPermissions> newTablePermissions(const TProject& project)
{
    // By default every user type gets all four rights.
    std::vector<TPermissions> permissions(project.ArrUserTypes.size(),
                                          TPermissions{true, true, true, true});
    const auto signsIn = [](const TUserType& type) {
        return !type.PasswordField.trimmed().isEmpty();
    };
    // The wizard's login: a first user type without a password (the guest) and accounts after
    // it.
    if (permissions.size() > 1 && !signsIn(project.ArrUserTypes[0]) &&
        std::any_of(project.ArrUserTypes.cbegin() + 1, project.ArrUserTypes.cend(), signsIn))
        permissions[0] = TPermissions{};
    return permissions;
}

QString tablePrimaryKey(const TProject& project, int tableIndex)
{
    if (tableIndex < 0 || tableIndex > project.Entities())
        return {};
    const TEntity& table = project.ArrEntities[size_t(tableIndex)];
    if (!validWindowIndex(project, table.VAFIndex))
        return {};
    for (const TItem& item : project.ArrWindows[size_t(table.VAFIndex)].ArrItems) {
        // The grid is matched by both its "_db" name and its item type.
        if (item.Name == table.Name + QStringLiteral("_db") && item.ItemType == kItemDBGrid)
            return item.Location.trimmed();
    }
    return {};
}

std::optional<TConnectionSettings> tableConnection(const TProject& project, int tableIndex)
{
    if (tableIndex < 0 || tableIndex > project.Entities())
        return std::nullopt;
    const TableKeys keys = rowKeysOf(project, project.ArrEntities[size_t(tableIndex)]);
    // Both empty means no grid-load step was found or it names no database, so the table has no
    // connection.
    if (keys.location.isEmpty() && keys.database.isEmpty())
        return std::nullopt;
    TConnectionSettings connection;
    connection.Dbms = keys.dbms;
    connection.Location = keys.location;
    connection.Database = keys.database;
    connection.Port = keys.port;
    connection.Parameters = decodePairList(keys.parameters);
    return connection;
}

TConnectionSettings projectConnection(const TProject& project)
{
    // The first table that has a connection gives it; with none, a default TConnectionSettings is
    // returned.
    for (int index = 0; index <= project.Entities(); ++index) {
        if (const auto connection = tableConnection(project, index))
            return *connection;
    }
    return {};
}

void EditTable(TProject& project, int tableIndex, const TTableRequest& request)
{
    if (tableIndex < 0 || tableIndex > project.Entities())
        return;
    TEntity& table = project.ArrEntities[size_t(tableIndex)];
    // The View All grid finds the records its buttons edit and delete by its key field: a key
    // chosen later takes effect there.
    if (validWindowIndex(project, table.VAFIndex)) {
        for (TItem& item : project.ArrWindows[size_t(table.VAFIndex)].ArrItems) {
            if (item.Name == table.Name + QStringLiteral("_db") && item.ItemType == kItemDBGrid)
                item.Location = request.PrimaryKey.trimmed();
        }
    }
    table.Name = request.Name;
    table.ArrFields = tableFieldsFromRows(request.FieldRows);
    table.ArrUsers.clear();
    // Permissions are rebuilt for every user type, as CreateTable does.
    for (int position = 0; position <= project.UserTypes(); ++position) {
        const bool given = size_t(position) < request.Permissions.size();
        table.ArrUsers.push_back(given ? request.Permissions[size_t(position)] : TPermissions{});
    }
}

void DeleteTable(TProject& project, int tableIndex)
{
    if (tableIndex < 0 || tableIndex > project.Entities())
        return;
    const QString name = project.ArrEntities[size_t(tableIndex)].Name;
    // The row items addTableRows placed on overview windows. The table's own record windows are
    // left in place.
    const QStringList generated{name + QStringLiteral("_l1"), name + QStringLiteral("_vr"),
                                name + QStringLiteral("_ds")};
    auto clear = [&](int windowIndex) {
        if (!validWindowIndex(project, windowIndex))
            return;
        for (const QString& item : generated)
            removeItemNamed(project.ArrWindows[size_t(windowIndex)], item);
    };
    // Window 0 is cleared as well, since addTableRows also puts a row there.
    for (const TUserType& userType : project.ArrUserTypes)
        clear(userType.OFIndex);
    clear(0);
    // Tables after this one move down one index, so indices held elsewhere for them shift.
    project.ArrEntities.erase(project.ArrEntities.begin() + tableIndex);
}

} // namespace kivo

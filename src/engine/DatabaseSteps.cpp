#include "engine/DatabaseSteps.h"

#include "database/KivoDataModule.h"
#include "database/PasswordMarker.h"
#include "designer/TypingFilter.h"
#include "engine/ComponentReference.h"
#include "engine/Conditions.h"
#include "engine/DbGridSource.h"
#include "engine/ProgramHost.h"
#include "engine/StepContext.h"
#include "engine/StepError.h"
#include "engine/ValueSources.h"
#include "functions/ActionCatalogue.h"
#include "functions/PairList.h"
#include "model/ActionsU.h"
#include "model/GlobalValuesU.h"
#include "model/ItemU.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace kivo {

namespace {

QString textKey(const TKivoAction& action, const QString& key)
{
    return key.isEmpty() ? QString() : action.ParamsS.value(key);
}

int integerKey(const TKivoAction& action, const QString& key)
{
    if (action.ParamsI.contains(key))
        return action.ParamsI.value(key);
    return action.ParamsS.value(key).trimmed().toInt();
}

TDbConnection connectionOf(const TKivoAction& action, const TDbKeys& keys)
{
    TDbConnection connection;
    connection.engine = integerKey(action, keys.engine);
    connection.location = textKey(action, keys.location);
    if (connection.engine == kDbmsAccess)
        connection.location = localPath(connection.location.trimmed());
    connection.database = textKey(action, keys.database);
    connection.port = textKey(action, keys.port);
    connection.parameters = decodePairList(textKey(action, keys.parameters));
    return connectionWithCredentials(connection);
}

// "Delete Table Record" steps made for tables name the grid of the record to delete here.
constexpr const char* kSelectedRecordGridKey = "Param1b";
// A SELECT's records shown in a message: enough to read, never a wall of text.
constexpr int kMessageRows = 20;

void requireDone(const HostResult& result)
{
    if (!result.ok())
        throw StepError(result.reason);
}

// Entries of a list each followed by "||||".
QStringList splitEntries(const QString& list)
{
    QStringList entries = list.split(QStringLiteral("||||"));
    if (!entries.isEmpty() && entries.constLast().isEmpty())
        entries.removeLast();
    return entries;
}

QString describeResult(const TQueryResult& result)
{
    QStringList lines{result.columns.join(QLatin1Char('\t'))};
    for (qsizetype r = 0; r < result.rows.size() && r < kMessageRows; ++r)
        lines << result.rows[r].join(QLatin1Char('\t'));
    if (result.rows.size() > kMessageRows)
        lines << QStringLiteral("… and %1 more records.").arg(result.rows.size() - kMessageRows);
    if (result.rows.isEmpty())
        lines << QStringLiteral("No records.");
    return lines.join(QLatin1Char('\n'));
}

// Runs database work and turns the database's refusal into the step's reason.
template <typename F> auto onDatabase(F work) -> decltype(work())
{
    try {
        return work();
    } catch (const TDbError& error) {
        throw StepError(error.reason());
    }
}

// Connects and runs work on the database as one piece, so that another caller of the shared
// module (a navigator saving its grid) never slips its database in between.
template <typename F>
auto useDatabase(StepContext& context, const TDbConnection& connection, F work)
    -> decltype(work(std::declval<Tpdm&>()))
{
    if (!context.databases)
        throw StepError(QStringLiteral("Database steps are not available in this program."));
    Tpdm& module = context.databases->module();
    using Result = decltype(work(module));
    if constexpr (std::is_void_v<Result>) {
        onDatabase([&] { module.WithConnection(connection, [&] { work(module); }); });
    } else {
        std::optional<Result> result;
        onDatabase([&] { module.WithConnection(connection, [&] { result = work(module); }); });
        return std::move(*result);
    }
}

const TItem* projectItem(const TProject& project, const QString& window, const QString& item);

// The table of that name the project declares (a table or a user type's accounts), with the
// primary key its View All grid finds records by.
std::optional<Tpdm::TDeclaredTable> declaredTable(const TProject& project, const QString& name)
{
    const auto same = [&](const QString& declared) {
        return !name.isEmpty() && declared.trimmed().compare(name, Qt::CaseInsensitive) == 0;
    };
    Tpdm::TDeclaredTable table;
    const auto fieldsOf = [&table](const std::vector<TField>& fields) {
        for (const TField& field : fields)
            table.fields.push_back({field.Name.trimmed(), field.FieldType.trimmed()});
    };
    for (const TEntity& entity : project.ArrEntities) {
        if (!same(entity.Name))
            continue;
        table.name = entity.Name.trimmed();
        fieldsOf(entity.ArrFields);
        if (entity.VAFIndex >= 0 && entity.VAFIndex < int(project.ArrWindows.size())) {
            const TWindow& viewAll = project.ArrWindows[size_t(entity.VAFIndex)];
            if (const TItem* grid =
                    projectItem(project, viewAll.Name, entity.Name + QStringLiteral("_db")))
                table.primaryKey = grid->Location.trimmed();
        }
        return table;
    }
    for (const TUserType& userType : project.ArrUserTypes) {
        if (!same(userType.Name) || userType.ArrFields.empty())
            continue;
        table.name = userType.Name.trimmed();
        fieldsOf(userType.ArrFields);
        return table;
    }
    return std::nullopt;
}

// The tables a step names that the project declares are made (or given their missing fields)
// the first time the program reaches them, so that a new database works from the first step.
void prepareDeclaredTable(StepContext& context, Tpdm& module, const TDbConnection& connection,
                          const QString& table)
{
    if (!context.databases)
        return;
    const std::optional<Tpdm::TDeclaredTable> declared =
        declaredTable(context.project, table.trimmed());
    if (!declared ||
        !context.databases->firstUse(connection.key() + QChar(0x1F) + declared->name.toLower()))
        return;
    module.EnsureTable(*declared);
}

template <typename F>
auto useTable(StepContext& context, const TDbConnection& connection, const QString& table, F work)
    -> decltype(work(std::declval<Tpdm&>()))
{
    return useDatabase(context, connection, [&](Tpdm& module) {
        prepareDeclaredTable(context, module, connection, table);
        return work(module);
    });
}

const TItem* projectItem(const TProject& project, const QString& window, const QString& item)
{
    for (const TWindow& shown : project.ArrWindows) {
        if (shown.Name != window)
            continue;
        for (const TItem& candidate : shown.ArrItems) {
            if (candidate.Name == item)
                return &candidate;
        }
    }
    return nullptr;
}

bool isDbGrid(StepContext& context, const ComponentReference& reference)
{
    const TItem* item = projectItem(context.project, reference.window, reference.item);
    return item && item->ItemType == kItemDBGrid;
}

// The DB grid a step's text names ("Window.Item"), if it names one.
const TItem* namedDbGrid(StepContext& context, const QString& text)
{
    const auto reference = parseComponentReference(text.trimmed());
    if (!reference || reference->programTitle)
        return nullptr;
    const TItem* item = projectItem(context.project, reference->window, reference->item);
    return item && item->ItemType == kItemDBGrid ? item : nullptr;
}

// A record picked in a DB grid is found by the grid's own key: the field it names (the
// table's declared primary key), else the table's primary key or row key. A step's own WHERE
// field is used for keys that come from anywhere else.
QString whereFieldFor(Tpdm& module, const QString& table, const QString& stepField,
                      const TItem* grid)
{
    if (!grid && !stepField.isEmpty())
        return stepField;
    const QString key = module.KeyField(table, grid ? grid->Location : stepField);
    if (key.isEmpty())
        throw StepError(QStringLiteral("The table %1 has no key field to find the record by; "
                                       "choose its primary key.")
                            .arg(table));
    return key;
}

// Passwords never reach the trace or the Run Log.
bool isPasswordInput(StepContext& context, const QString& text)
{
    const auto reference = parseComponentReference(text.trimmed());
    if (!reference || reference->programTitle)
        return false;
    const TItem* item = projectItem(context.project, reference->window, reference->item);
    return item && item->ItemType == kItemTextField &&
           (item->TextType == kTextPassword || item->Caption == QLatin1String(kPasswordCaption));
}

constexpr const char* kHiddenPassword = "********";

bool isDateSelector(StepContext& context, const QString& text)
{
    const auto reference = parseComponentReference(text.trimmed());
    if (!reference || reference->programTitle)
        return false;
    const TItem* item = projectItem(context.project, reference->window, reference->item);
    return item && item->ItemType == kItemDateSelector;
}

QString dateForDatabase(const QString& shown);

// The key of the record selected in a DB grid (its return field); a grid without a selected
// row names no record, which fails the step rather than touching any record.
QString selectedRecordKey(ValueResolver& values, const ComponentReference& grid)
{
    if (values.componentValue(grid, ValueForm::Number) == QLatin1String("0"))
        throw StepError(QStringLiteral("No record is selected in %1.").arg(grid.text()));
    return values.componentValue(grid, ValueForm::Text);
}

// A value written as a component reference is that item's current value (for a DB grid the
// key of its selected record); anything else is
// the text as typed, with [[Window.Item]] references replaced.
QString referenceOrLiteral(const QString& text, StepContext& context, ValueResolver& values,
                           ValueForm form = ValueForm::Text)
{
    const auto reference = parseComponentReference(text.trimmed());
    if (reference && !reference->programTitle && form == ValueForm::Text &&
        isDbGrid(context, *reference))
        return selectedRecordKey(values, *reference);
    if (reference &&
        (reference->programTitle || context.host.hasItem(reference->window, reference->item)))
        return values.componentValue(*reference, form);
    return values.substituteReferences(text);
}

QString tableOf(const TKivoAction& action, const TDbKeys& keys)
{
    return textKey(action, keys.table).trimmed();
}

void requireChanged(int changed, const QString& table, const QString& field, const QString& key)
{
    if (changed == 0)
        throw StepError(
            QStringLiteral("The table %1 has no record whose %2 is %3.").arg(table, field, key));
}

// --- layouts A, B and D --------------------------------------------------------------------

TPairList fieldValues(const TKivoAction& action, const TDbKeys& keys, StepContext& context,
                      ValueResolver& values, QStringList& used)
{
    TPairList pairs;
    for (const TNameValue& pair : decodePairList(textKey(action, keys.fields))) {
        QString value = referenceOrLiteral(pair.second, context, values);
        // Dates are kept as year-month-day, whatever the user's locale shows.
        if (isDateSelector(context, pair.second))
            value = dateForDatabase(value);
        used << pair.first + QLatin1Char('=') +
                    (isPasswordInput(context, pair.second) ? QString::fromLatin1(kHiddenPassword)
                                                           : value);
        pairs.push_back({pair.first, value});
    }
    return pairs;
}

void addRecord(const TKivoAction& action, const TDbKeys& keys, StepContext& context,
               ValueResolver& values, QStringList& used)
{
    const TPairList pairs = fieldValues(action, keys, context, values, used);
    const QString table = tableOf(action, keys);
    useTable(context, connectionOf(action, keys), table,
             [&](Tpdm& module) { module.AddRecord(table, pairs); });
}

// The value the WHERE field must have. The windows made for tables name the grid whose
// selected record a delete step removes in Param1b; an update step made for them names it in
// value slot 1; any other step takes value slot 1 as it stands.
struct WhereValue
{
    QString key;
    const TItem* grid = nullptr; // the DB grid whose selected record the key is
};

WhereValue whereValue(const TKivoAction& action, bool update, StepContext& context,
                      ValueResolver& values)
{
    const QString gridKey =
        update ? QStringLiteral("Param1") : QString::fromLatin1(kSelectedRecordGridKey);
    const QString named = action.ParamsS.value(gridKey).trimmed();
    if (const TItem* grid = namedDbGrid(context, named)) {
        const auto reference = parseComponentReference(named);
        return {selectedRecordKey(values, *reference), grid};
    }
    return {values.resolve(action, 1, SlotUse::Text), nullptr};
}

// A delete step may ask the user first (the delete steps of the windows made for tables do);
// "No" leaves the record alone. The step's value slot 2 is unused, so its text key holds the
// question.
constexpr const char* kConfirmQuestionKey = "Param7b";

void updateOrDeleteRecord(const TKivoAction& action, const TDbKeys& keys, bool update,
                          StepContext& context, ValueResolver& values, QStringList& used)
{
    const WhereValue where = whereValue(action, update, context, values);
    used << where.key;
    const QString table = tableOf(action, keys);
    const QString stepField = textKey(action, keys.whereField).trimmed();
    const TPairList pairs = update ? fieldValues(action, keys, context, values, used) : TPairList();
    const QString question = action.ParamsS.value(QLatin1String(kConfirmQuestionKey)).trimmed();
    if (!update && !question.isEmpty() && !context.host.askYesNo(question)) {
        used << QStringLiteral("not deleted");
        return;
    }
    QString whereField;
    const int changed = useTable(context, connectionOf(action, keys), table, [&](Tpdm& module) {
        whereField = whereFieldFor(module, table, stepField, where.grid);
        return update ? module.UpdateRecords(table, pairs, whereField, where.key)
                      : module.DeleteRecords(table, whereField, where.key);
    });
    requireChanged(changed, table, whereField, where.key);
}

// Where each reference stood while the statement is checked: characters no SQL text uses.
constexpr char16_t kFirstMark = 0xE000;
constexpr qsizetype kMostMarks = 0x1800;

// Turns the marks of the references into parameters. A reference is a value of its own; users
// who know SQL write it between quotes as they would write a text, so '[[Window.Item]]' alone
// between quotes is the same value. Inside a longer quoted text it cannot be bound, and the
// user is told rather than getting the database's "parameter count mismatch".
QString parametersForMarks(const QString& marked, const QStringList& references)
{
    QString sql;
    sql.reserve(marked.size());
    bool inText = false;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar ch = marked[i];
        const qsizetype mark = ch.unicode() - kFirstMark;
        if (mark >= 0 && mark < references.size()) {
            if (!inText) {
                sql += QLatin1Char('?');
                continue;
            }
            const bool alone = sql.endsWith(QLatin1Char('\'')) && i + 1 < marked.size() &&
                               marked[i + 1] == QLatin1Char('\'') &&
                               (i + 2 >= marked.size() || marked[i + 2] != QLatin1Char('\''));
            if (!alone)
                throw StepError(QStringLiteral("[[%1]] is written inside a quoted text of the SQL. "
                                               "A reference is a value of its own: write it alone, "
                                               "as in name = [[%1]], not inside other text.")
                                    .arg(references[mark]));
            sql.chop(1); // the opening quote
            sql += QLatin1Char('?');
            ++i; // the closing quote
            inText = false;
            continue;
        }
        if (ch == QLatin1Char('\'')) {
            // A doubled quote inside a text is a quote character and keeps the text open.
            if (inText && i + 1 < marked.size() && marked[i + 1] == QLatin1Char('\'')) {
                sql += QLatin1String("''");
                ++i;
                continue;
            }
            inText = !inText;
        }
        sql += ch;
    }
    return sql;
}

// Every [[Window.Item]] of the statement becomes a bound value: what a user typed into an item
// is never read as SQL. A SELECT's records go into the DB grid the step names in its table key
// (as "Window.Item"); without one they are shown in a message.
void executeSql(const TKivoAction& action, const TDbKeys& keys, StepContext& context,
                QStringList& used)
{
    QVariantList bound;
    QStringList references;
    const QString marked = substituteReferences(
        textKey(action, keys.sql),
        [&](const ComponentReference& reference) -> std::optional<QString> {
            if (references.size() >= kMostMarks)
                return std::nullopt;
            std::optional<QString> value =
                reference.programTitle ? std::optional<QString>(context.host.programTitle())
                                       : context.host.componentValue(
                                             reference.window, reference.item, ValueForm::Text);
            if (!value)
                return std::nullopt;
            bound << *value;
            references << reference.text();
            return QString(QChar(char16_t(kFirstMark + references.size() - 1)));
        });
    const QString sql = parametersForMarks(marked, references);
    used << sql;
    for (const QVariant& value : bound)
        used << value.toString();
    const auto grid = parseComponentReference(tableOf(action, keys));
    const bool toGrid = grid && !grid->programTitle && isDbGrid(context, *grid);
    const TQueryResult result = useDatabase(context, connectionOf(action, keys), [&](Tpdm& module) {
        return module.ExecuteSql(sql, bound);
    });
    if (result.columns.isEmpty())
        return;
    used << QString::number(result.rows.size());
    if (toGrid) {
        TDbGridSource source; // the result of a statement is shown, not saved back
        requireDone(context.host.beginDbGridLoad(grid->window, grid->item, result.columns, source));
        requireDone(context.host.appendDbGridRows(grid->window, grid->item, result.rows));
        return;
    }
    requireDone(context.host.showMessage(describeResult(result)));
}

// --- layout C: text grids ------------------------------------------------------------------

struct GridTarget
{
    QString window;
    QString item;
};

// The item a step works on. Its window is named in Param9, or given by its position in
// Param10 (the windows made for tables give only the position, and "Load Data From A Database
// To This Text Grid" keeps its index field in Param9).
GridTarget targetOf(const TKivoAction& action, StepContext& context)
{
    GridTarget target{action.ParamsS.value(QLatin1String(kTargetWindowKey)).trimmed(),
                      action.ParamsS.value(QLatin1String(kTargetItemKey)).trimmed()};
    const bool param9NamesWindow =
        integerKey(action, QStringLiteral("ActionID")) != kActionGridLoadFromDatabase;
    if (!param9NamesWindow || target.window.isEmpty() || !context.host.hasWindow(target.window)) {
        const int index = integerKey(action, QLatin1String(kTargetWindowIndexKey));
        if (index >= 0 && index < int(context.project.ArrWindows.size()))
            target.window = context.project.ArrWindows[size_t(index)].Name;
        else if (!param9NamesWindow)
            target.window.clear();
    }
    if (target.item.isEmpty() || target.window.isEmpty())
        throw StepError(QStringLiteral("No item was chosen for this step."));
    if (!context.host.hasItem(target.window, target.item))
        throw StepError(
            QStringLiteral("The window %1 has no item %2.").arg(target.window, target.item));
    return target;
}

// The grid column a field goes to: a number counted from 1, or the title in row 0.
int gridColumn(const QString& column, const TGridRows& grid)
{
    bool isNumber = false;
    const int number = column.trimmed().toInt(&isNumber);
    if (isNumber) {
        if (number < 1)
            throw StepError(
                QStringLiteral("%1 is not a column number: the first column is 1.").arg(number));
        return number - 1;
    }
    if (!grid.isEmpty()) {
        for (qsizetype c = 0; c < grid[0].size(); ++c) {
            if (grid[0][c].compare(column.trimmed(), Qt::CaseInsensitive) == 0)
                return int(c);
        }
    }
    throw StepError(QStringLiteral("The grid has no column %1.").arg(column));
}

TGridRows currentGrid(StepContext& context, const GridTarget& target)
{
    const auto cells = context.host.gridCells(target.window, target.item);
    if (!cells)
        throw StepError(QStringLiteral("%1.%2 is no text grid.").arg(target.window, target.item));
    return *cells;
}

void saveGrid(const TKivoAction& action, const TDbKeys& keys, StepContext& context,
              QStringList& used)
{
    const GridTarget target = targetOf(action, context);
    const TGridRows grid = currentGrid(context, target);
    const TPairList map = decodePairList(textKey(action, keys.fields));
    const QString table = tableOf(action, keys);
    used << QString::number(std::max<qsizetype>(0, grid.size() - 1));
    if (map.empty()) {
        // The step has no replace setting: it appends, so no record is ever lost.
        useDatabase(context, connectionOf(action, keys), [&](Tpdm& module) {
            module.FillFromDataGrid(grid, QStringLiteral("1"), table);
        });
        return;
    }
    QList<TPairList> records;
    for (qsizetype r = 1; r < grid.size(); ++r) {
        TPairList record;
        for (const TNameValue& pair : map)
            record.push_back({pair.first, grid[r].value(gridColumn(pair.second, grid))});
        records << record;
    }
    useDatabase(context, connectionOf(action, keys),
                [&](Tpdm& module) { module.AddRecords(table, records); });
}

// The column a loaded field goes to; a title the grid does not have yet becomes a new column.
int loadColumn(const QString& column, TGridRows& grid)
{
    bool isNumber = false;
    column.trimmed().toInt(&isNumber);
    if (!isNumber) {
        if (grid.isEmpty())
            grid.append(QStringList());
        const bool known = std::any_of(grid[0].cbegin(), grid[0].cend(), [&](const QString& t) {
            return t.compare(column.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (!known)
            grid[0].append(column.trimmed());
    }
    return gridColumn(column, grid);
}

// "Load Data From A Database To This Text Grid" has always also stored the database settings
// dialog's entries: a WHERE field and its value (a component reference or a literal) that pick
// the records, and the file and table when the step's own keys leave them empty.
struct LegacyFilter
{
    QString field;
    QString value;
};

LegacyFilter legacyFilter(const TKivoAction& action, StepContext& context, ValueResolver& values)
{
    const TLegacyGridKeys legacy;
    LegacyFilter filter;
    if (integerKey(action, QStringLiteral("ActionID")) != kActionGridLoadFromDatabase)
        return filter;
    filter.field = action.ParamsS.value(legacy.whereField).trimmed();
    if (!filter.field.isEmpty())
        filter.value = referenceOrLiteral(action.ParamsS.value(legacy.whereValue), context, values);
    return filter;
}

TDbConnection gridConnection(const TKivoAction& action, const TDbKeys& keys)
{
    TDbConnection connection = connectionOf(action, keys);
    const QString legacyPath = action.ParamsS.value(TLegacyGridKeys().databasePath).trimmed();
    if (connection.engine == kDbmsAccess && connection.location.isEmpty() &&
        integerKey(action, QStringLiteral("ActionID")) == kActionGridLoadFromDatabase &&
        !legacyPath.isEmpty())
        connection.location = localPath(legacyPath);
    return connection;
}

QString gridTable(const TKivoAction& action, const TDbKeys& keys)
{
    QString table = tableOf(action, keys);
    if (table.isEmpty() &&
        integerKey(action, QStringLiteral("ActionID")) == kActionGridLoadFromDatabase)
        table = action.ParamsS.value(TLegacyGridKeys().table).trimmed();
    return table;
}

void loadGrid(const TKivoAction& action, const TDbKeys& keys, StepContext& context,
              ValueResolver& values, QStringList& used)
{
    const GridTarget target = targetOf(action, context);
    TGridRows grid = currentGrid(context, target);
    const TPairList map = decodePairList(textKey(action, keys.fields));
    const QString table = gridTable(action, keys);
    const LegacyFilter filter = legacyFilter(action, context, values);
    if (!filter.field.isEmpty())
        used << filter.field + QLatin1Char('=') + filter.value;
    useDatabase(context, gridConnection(action, keys), [&](Tpdm& module) {
        if (map.empty()) {
            if (filter.field.isEmpty()) {
                module.FillDataGrid(grid, table, QString(), QString());
                return;
            }
            grid = module.ReadFields(table, module.FieldNames(table), filter.field, filter.value);
            if (grid.size() < 2)
                grid.append(QStringList(grid.value(0).size()));
            return;
        }
        QStringList fields;
        QList<int> columns;
        int width = 0;
        for (const TNameValue& pair : map) {
            fields << pair.first;
            columns << loadColumn(pair.second, grid);
            width = std::max(width, columns.last() + 1);
        }
        const TGridRows found = module.ReadFields(table, fields, filter.field, filter.value);
        TGridRows filled(std::max<qsizetype>(2, found.size()));
        for (QStringList& row : filled)
            row.resize(std::max<qsizetype>(width, grid.isEmpty() ? 0 : grid[0].size()));
        if (!grid.isEmpty())
            for (qsizetype c = 0; c < grid[0].size(); ++c)
                filled[0][c] = grid[0][c];
        // The grid keeps its own titles; the records fill the rows below them.
        for (qsizetype r = 1; r < found.size(); ++r) {
            for (qsizetype f = 0; f < columns.size(); ++f)
                filled[r][columns[f]] = found[r][f];
        }
        grid = filled;
    });
    used << QString::number(grid.size() - 1);
    requireDone(context.host.setGridCells(target.window, target.item, grid));
}

// A DB grid shows the table's records under its own titles (its Caption): the step's column
// map puts each field into a column named by title or by number counted from 1, a title the
// grid does not have becoming a new column; without a map every field of the table gets a
// column of its own name. Rows reach the grid in chunks while they are read, so a large table
// shows its first rows at once. Each row also carries its key (the grid's return field, or the
// table's primary key), which the grid's value and its navigator use.
void loadDbGrid(const TKivoAction& action, const TDbKeys& keys, StepContext& context,
                QStringList& used)
{
    const GridTarget target = targetOf(action, context);
    const TItem* design = projectItem(context.project, target.window, target.item);
    if (!design || design->ItemType != kItemDBGrid)
        throw StepError(QStringLiteral("%1.%2 is no DB grid.").arg(target.window, target.item));
    const TPairList map = decodePairList(textKey(action, keys.fields));
    TDbGridSource source;
    source.connection = connectionOf(action, keys);
    source.table = tableOf(action, keys);
    QStringList titles = splitEntries(design->Caption);
    qsizetype rows = 0;
    useTable(context, source.connection, source.table, [&](Tpdm& module) {
        if (map.empty()) {
            titles = module.FieldNames(source.table);
            source.columnFields = titles;
        } else {
            TGridRows header{titles};
            for (const TNameValue& pair : map) {
                const int column = loadColumn(pair.second, header);
                if (header[0].size() <= column)
                    header[0].resize(column + 1);
                if (source.columnFields.size() <= column)
                    source.columnFields.resize(column + 1);
                source.columnFields[column] = pair.first.trimmed();
            }
            titles = header[0];
            source.columnFields.resize(titles.size());
        }
        source.keyField = module.KeyField(source.table, design->Location);
        requireDone(context.host.beginDbGridLoad(target.window, target.item, titles, source));
        rows = readDbGridRows(module, source, [&](TGridRows&& found) {
            requireDone(
                context.host.appendDbGridRows(target.window, target.item, std::move(found)));
        });
    });
    used << QString::number(rows);
}

// --- layout E: one item's value -------------------------------------------------------------

struct ItemValueStep
{
    bool load = true;
    int setAction = 0; // the item action that puts a loaded value into the item
    ValueForm form = ValueForm::Text;
    bool date = false;
};

ItemValueStep itemValueStep(int actionId)
{
    switch (actionId) {
    case kActionTextBoxLoadFromDatabase:
        return {true, kActionTextBoxText, ValueForm::Text, false};
    case kActionTextBoxSaveToDatabase:
        return {false, 0, ValueForm::Text, false};
    case kActionTextFieldLoadFromDatabase:
        return {true, kActionTextFieldText, ValueForm::Text, false};
    case kActionTextFieldSaveToDatabase:
        return {false, 0, ValueForm::Text, false};
    case kActionNumberFieldLoadFromDatabase:
        return {true, kActionNumberFieldNumber, ValueForm::Number, false};
    case kActionNumberFieldSaveToDatabase:
        return {false, 0, ValueForm::Number, false};
    case kActionDateSelectorLoadFromDatabase:
        return {true, kActionDateSelectorDate, ValueForm::Text, true};
    default:
        return {false, 0, ValueForm::Text, true};
    }
}

// Dates are kept in the database as year-month-day, whatever the user's locale shows.
QString dateForDatabase(const QString& shown)
{
    const QDate date = QLocale::system().toDate(shown.trimmed(), QLocale::ShortFormat);
    if (!date.isValid())
        return shown;
    return date.year() < 100 ? date.addYears(2000).toString(Qt::ISODate)
                             : date.toString(Qt::ISODate);
}

QString dateFromDatabase(const QString& stored)
{
    static const QRegularExpression isoStart(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[T ]"));
    const QRegularExpressionMatch match = isoStart.match(stored);
    return match.hasMatch() ? match.captured(1) : stored;
}

// A number from the database as the number field takes it, with a point; the field rounds it to
// its decimals.
QString numberFrom(const QString& stored, const QString& field)
{
    if (stored.trimmed().isEmpty())
        return QStringLiteral("0");
    bool ok = false;
    const double number = stored.trimmed().toDouble(&ok);
    if (!ok)
        throw StepError(
            QStringLiteral("The field %1 holds \"%2\", which is no number.").arg(field, stored));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

void itemValue(const TKivoAction& action, const ActionInfo& info, const TDbKeys& keys,
               StepContext& context, ValueResolver& values, QStringList& used)
{
    const ItemValueStep step = itemValueStep(info.id);
    const GridTarget target = targetOf(action, context);
    const QString table = tableOf(action, keys);
    const QString valueField = textKey(action, keys.valueField).trimmed();
    const QString stepField = textKey(action, keys.whereField).trimmed();
    const TItem* grid = namedDbGrid(context, textKey(action, keys.whereValue));
    const QString key = referenceOrLiteral(textKey(action, keys.whereValue), context, values);
    used << key;
    QString whereField = stepField;
    if (step.load) {
        QString value = useTable(context, connectionOf(action, keys), table, [&](Tpdm& module) {
            whereField = whereFieldFor(module, table, stepField, grid);
            return module.GetValue(table, whereField, key, valueField);
        });
        if (step.form == ValueForm::Number)
            value = numberFrom(value, valueField);
        else if (step.date)
            value = dateFromDatabase(value);
        used << (isPasswordInput(context, target.window + QLatin1Char('.') + target.item)
                     ? QString::fromLatin1(kHiddenPassword)
                     : value);
        ItemActionRequest request;
        request.actionId = step.setAction;
        request.window = target.window;
        request.item = target.item;
        request.itemType = info.itemType;
        request.values = {value};
        const HostResult result = context.host.runItemAction(request);
        if (!result.ok())
            throw StepError(result.reason);
        return;
    }
    QString value = values.componentValue({target.window, target.item, false}, step.form);
    if (step.date)
        value = dateForDatabase(value);
    used << (isPasswordInput(context, target.window + QLatin1Char('.') + target.item)
                 ? QString::fromLatin1(kHiddenPassword)
                 : value);
    const int changed = useTable(context, connectionOf(action, keys), table, [&](Tpdm& module) {
        whereField = whereFieldFor(module, table, stepField, grid);
        return module.UpdateRecords(table, {{valueField, value}}, whereField, key);
    });
    requireChanged(changed, table, whereField, key);
}

} // namespace

ProgramDatabases::ProgramDatabases() = default;
ProgramDatabases::~ProgramDatabases() = default;

bool ProgramDatabases::firstUse(const QString& what)
{
    const std::lock_guard lock(m_mutex);
    return m_used.insert(what).second;
}

Tpdm& ProgramDatabases::module()
{
    const std::lock_guard lock(m_mutex);
    if (!m_module)
        m_module = std::make_unique<Tpdm>();
    return *m_module;
}

void performDatabaseStep(const TKivoAction& action, const ActionInfo& info, StepContext& context,
                         ValueResolver& values, QStringList& usedValues)
{
    const TDbKeys& keys = info.db;
    switch (info.id) {
    case kActionAddRecord:
        addRecord(action, keys, context, values, usedValues);
        return;
    case kActionUpdateRecord:
        updateOrDeleteRecord(action, keys, true, context, values, usedValues);
        return;
    case kActionDeleteRecord:
        updateOrDeleteRecord(action, keys, false, context, values, usedValues);
        return;
    case kActionExecuteSql:
        executeSql(action, keys, context, usedValues);
        return;
    case kActionGridSaveToDatabase:
        saveGrid(action, keys, context, usedValues);
        return;
    case kActionGridLoadFromDatabase:
        loadGrid(action, keys, context, values, usedValues);
        return;
    case kActionDBGridLoadTable:
        loadDbGrid(action, keys, context, usedValues);
        return;
    default:
        break;
    }
    if (keys.layout == kDbLayoutE) {
        itemValue(action, info, keys, context, values, usedValues);
        return;
    }
    throw StepError(QStringLiteral("This program does not know the step %1.").arg(info.id));
}

bool isDatabaseCondition(const TKivoAction& action)
{
    return action.ParamsI.value(QStringLiteral("ConditionID"), kNoCondition) ==
           kDatabaseValueEquals;
}

bool isNegatedDatabaseCondition(const TKivoAction& action)
{
    return isDatabaseCondition(action) && action.ParamsS.value(QStringLiteral("ConditionParam1")) ==
                                              QLatin1String(kNegatedCondition);
}

bool databaseConditionHolds(const TKivoAction& action, StepContext& context, ValueResolver& values)
{
    const auto text = [&action](const char* key) {
        return action.ParamsS.value(QLatin1String(key));
    };
    TDbConnection connection;
    connection.engine = integerKey(action, QStringLiteral("ConditionDBMS"));
    connection.location = text("ConditionDBPath");
    if (connection.engine == kDbmsAccess)
        connection.location = localPath(connection.location.trimmed());
    connection.database = text("ConditionDBName");
    connection.port = text("ConditionDBPort");
    connection.parameters = decodePairList(text("ConditionDBParams"));
    connection = connectionWithCredentials(connection);
    if (!text("ConditionDBUser").isEmpty())
        connection.user = text("ConditionDBUser");
    if (!text("ConditionDBPass").isEmpty())
        connection.password = text("ConditionDBPass");

    const QString key = referenceOrLiteral(text("ConditionDBKeyValue"), context, values);
    const QString component = text("ConditionComponentToCompare").trimmed();
    QString wanted;
    if (component.isEmpty()) {
        wanted = text("ConditionValueToCompare");
    } else {
        const auto reference = parseComponentReference(component);
        if (!reference)
            throw StepError(QStringLiteral("\"%1\" does not name an item.").arg(component));
        wanted = values.componentValue(*reference, ValueForm::Text);
    }
    // The WHERE field is kept in ConditionDBKeyField, the field read in ConditionDBField. No
    // matching record never holds, even against an empty value (an empty password must not
    // let anyone in).
    const TGridRows found =
        useTable(context, connection, text("ConditionDBTable"), [&](Tpdm& module) {
            return module.ReadFields(text("ConditionDBTable"), {text("ConditionDBField")},
                                     text("ConditionDBKeyField"), key);
        });
    for (qsizetype r = 1; r < found.size(); ++r) {
        if (found[r].value(0) == wanted)
            return true;
    }
    return false;
}

} // namespace kivo

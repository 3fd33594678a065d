/*
 * Finds the problems a project would meet when built and run: steps with empty required values,
 * references to windows or items that do not exist, scripts that do not compile, files that are
 * not on disk, undeclared tables and fields, names used twice and windows nothing shows.
 * ProjectProblems::find walks every item of every window, then the tray, program and timer items,
 * reading the item under edit from the working copy wherever it names one. The checks that depend
 * only on an item, the set of names and the declared tables are cached per item position. They are
 * redone only when the item's content hash or one of those keys changes. File checks and
 * whole-project checks run on every call, and script compile results are cached by source text and
 * pruned to the scripts the project still holds.
 */
#include "functions/ProjectProblems.h"

#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"
#include "functions/EventCatalogue.h"
#include "functions/EventSteps.h"
#include "functions/PairList.h"
#include "functions/ProjectReferences.h"
#include "functions/ValueSlot.h"
#include "model/EmbeddedFiles.h"
#include "model/GlobalFunctionsU.h"
#include "model/GlobalValuesU.h"
#include "script/ScriptCheck.h"
#include "script/ScriptProgram.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace kivo {

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The names of the project's windows and items, looked up by every check.
class ProjectNames
{
public:
    // Indexes every window by its exact name and by its lower-cased name, and each window's items
    // the same way. Each item is read through itemAt, so the item under edit counts with its
    // current name. Every window and item is also folded into m_key with XOR.
    ProjectNames(const TProject& project, const ProblemWorkingCopy& working)
    {
        for (size_t w = 0; w < project.ArrWindows.size(); ++w) {
            const TWindow& window = project.ArrWindows[w];
            m_windows.insert(window.Name, int(w));
            m_windowsFolded.insert(window.Name.toLower(), window.Name);
            QSet<QString>& items = m_items[window.Name];
            QHash<QString, QString>& folded = m_itemsFolded[window.Name.toLower()];
            for (size_t i = 0; i < window.ArrItems.size(); ++i) {
                const TItem& item = itemAt(project, working, int(w), int(i));
                items.insert(item.Name);
                folded.insert(item.Name.toLower(), item.Name);
                m_key ^= qHash(window.Name) * 31u + qHash(item.Name) + i;
            }
            m_key ^= qHash(window.Name) + w * 7919u;
        }
    }

    // Returns the working copy instead of the saved item when it is the item at (window, item).
    // The reference points either into the project or at the working copy's item, so it must not
    // outlive either of them.
    static const TItem& itemAt(const TProject& project, const ProblemWorkingCopy& working,
                               int window, int item)
    {
        if (working.item && working.windowIndex == window && working.itemIndex == item)
            return *working.item;
        return project.ArrWindows[size_t(window)].ArrItems[size_t(item)];
    }

    bool hasWindow(const QString& name) const { return m_windows.contains(name); }
    bool hasItem(const QString& window, const QString& item) const
    {
        const auto it = m_items.constFind(window);
        return it != m_items.cend() && it->contains(item);
    }

    // Scripts name windows and items in any case.
    std::optional<QString> windowFolded(const QString& name) const
    {
        const auto it = m_windowsFolded.constFind(name.toLower());
        return it == m_windowsFolded.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    // Both the window name and the item name are matched lower-cased. The result is the item's
    // name as the project spells it, or nothing when either name is unknown.
    std::optional<QString> itemFolded(const QString& window, const QString& item) const
    {
        const auto it = m_itemsFolded.constFind(window.toLower());
        if (it == m_itemsFolded.cend())
            return std::nullopt;
        const auto found = it->constFind(item.toLower());
        return found == it->cend() ? std::nullopt : std::optional<QString>(*found);
    }

    // Changes whenever a window or item is added, removed or renamed.
    size_t key() const { return m_key; }

private:
    QHash<QString, int> m_windows;
    QHash<QString, QString> m_windowsFolded;
    // Maps an exact window name to the exact names of its items; windows that share a name share
    // one set.
    QHash<QString, QSet<QString>> m_items;
    // Maps a lower-cased window name to lower-cased item names, and each of those to the item's
    // own spelling.
    QHash<QString, QHash<QString, QString>> m_itemsFolded;
    size_t m_key = 0;
};

// One item whose steps and settings are checked, with where it is.
struct Owner
{
    // Points into the project or at the working copy's item (see itemAt), and is valid only while
    // both are alive.
    const TItem* item = nullptr;
    ProblemPlace place;
    // The location text a problem shows: the component reference for window items, and a fixed
    // phrase for the program items.
    QString where;
};

// Lists the window items first, in window and item order, then the tray, program and timer items.
// The program items get only programItemType in their place; their window and item indexes stay at
// the place's defaults.
std::vector<Owner> ownersOf(const TProject& project, const ProblemWorkingCopy& working)
{
    std::vector<Owner> owners;
    for (size_t w = 0; w < project.ArrWindows.size(); ++w) {
        const TWindow& window = project.ArrWindows[w];
        for (size_t i = 0; i < window.ArrItems.size(); ++i) {
            const TItem& item = ProjectNames::itemAt(project, working, int(w), int(i));
            ProblemPlace place;
            place.windowIndex = int(w);
            place.itemIndex = int(i);
            owners.push_back({&item, place, componentReference(window.Name, item.Name)});
        }
    }
    const auto programItem = [&owners](const TItem& item, const char* where) {
        ProblemPlace place;
        place.programItemType = item.ItemType;
        owners.push_back({&item, place, QString::fromLatin1(where)});
    };
    programItem(project.TrayItem, "the system tray");
    programItem(project.ProgramItem, "the program");
    programItem(project.TimerItem, "the timer");
    return owners;
}

// Changes with every edit of the item that a check looks at: its names, files and steps.
size_t contentHash(const TItem& item)
{
    // Mixes in the item's name and type, its four location texts, its parent name and its caption.
    // For each step it then adds the number of integer parameters and every integer and string
    // parameter value in stored order. Only the values are hashed, not the keys.
    size_t hash = qHash(item.Name) ^ (size_t(item.ItemType) * 0x9e3779b97f4a7c15ull);
    for (const QString* text : {&item.Location, &item.MouseOffLocation, &item.MouseOnLocation,
                                &item.MouseDownLocation, &item.ParentName, &item.Caption})
        hash = hash * 31 + qHash(*text);
    for (const TKivoAction& step : item.Actions) {
        hash = hash * 131 + size_t(step.ParamsI.size());
        for (const auto& entry : step.ParamsI)
            hash = hash * 31 + size_t(uint(entry.second));
        for (const auto& entry : step.ParamsS)
            hash = hash * 31 + qHash(entry.second);
    }
    return hash;
}

// Keys the per-item cache by position, not by name: a place at window 0, item 3 with
// programItemType 0 gives "0/3/0". An item that moves is therefore compared with whatever was
// cached at its new position.
QString ownerKey(const ProblemPlace& place)
{
    return QStringLiteral("%1/%2/%3")
        .arg(place.windowIndex)
        .arg(place.itemIndex)
        .arg(place.programItemType);
}

// How a problem names a step: "Step 2 of "When This Button is Clicked" ("Display a Message")".
QString stepName(const TItem& item, int actionIndex)
{
    const TKivoAction& step = item.Actions[size_t(actionIndex)];
    const int eventId = step.ParamsI.value(QStringLiteral("EventID"));
    const int actionId = step.ParamsI.value(QStringLiteral("ActionID"));
    // Numbers the step within its event. If the event's steps are actions 0, 3 and 4, action 3 is
    // "Step 2". A step missing from that list falls back to its action index plus one.
    const std::vector<int> steps = stepsOfEvent(item, eventId);
    const auto at = std::find(steps.begin(), steps.end(), actionIndex);
    const int number = at == steps.end() ? actionIndex + 1 : int(at - steps.begin()) + 1;
    // An event id the catalogue does not know is named "its event".
    const TEventLine* event = findEvent(item.ItemType, eventId);
    const QString eventText = event ? quoted(event->caption) : QStringLiteral("its event");
    if (actionId == kActionScript)
        return QStringLiteral("The script of %1").arg(eventText);
    const ActionInfo* info = findAction(actionId);
    // A step whose action id is not in the catalogue shows its own stored "Caption" text instead.
    const QString caption =
        info ? info->caption.trimmed() : step.ParamsS.value(QStringLiteral("Caption")).trimmed();
    return QStringLiteral("Step %1 of %2 (%3)").arg(number).arg(eventText, quoted(caption));
}

class Collector
{
public:
    // Keeps only a reference to the vector, which must outlive the collector. find uses one
    // collector on the final result and a local one on each item's cached list.
    explicit Collector(std::vector<ProjectProblem>& out) : m_out(out) {}

    void add(ProblemKind kind, ProblemSeverity severity, const ProblemPlace& place,
             const QString& where, const QString& text)
    {
        m_out.push_back({kind, severity, place, where, text});
    }

private:
    std::vector<ProjectProblem>& m_out;
};

// Narrows the owner's place to one step, with the step's event id read from its "EventID"
// parameter.
ProblemPlace stepPlace(const Owner& owner, int actionIndex)
{
    ProblemPlace place = owner.place;
    place.actionIndex = actionIndex;
    place.eventId =
        owner.item->Actions[size_t(actionIndex)].ParamsI.value(QStringLiteral("EventID"));
    return place;
}

// --- steps whose required values are empty --------------------------------------------------

// The catalogue says "the message" for some values and "new text" for others.
QString withArticle(const QString& meaning)
{
    return meaning.startsWith(QLatin1String("the ")) ? meaning : QStringLiteral("the ") + meaning;
}

// The key of a slot's parameter without making the text each time: every look reads thousands.
const QString& slotKeyOf(int slot, int paramNumber)
{
    // Built once on first use: rows kFirstSlot to kLastSlot hold the keys for parameters 1 to 16,
    // while column 0 and the rows below kFirstSlot stay empty. Callers must pass a slot no higher
    // than kLastSlot and a parameter number no higher than 16.
    static const std::vector<std::vector<QString>> keys = [] {
        std::vector<std::vector<QString>> table(size_t(kLastSlot + 1), std::vector<QString>(17));
        for (int s = kFirstSlot; s <= kLastSlot; ++s)
            for (int p = 1; p <= 16; ++p)
                table[size_t(s)][size_t(p)] = slotKey(s, p);
        return table;
    }();
    return keys[size_t(slot)][size_t(paramNumber)];
}

int slotSource(const TKivoAction& step, int slot)
{
    return step.ParamsI.value(slotKeyOf(slot, kSlotSource));
}

// For slots read from a file, the internet or the registry, the location must be filled, and it is
// tested after trimming. Every other source needs its stored value string, which is not trimmed,
// so a value of only spaces counts as present.
bool slotHoldsValue(const TKivoAction& step, int slot, const ActionInfo& info)
{
    switch (slotSource(step, slot)) {
    case kSourceFile:
    case kSourceInternet:
    case kSourceRegistry:
        return !readValueSlot(step, slot, &info).location.trimmed().isEmpty();
    default:
        return !step.ParamsS.value(slotKeyOf(slot, kSlotValue)).isEmpty();
    }
}

// Reports each empty required value of one step as its own error. The catalogue entry info says
// which plain parameters, value slots and database parts the step must have.
void findEmptyValues(const Owner& owner, int actionIndex, const ActionInfo& info, Collector& out)
{
    const TKivoAction& step = owner.item->Actions[size_t(actionIndex)];
    const auto report = [&](const QString& what) {
        out.add(ProblemKind::EmptyValue, ProblemSeverity::Error, stepPlace(owner, actionIndex),
                owner.where,
                QStringLiteral("%1 has no %2.").arg(stepName(*owner.item, actionIndex), what));
    };
    const auto textOf = [&step](const QString& key) { return step.ParamsS.value(key).trimmed(); };
    // A step that works on an item but names none reports only that; nothing else of the step is
    // checked.
    if (info.isItemAction() && textOf(QLatin1String(kTargetItemKey)).isEmpty()) {
        report(QStringLiteral("item to work on"));
        return;
    }
    switch (info.id) {
    case kActionHideWindow:
    case kActionShowWindow:
        if (textOf(QStringLiteral("Param1")).isEmpty())
            report(QStringLiteral("window to work on"));
        break;
    case kActionSetProgramValue:
        if (textOf(QStringLiteral("Param13")).isEmpty())
            report(QStringLiteral("name for the program value"));
        break;
    default:
        break;
    }
    for (const TPlainParam& param : info.plainParams)
        if (param.required && textOf(param.key).isEmpty())
            report(param.meaning);
    for (const TValueSlotInfo& slot : info.valueSlots)
        if (slot.required && !slotHoldsValue(step, slot.slot, info))
            report(QStringLiteral("value for %1").arg(withArticle(slot.meaning)));
    // Layout kDbLayoutD takes an SQL statement instead of a table, so each step needs only one of
    // the two: the table for the other database layouts, the SQL for D.
    if (info.db.isSet() && info.db.layout != kDbLayoutD && textOf(info.db.table).isEmpty())
        report(QStringLiteral("database table"));
    if (info.db.layout == kDbLayoutD && textOf(info.db.sql).isEmpty())
        report(QStringLiteral("SQL statement"));
}

// --- files that are not there ---------------------------------------------------------------

// Only a file the builder's machine can tell about: an absolute path, or one that starts with
// a folder placeholder other than the built program's own folder, which is not known yet.
// Web addresses are fetched when the program runs.
std::optional<QString> checkablePath(const QString& typed)
{
    // A path containing "://", "[[" or the program-folder placeholder in any case gives nothing,
    // and so does a bare "a.png". A placeholder such as "[Desktop]\" is expanded first, and the
    // result is kept only if it is absolute, as "C:\pics\a.png" is.
    const QString path = typed.trimmed();
    if (path.isEmpty() || path.contains(QStringLiteral("://")) ||
        path.contains(QStringLiteral("[program folder]"), Qt::CaseInsensitive) ||
        path.contains(QStringLiteral("[["))) // a path made of item values
        return std::nullopt;
    const QString expanded = ExpandPathPlaceholders(path);
    if (!QFileInfo(expanded).isAbsolute())
        return std::nullopt;
    return expanded;
}

bool fileIsThere(const QString& path)
{
    // A path also counts as there when EmbeddedFiles reports it as waiting, so such a file is not
    // reported as missing.
    return QFileInfo::exists(path) || EmbeddedFiles::isWaiting(path);
}

QString fileNameOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // A path that ends in a separator has no file name, so the whole path is shown instead.
    return name.isEmpty() ? path : name;
}

// The step's slot names a file the step reads, copies or sends.
bool slotReadsFile(int actionId, int slot)
{
    // Only a slot that returns true here has a directly typed value that is a path to check; other
    // direct values are plain data.
    switch (actionId) {
    case kActionCopyFile:
    case kActionLaunchFile:
    case kActionImageLoad:
    case kActionMediaLoadPlay:
    case kActionFlashLoad:
        return slot == 1;
    case kActionUploadFtp:
        return slot == 4;
    default:
        return false;
    }
}

// Warns about each file a step would read that is not there: the files of its value slots, the
// direct attachments of an e-mail step and the database file of a kDbmsAccess step.
void findMissingStepFiles(const Owner& owner, int actionIndex, const ActionInfo& info,
                          Collector& out)
{
    const TKivoAction& step = owner.item->Actions[size_t(actionIndex)];
    const auto report = [&](const QString& what, const QString& path) {
        out.add(ProblemKind::MissingFile, ProblemSeverity::Warning, stepPlace(owner, actionIndex),
                owner.where,
                QStringLiteral("%1 uses the %2 %3, which is not there (%4).")
                    .arg(stepName(*owner.item, actionIndex), what, quoted(fileNameOf(path)), path));
    };
    for (const TValueSlotInfo& slot : info.valueSlots) {
        const int source = slotSource(step, slot.slot);
        // Only slots that read from a file, or direct slots that slotReadsFile marks as paths, go
        // on to be checked.
        if (source != kSourceFile &&
            !(source == kSourceDirect && slotReadsFile(info.id, slot.slot)))
            continue;
        const TValueSlot value = readValueSlot(step, slot.slot, &info);
        if (value.source == kSourceDirect) {
            if (const auto path = checkablePath(value.value); path && !fileIsThere(*path))
                report(QStringLiteral("file"), *path);
        } else if (value.source == kSourceFile && !value.locationFromItem) {
            if (const auto path = checkablePath(value.location); path && !fileIsThere(*path))
                report(QStringLiteral("file to read %1 from").arg(withArticle(slot.meaning)),
                       *path);
        }
    }
    if (info.id == kActionEmailData) {
        // Param15b holds the attachments joined by kListSeparator. Each one is decoded as a value
        // slot, and only attachments typed in directly are checked as paths.
        const QStringList attachments =
            step.ParamsS.value(QStringLiteral("Param15b"))
                .split(QLatin1String(kListSeparator), Qt::SkipEmptyParts);
        for (const QString& stored : attachments) {
            const TValueSlot source = decodeAttachment(stored);
            if (source.source != kSourceDirect)
                continue;
            if (const auto path = checkablePath(source.value); path && !fileIsThere(*path))
                report(QStringLiteral("attachment"), *path);
        }
    }
    // Only the kDbmsAccess engine has its database location checked as a file path.
    if (info.db.isSet() && step.ParamsI.value(info.db.engine) == kDbmsAccess) {
        if (const auto path = checkablePath(step.ParamsS.value(info.db.location));
            path && !fileIsThere(*path))
            report(QStringLiteral("database file"), *path);
    }
}

void findMissingItemFiles(const Owner& owner, Collector& out)
{
    const TItem& item = *owner.item;
    const auto check = [&](const QString& stored, const QString& what) {
        // An empty path is no picture at all, which is the user's choice.
        if (stored.trimmed().isEmpty())
            return;
        const auto path = checkablePath(stored);
        if (!path || fileIsThere(*path))
            return;
        out.add(ProblemKind::MissingFile, ProblemSeverity::Warning, owner.place, owner.where,
                QStringLiteral("The %1 of %2 (%3) is not there: choose it again.")
                    .arg(what, owner.where, quoted(fileNameOf(*path))));
    };
    // Which stored paths an item has depends on its type. Image, movie and media items have one
    // Location; image buttons and track bars have three mouse-state pictures; other types have
    // none to check.
    switch (item.ItemType) {
    case kItemImage:
        check(item.Location, QStringLiteral("picture"));
        break;
    case kItemFlashPlayer:
        check(item.Location, QStringLiteral("movie"));
        break;
    case kItemMediaPlayer:
        check(item.Location, QStringLiteral("media file"));
        break;
    case kItemImageButton:
    case kItemTrackBar:
        check(item.MouseOffLocation, QStringLiteral("picture for the mouse away"));
        check(item.MouseOnLocation, QStringLiteral("picture for the mouse over it"));
        check(item.MouseDownLocation, QStringLiteral("picture for the mouse pressed"));
        break;
    default:
        break;
    }
}

// Checks the files the project itself uses: the background pictures of windows set to kBGImage
// and, when UseSplash is on, the splash picture.
void findMissingProjectFiles(const TProject& project, Collector& out)
{
    for (size_t w = 0; w < project.ArrWindows.size(); ++w) {
        const TWindow& window = project.ArrWindows[w];
        if (window.BGType != kBGImage)
            continue;
        ProblemPlace place;
        place.windowIndex = int(w);
        // A window set to a background picture with none chosen is also reported, with a text of
        // its own.
        if (window.BGImage.trimmed().isEmpty()) {
            out.add(ProblemKind::MissingFile, ProblemSeverity::Warning, place, window.Name,
                    QStringLiteral("The window %1 uses a background picture, but none is chosen.")
                        .arg(window.Name));
            continue;
        }
        const auto path = checkablePath(window.BGImage);
        if (path && !fileIsThere(*path))
            out.add(ProblemKind::MissingFile, ProblemSeverity::Warning, place, window.Name,
                    QStringLiteral("The background picture of the window %1 (%2) is not there: "
                                   "choose it again.")
                        .arg(window.Name, quoted(fileNameOf(*path))));
    }
    if (project.UseSplash) {
        ProblemPlace place;
        place.programItemType = kItemProgram;
        const auto path = checkablePath(project.SplashPath);
        // Unlike a window background, an empty splash path is reported with the same text as a
        // missing file.
        if (project.SplashPath.trimmed().isEmpty() || (path && !fileIsThere(*path)))
            out.add(ProblemKind::MissingFile, ProblemSeverity::Warning, place,
                    QStringLiteral("the program"),
                    QStringLiteral("The splash screen picture is not there: choose it again in "
                                   "the splash screen settings."));
    }
}

// --- database tables and fields --------------------------------------------------------------

// The tables and account tables the project declares, by name in any case, with their fields.
class DeclaredTables
{
public:
    // Tables and account tables share one map keyed by trimmed, lower-cased name, so two of the
    // same name pool their fields. m_key hashes the names as typed and in order, so even a change
    // of case or spacing changes it.
    explicit DeclaredTables(const TProject& project)
    {
        const auto add = [this](const QString& name, const std::vector<TField>& fields) {
            QSet<QString>& set = m_fields[name.trimmed().toLower()];
            m_key = m_key * 31 + qHash(name);
            for (const TField& field : fields) {
                set.insert(field.Name.trimmed().toLower());
                m_key = m_key * 31 + qHash(field.Name);
            }
        };
        for (const TEntity& table : project.ArrEntities)
            add(table.Name, table.ArrFields);
        for (const TUserType& type : project.ArrUserTypes)
            add(type.Name, type.ArrFields);
    }

    size_t key() const { return m_key; }
    // A project without declared tables works with a database of its own making.
    bool any() const { return !m_fields.isEmpty(); }
    // Looks the table up trimmed and lower-cased; a null result means the project declares no such
    // table.
    const QSet<QString>* fieldsOf(const QString& table) const
    {
        const auto it = m_fields.constFind(table.trimmed().toLower());
        return it == m_fields.cend() ? nullptr : &*it;
    }

private:
    QHash<QString, QSet<QString>> m_fields;
    size_t m_key = 0;
};

// Warns about a step's table or fields that the project does not declare. Steps with the SQL
// layout, steps without a table and projects without declared tables are left alone; an empty
// table is already reported by findEmptyValues.
void findUndeclaredData(const Owner& owner, int actionIndex, const ActionInfo& info,
                        const DeclaredTables& tables, Collector& out)
{
    if (!info.db.isSet() || info.db.layout == kDbLayoutD || !tables.any())
        return;
    const TKivoAction& step = owner.item->Actions[size_t(actionIndex)];
    const QString table = step.ParamsS.value(info.db.table).trimmed();
    if (table.isEmpty())
        return;
    const QSet<QString>* fields = tables.fieldsOf(table);
    // An undeclared table gives one warning, and its fields are not looked at.
    if (!fields) {
        out.add(ProblemKind::UnknownTable, ProblemSeverity::Warning, stepPlace(owner, actionIndex),
                owner.where,
                QStringLiteral("%1 uses the table %2, which is not one of the project's tables.")
                    .arg(stepName(*owner.item, actionIndex), quoted(table)));
        return;
    }
    // Field names come from the names in the step's field pair list and from its where field and
    // value field, when the catalogue gives those keys. Example: for a table declared with Name
    // and Age, the list "name=x||||City=y||||" warns about City alone, since fields match in any
    // case.
    QStringList named;
    if (!info.db.fields.isEmpty())
        for (const TNameValue& pair : decodePairList(step.ParamsS.value(info.db.fields)))
            named.append(pair.first);
    for (const QString& key : {info.db.whereField, info.db.valueField})
        if (!key.isEmpty())
            named.append(step.ParamsS.value(key));
    // Each unknown name is reported once per step, compared as typed after trimming.
    QSet<QString> reported;
    for (const QString& field : std::as_const(named)) {
        const QString name = field.trimmed();
        if (name.isEmpty() || fields->contains(name.toLower()) || reported.contains(name))
            continue;
        reported.insert(name);
        out.add(ProblemKind::UnknownField, ProblemSeverity::Warning, stepPlace(owner, actionIndex),
                owner.where,
                QStringLiteral("%1 uses the field %2, which the table %3 does not have.")
                    .arg(stepName(*owner.item, actionIndex), quoted(name), quoted(table)));
    }
}

// --- references that name nothing ----------------------------------------------------------

QString missingText(const ProjectReference& reference, const ProjectNames& names)
{
    // Words the missing target by what is known. With no window it says "the item X, which does
    // not exist"; a reference to a window alone names the window. An item whose window is also
    // missing says so; otherwise only the item is missing.
    if (reference.windowName.isEmpty())
        return QStringLiteral("the item %1, which does not exist").arg(reference.itemName);
    if (!reference.namesItem())
        return QStringLiteral("the window %1, which does not exist").arg(reference.windowName);
    const QString named = componentReference(reference.windowName, reference.itemName);
    if (!names.hasWindow(reference.windowName))
        return QStringLiteral("%1, but there is no window %2").arg(named, reference.windowName);
    return QStringLiteral("%1, which does not exist").arg(named);
}

// What the place does with what it names, in the words of a problem line.
QString referenceVerb(ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::TextReference:
        return QStringLiteral("uses");
    case ReferenceKind::SlotComponent:
    case ReferenceKind::SlotLocationItem:
    case ReferenceKind::AttachmentComponent:
    case ReferenceKind::DatabaseField:
    case ReferenceKind::DatabaseWhereValue:
        return QStringLiteral("takes a value from");
    case ReferenceKind::ConditionItem:
    case ReferenceKind::ConditionComponent:
        return QStringLiteral("has a condition on");
    case ReferenceKind::DatabaseGrid:
    case ReferenceKind::NavigatorGrid:
        return QStringLiteral("uses the grid");
    case ReferenceKind::ItemParent:
        return QStringLiteral("lies inside");
    default:
        return QStringLiteral("works on");
    }
}

// Whether a missing name at such a place makes the program fail. A caption only shows the
// target, which is checked on its own; a menu entry without an item of its name merely has no
// functions.
bool checkedReference(ReferenceKind kind)
{
    return kind != ReferenceKind::StepCaption && kind != ReferenceKind::MenuEntry;
}

bool resolves(const ProjectReference& reference, const ProjectNames& names)
{
    // Scripts name windows and items in any case.
    if (reference.kind == ReferenceKind::ScriptIdentifier)
        return names.windowFolded(reference.windowName) &&
               (!reference.namesItem() ||
                names.itemFolded(reference.windowName, reference.itemName));
    // Outside scripts, window and item names must also match in case.
    if (!names.hasWindow(reference.windowName))
        return false;
    return !reference.namesItem() || names.hasItem(reference.windowName, reference.itemName);
}

// Uses the same "window/item/type" form as ownerKey, so report finds a holder's references from
// the owner's place.
QString holderKey(int windowIndex, int itemIndex, int programItemType)
{
    return QStringLiteral("%1/%2/%3").arg(windowIndex).arg(itemIndex).arg(programItemType);
}

// The references that name nothing, by the item that holds them.
class MissingReferences
{
public:
    // Lists the references of the owners marked in `changed` only (all when it is empty); the
    // others keep what an earlier look found.
    MissingReferences(const TProject& project, const ProblemWorkingCopy& working,
                      const ProjectNames& names, const std::vector<Owner>& owners,
                      const std::vector<bool>& changed)
    {
        // some is true when at least one owner kept its cache. When no owner changed, there is
        // nothing to list and the map stays empty.
        const bool some = std::find(changed.begin(), changed.end(), false) != changed.end();
        if (std::find(changed.begin(), changed.end(), true) == changed.end())
            return;
        // The working copy is put into the listed project only when its indexes lie within the
        // project.
        const bool workingInPlace =
            working.item && working.windowIndex >= 0 &&
            working.windowIndex < int(project.ArrWindows.size()) && working.itemIndex >= 0 &&
            working.itemIndex <
                int(project.ArrWindows[size_t(working.windowIndex)].ArrItems.size());
        std::vector<ProjectReference> all;
        // When no working copy is in place and every owner changed, the saved project is listed as
        // it is; otherwise a modified copy of the whole project is listed.
        if (!workingInPlace && !some) {
            all = listProjectReferences(project);
        } else {
            // The list is made from the project as the user sees it: the working copy in its
            // place, and without the steps whose references are known already.
            TProject seen = project;
            if (workingInPlace)
                seen.ArrWindows[size_t(working.windowIndex)].ArrItems[size_t(working.itemIndex)] =
                    *working.item;
            // Unchanged owners lose their steps in the copy, so their step references are not
            // listed again. Their item-level references are still listed, but find calls report
            // only for changed owners. Clearing steps leaves the other items' step indexes as they
            // were.
            for (size_t o = 0; o < owners.size() && some; ++o) {
                if (changed[o])
                    continue;
                const ProblemPlace& place = owners[o].place;
                TItem* item = place.windowIndex >= 0
                                  ? &seen.ArrWindows[size_t(place.windowIndex)]
                                         .ArrItems[size_t(place.itemIndex)]
                                  : seen.programItemOfType(place.programItemType);
                if (item)
                    item->Actions.clear();
            }
            all = listProjectReferences(seen);
        }
        for (ProjectReference& reference : all) {
            if (!checkedReference(reference.kind) || resolves(reference, names))
                continue;
            // References held by a program item are filed under window and item -1. A program
            // owner finds them only if its place carries those same indexes.
            const int item = reference.programItemType != 0 ? -1 : reference.itemIndex;
            const int window = reference.programItemType != 0 ? -1 : reference.windowIndex;
            m_byHolder[holderKey(window, item, reference.programItemType)].push_back(
                std::move(reference));
        }
    }

    // Reports the missing names of one step (step -1: of the item itself), once each.
    void report(const Owner& owner, int step, const ProjectNames& names, Collector& out) const
    {
        // Each missing reference becomes an error on the step, or on the item when step is -1 or
        // lies beyond its steps. The same wording is reported only once per call. Script
        // references add their line, so one name missing on two lines gives two problems.
        const auto found = m_byHolder.constFind(
            holderKey(owner.place.windowIndex, owner.place.itemIndex, owner.place.programItemType));
        if (found == m_byHolder.cend())
            return;
        QSet<QString> reported;
        for (const ProjectReference& reference : *found) {
            if (reference.stepIndex != step)
                continue;
            QString what =
                referenceVerb(reference.kind) + QLatin1Char(' ') + missingText(reference, names);
            if (reference.kind == ReferenceKind::ScriptIdentifier)
                what += QStringLiteral(" (line %1)").arg(reference.scriptLine);
            if (reported.contains(what))
                continue;
            reported.insert(what);
            const bool inStep = step >= 0 && step < int(owner.item->Actions.size());
            const QString subject = inStep ? stepName(*owner.item, step) : owner.where;
            out.add(ProblemKind::MissingReference, ProblemSeverity::Error,
                    inStep ? stepPlace(owner, step) : owner.place, owner.where,
                    QStringLiteral("%1 %2.").arg(subject, what));
        }
    }

private:
    QHash<QString, std::vector<ProjectReference>> m_byHolder;
};

// --- windows nothing shows ------------------------------------------------------------------

void noteShownWindows(const TItem& item, QSet<QString>& shown, QStringList& scripts)
{
    // Collects, for one item, the trimmed window names of its "Show a Window" steps and the source
    // of each of its script steps.
    for (const TKivoAction& step : item.Actions) {
        const int actionId = step.ParamsI.value(QStringLiteral("ActionID"));
        if (actionId == kActionShowWindow)
            shown.insert(step.ParamsS.value(QStringLiteral("Param1")).trimmed());
        else if (actionId == kActionScript)
            scripts.append(step.ParamsS.value(QStringLiteral("SourceCode")));
    }
}

void findWindowsNeverShown(const TProject& project, const std::vector<Owner>& owners,
                           Collector& out)
{
    QSet<QString> shown;
    QStringList scripts;
    for (const Owner& owner : owners)
        noteShownWindows(*owner.item, shown, scripts);
    // Scripts show a window as "Name.Show", in any case.
    static const QRegularExpression showCall(QStringLiteral("(\\w+)\\s*\\.\\s*Show\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    QSet<QString> shownByScripts;
    // Example: "About.show ()" and "ABOUT . Show" both mark the window "about". "About.ShowModal"
    // does not, since Show must end a word.
    for (const QString& script : std::as_const(scripts))
        for (auto it = showCall.globalMatch(script); it.hasNext();)
            shownByScripts.insert(it.next().captured(1).toLower());
    // Window 0 is the one the program starts with.
    for (size_t w = 1; w < project.ArrWindows.size(); ++w) {
        const TWindow& window = project.ArrWindows[w];
        // Steps must name the window exactly, while script calls match it in any case.
        if (shown.contains(window.Name) || shownByScripts.contains(window.Name.toLower()))
            continue;
        ProblemPlace place;
        place.windowIndex = int(w);
        out.add(ProblemKind::WindowNeverShown, ProblemSeverity::Warning, place, window.Name,
                QStringLiteral("Nothing ever shows the window %1: no step \"Show a Window\" or "
                               "script shows it.")
                    .arg(window.Name));
    }
}

// --- names used twice -----------------------------------------------------------------------

void findDuplicateNames(const TProject& project, const ProblemWorkingCopy& working, Collector& out)
{
    // Scripts find windows and items in any case, so names that differ only in case clash.
    QHash<QString, int> windows;
    // The first window of each lower-cased name is kept, and every later one with the same name is
    // reported at its own index. Items are compared the same way within each window, with the
    // working copy in place of the item under edit.
    for (size_t w = 0; w < project.ArrWindows.size(); ++w) {
        const TWindow& window = project.ArrWindows[w];
        const QString folded = window.Name.toLower();
        if (windows.contains(folded)) {
            ProblemPlace place;
            place.windowIndex = int(w);
            out.add(ProblemKind::DuplicateName, ProblemSeverity::Error, place, window.Name,
                    QStringLiteral("Two windows are called %1: give one of them another name.")
                        .arg(window.Name));
        } else {
            windows.insert(folded, int(w));
        }
        QHash<QString, int> items;
        for (size_t i = 0; i < window.ArrItems.size(); ++i) {
            const TItem& item = ProjectNames::itemAt(project, working, int(w), int(i));
            const QString name = item.Name.toLower();
            if (!items.contains(name)) {
                items.insert(name, int(i));
                continue;
            }
            ProblemPlace place;
            place.windowIndex = int(w);
            place.itemIndex = int(i);
            out.add(ProblemKind::DuplicateName, ProblemSeverity::Error, place,
                    componentReference(window.Name, item.Name),
                    QStringLiteral("Two items of the window %1 are called %2: give one of them "
                                   "another name.")
                        .arg(window.Name, item.Name));
        }
    }
}

} // namespace

// --- the finder ------------------------------------------------------------------------------

std::optional<QString> ProjectProblems::scriptProblem(const QString& source)
{
    // Caches by the full source text: an empty result means the script compiled, and a message
    // means it did not. m_parsed counts only real compiles, so looking again at unchanged scripts
    // leaves it as it is.
    auto cached = m_scripts.find(source);
    if (cached == m_scripts.end()) {
        // The windows and items a script names are checked with the other references, so a
        // script is parsed once for its text, whatever is renamed later.
        ScriptProblem problem;
        ++m_parsed;
        std::optional<QString> found;
        if (!ScriptProgram::compile(source, nullptr, problem))
            found = describeScriptProblem(problem.line, problem.message);
        cached = m_scripts.insert(source, found);
    }
    return *cached;
}

std::vector<ProjectProblem> ProjectProblems::find(const TProject& project,
                                                  ProblemWorkingCopy working)
{
    // owners and names read the item under edit through working.item, so that item and the project
    // must stay unchanged until find returns.
    const ProjectNames names(project, working);
    const DeclaredTables tables(project);
    const std::vector<Owner> owners = ownersOf(project, working);

    // What an item's steps lack depends on the item, the names and the tables alone: an item
    // that did not change since the last look keeps what that look found.
    const bool sameNames = names.key() == m_namesKey && tables.key() == m_tablesKey;
    std::vector<size_t> hashes(owners.size());
    std::vector<bool> changed(owners.size());
    for (size_t o = 0; o < owners.size(); ++o) {
        hashes[o] = contentHash(*owners[o].item);
        const auto cached = m_owners.constFind(ownerKey(owners[o].place));
        changed[o] = !sameNames || cached == m_owners.cend() || cached->hash != hashes[o];
    }
    const MissingReferences missing(project, working, names, owners, changed);

    std::vector<ProjectProblem> problems;
    Collector out(problems);
    QHash<QString, CachedOwner> owned;
    QSet<QString> scriptsSeen;
    for (size_t o = 0; o < owners.size(); ++o) {
        const Owner& owner = owners[o];
        const TItem& item = *owner.item;
        const QString key = ownerKey(owner.place);
        CachedOwner entry;
        entry.hash = hashes[o];
        // An unchanged item's scripts are still marked as seen, so the script cache keeps their
        // results for later looks.
        if (!changed[o]) {
            entry.problems = m_owners.value(key).problems;
            for (const TKivoAction& step : item.Actions)
                if (step.ParamsI.value(QStringLiteral("ActionID")) == kActionScript)
                    scriptsSeen.insert(step.ParamsS.value(QStringLiteral("SourceCode")));
        } else {
            Collector local(entry.problems);
            // Item-level missing references (step -1) come first. Then, for each step, come its
            // references, followed by either its script error or its empty-value and table checks.
            missing.report(owner, -1, names, local);
            for (int a = 0; a < int(item.Actions.size()); ++a) {
                const TKivoAction& step = item.Actions[size_t(a)];
                const int actionId = step.ParamsI.value(QStringLiteral("ActionID"));
                missing.report(owner, a, names, local);
                if (actionId == kActionScript) {
                    const QString source = step.ParamsS.value(QStringLiteral("SourceCode"));
                    scriptsSeen.insert(source);
                    if (const auto problem = scriptProblem(source))
                        local.add(
                            ProblemKind::ScriptError, ProblemSeverity::Error, stepPlace(owner, a),
                            owner.where,
                            QStringLiteral("%1 does not run: %2").arg(stepName(item, a), *problem));
                    continue;
                }
                // Steps whose action id the catalogue does not know get no value or table checks.
                if (const ActionInfo* info = findAction(actionId)) {
                    findEmptyValues(owner, a, *info, local);
                    findUndeclaredData(owner, a, *info, tables, local);
                }
            }
        }
        // Each owner's cached or fresh problems go into the result before that owner's file
        // warnings. Those warnings are appended straight to the result and are never cached.
        problems.insert(problems.end(), entry.problems.begin(), entry.problems.end());
        owned.insert(key, std::move(entry));
        // Files come and go outside the project: they are looked at every time.
        for (int a = 0; a < int(item.Actions.size()); ++a) {
            const int actionId = item.Actions[size_t(a)].ParamsI.value(QStringLiteral("ActionID"));
            if (const ActionInfo* info = findAction(actionId); info && actionId != kActionScript)
                findMissingStepFiles(owner, a, *info, out);
        }
        findMissingItemFiles(owner, out);
    }
    // The cache is replaced, not merged, so entries for positions that no longer exist are
    // dropped.
    m_owners = std::move(owned);
    m_namesKey = names.key();
    m_tablesKey = tables.key();
    // Scripts the project no longer holds would only grow the cache.
    for (auto it = m_scripts.begin(); it != m_scripts.end();)
        it = scriptsSeen.contains(it.key()) ? std::next(it) : m_scripts.erase(it);

    // Background and splash files, duplicate names and windows never shown depend on the whole
    // project. They are found anew on each call and come after every item's problems.
    findMissingProjectFiles(project, out);
    findDuplicateNames(project, working, out);
    findWindowsNeverShown(project, owners, out);
    return problems;
}

ProblemCounts countProblems(const std::vector<ProjectProblem>& problems)
{
    ProblemCounts counts;
    for (const ProjectProblem& problem : problems)
        (problem.severity == ProblemSeverity::Error ? counts.errors : counts.warnings) += 1;
    return counts;
}

QString problemCountsText(const ProblemCounts& counts)
{
    // Example: 1 error and 3 warnings give "1 error, 3 warnings", and 0 errors with 2 warnings
    // give "0 errors, 2 warnings".
    if (counts.errors == 0 && counts.warnings == 0)
        return QStringLiteral("No problems");
    const auto plural = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
    };
    return plural(counts.errors, "error", "errors") + QStringLiteral(", ") +
           plural(counts.warnings, "warning", "warnings");
}

} // namespace kivo

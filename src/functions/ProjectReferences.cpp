/*
 * Lists every place in a project that names a window or an item, and rewrites those names when one
 * is renamed. ReferenceScanner walks each window's items and then its main menu, and afterwards
 * the program, tray and timer items. It appends a ProjectReference for each name it finds in step
 * texts, [[...]] references, value slots, database keys, conditions, attachments, container
 * parents, navigator captions and scripts. Each record carries the offsets of the spelled name in
 * the text that holds it. NameIndex resolves names exactly as steps do, and without regard to case
 * as scripts do. A rename saves the designer's working copy into the project, lists the
 * references, groups them by the text that stores them, and replaces the spans from last to first.
 * It then reloads the working copy.
 */
#include "functions/ProjectReferences.h"

#include "engine/Conditions.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/EventSteps.h"
#include "functions/ValueSlot.h"
#include "model/GlobalValuesU.h"
#include "script/ScriptLexer.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <tuple>

namespace kivo {

namespace {

// Keys under which steps and items keep their values. ActionID, EventID and ConditionID are read
// from the integer map ParamsI, and the other step keys from the text map ParamsS. Caption,
// ParentName and MainMenu also serve as the reference key for item fields and menu entries, which
// are not steps.
const QString kActionIdKey = QStringLiteral("ActionID");
const QString kEventIdKey = QStringLiteral("EventID");
const QString kSourceCodeKey = QStringLiteral("SourceCode");
const QString kCaptionKey = QStringLiteral("Caption");
const QString kParentNameKey = QStringLiteral("ParentName");
const QString kMainMenuKey = QStringLiteral("MainMenu");
const QString kConditionIdKey = QStringLiteral("ConditionID");
const QString kConditionItemKey = QStringLiteral("ConditionParam3");
const QString kConditionCompareKey = QStringLiteral("ConditionComponentToCompare");
const QString kConditionKeyValueKey = QStringLiteral("ConditionDBKeyValue");
const QString kAttachmentsKey = QStringLiteral("Param15b");
// The delimiters of an in-text reference. The separator splits both the "field=value" list of
// database steps and the coded list of attachments.
const QString kOpen = QStringLiteral("[[");
const QString kClose = QStringLiteral("]]");
const QString kSeparator = QStringLiteral("||||");
// "Delete Table Record" names the DB grid whose selected record goes in this key; "Update Table
// Record" names it in its value slot 1.
const QString kDeleteGridKey = QStringLiteral("Param1b");
const QString kUpdateGridKey = QStringLiteral("Param1");

// The windows and items by name, exactly as steps look them up, and without regard to case as
// scripts do.
class NameIndex
{
public:
    // Windows and items are inserted from last to first because QHash::insert replaces the value.
    // For a name used twice, the lowest index wins. Example: items "A" at 2 and 5 insert 5 first,
    // then 2 overwrites it, so item(w, "A") gives 2. m_firstWindowOfItem likewise ends with the
    // first window in project order.
    explicit NameIndex(const TProject& project) : m_project(project)
    {
        const int windows = int(project.ArrWindows.size());
        // One hash per window, sized in step with ArrWindows so a window index can pick its item
        // table directly.
        m_items.resize(size_t(windows));
        m_foldedItems.resize(size_t(windows));
        for (int w = windows - 1; w >= 0; --w) {
            const TWindow& window = project.ArrWindows[size_t(w)];
            m_windows.insert(window.Name, w);
            m_foldedWindows.insert(window.Name.toLower(), w);
            for (int i = int(window.ArrItems.size()) - 1; i >= 0; --i) {
                const QString& name = window.ArrItems[size_t(i)].Name;
                m_items[size_t(w)].insert(name, i);
                m_foldedItems[size_t(w)].insert(name.toLower(), i);
                // The first window (in project order) that has an item of the name.
                m_firstWindowOfItem.insert(name, w);
            }
        }
    }

    // Exact-case lookup, as a running step finds a window; -1 when no window has the name.
    int window(const QString& name) const { return m_windows.value(name, -1); }
    // Both the stored and the looked-up names are lowered, so "mainwindow" finds "MainWindow".
    int windowFolded(const QString& name) const
    {
        return m_foldedWindows.value(name.toLower(), -1);
    }
    // A negative window, such as an unresolved one, yields -1 instead of indexing. A non-negative
    // window must be below the window count.
    int item(int window, const QString& name) const
    {
        return window < 0 ? -1 : m_items[size_t(window)].value(name, -1);
    }
    int itemFolded(int window, const QString& name) const
    {
        return window < 0 ? -1 : m_foldedItems[size_t(window)].value(name.toLower(), -1);
    }
    // Empty for a negative window, which is how a bare item that no window has gets an empty
    // window name for a program item.
    QString windowName(int window) const
    {
        return window < 0 ? QString() : m_project.ArrWindows[size_t(window)].Name;
    }
    // No guard: both indices must be ones this index itself returned.
    QString itemName(int window, int item) const
    {
        return m_project.ArrWindows[size_t(window)].ArrItems[size_t(item)].Name;
    }

    // The window a running step looks in for an item named without its window: its own window
    // when that has one, else the first window that has one; the own window when none has.
    int windowOfBareItem(int ownWindow, const QString& name) const
    {
        // Example: a step on window 1 names "Edit1", window 1 has none, and windows 0 and 3 do, so
        // the result is 0. When no window has it, ownWindow comes back unchanged, which is -1 for
        // the program's own items.
        if (item(ownWindow, name) >= 0)
            return ownWindow;
        return m_firstWindowOfItem.value(name, ownWindow);
    }

private:
    // A reference only: the project must outlive the index. The index does not see windows or
    // items added after it was built.
    const TProject& m_project;
    QHash<QString, int> m_windows;
    QHash<QString, int> m_foldedWindows;
    // Item name to item index, one table per window. The folded tables use lower-cased keys.
    std::vector<QHash<QString, int>> m_items;
    std::vector<QHash<QString, int>> m_foldedItems;
    // Item name, exact case, to the lowest window index holding an item of that name.
    QHash<QString, int> m_firstWindowOfItem;
};

// The stretch of text that is left after trimming blanks: where it starts and how long it is.
std::pair<int, int> trimmedSpan(const QString& text, int from = 0, int to = -1)
{
    // to below zero means the end of the text. Example: "  A.B " from 0 gives start 2 and length
    // 3. An all-blank stretch gives length 0 with start at its end.
    int start = from;
    int end = to < 0 ? int(text.size()) : to;
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    return {start, end - start};
}

// Walks a project and appends what it finds to the caller's vector. The vector is not cleared
// first, and the offsets recorded always count from the start of the stored text.
class ReferenceScanner
{
public:
    // The name index is built once here, so the project must not change during a scan.
    ReferenceScanner(const TProject& project, std::vector<ProjectReference>& out)
        : m_project(project), m_names(project), m_out(out)
    {}

    // Order of output: for each window in project order, its items in order and then its menu.
    // After all windows come the program, tray and timer items.
    void scanProject()
    {
        for (int w = 0; w < int(m_project.ArrWindows.size()); ++w) {
            const TWindow& window = m_project.ArrWindows[size_t(w)];
            for (int i = 0; i < int(window.ArrItems.size()); ++i) {
                ProjectReference holder;
                holder.windowIndex = w;
                holder.itemIndex = i;
                scanItem(holder, window.ArrItems[size_t(i)]);
            }
            scanMenu(w, window);
        }
        // The program's own items have no window; only programItemType marks which one holds the
        // reference, and holderItem uses it to find the item again.
        for (const auto& [type, item] : {std::pair{kItemProgram, &m_project.ProgramItem},
                                         std::pair{kItemTray, &m_project.TrayItem},
                                         std::pair{kItemTimer, &m_project.TimerItem}}) {
            ProjectReference holder;
            holder.programItemType = type;
            scanItem(holder, *item);
        }
    }

private:
    // --- adding references -----------------------------------------------------------------

    // "Window.Item" spelled in text between from and to (blanks around it allowed); with
    // literalsToo false only when the window exists, since a literal such as "3.5" or
    // "john.smith" reads the same.
    bool addReferenceText(ProjectReference reference, const QString& text, bool literalsToo,
                          int from = 0, int to = -1)
    {
        // Example: "  Win.Edit1 " gives start 2 and length 9, with the dot at 3. That yields
        // windowStart 2, windowLength 3, itemStart 6 and itemLength 5.
        const auto [start, length] = trimmedSpan(text, from, to);
        if (length <= 0)
            return false;
        const QStringView spelled = QStringView(text).mid(start, length);
        // The bare program-form word, spelled on its own, names no item.
        if (spelled == QLatin1String(kProgramFormReference))
            return false;
        // The first dot splits the text, so "A.B.C" reads as window "A" and item "B.C". A text
        // with no dot, one starting with a dot, or one ending in a dot is rejected.
        const qsizetype dot = spelled.indexOf(QLatin1Char('.'));
        if (dot <= 0 || dot == spelled.size() - 1)
            return false;
        const QString windowName = spelled.left(dot).toString();
        const int window = m_names.window(windowName);
        // With literalsToo, a reference to a window that does not exist is still recorded under
        // the spelled window name. Such references can be listed even though they resolve to
        // nothing.
        if (window < 0 && !literalsToo)
            return false;
        reference.windowName = windowName;
        reference.itemName = spelled.mid(dot + 1).toString();
        reference.windowStart = start;
        reference.windowLength = int(dot);
        reference.itemStart = start + int(dot) + 1;
        reference.itemLength = int(spelled.size() - dot - 1);
        // Offsets are into the whole text, not into the from..to stretch, because trimmedSpan
        // returns positions in text.
        m_out.push_back(std::move(reference));
        return true;
    }

    // An item named without its window.
    void addBareItem(ProjectReference reference, const QString& text)
    {
        // The window is resolved the way the running step resolves it. No window span is set,
        // since the text spells only the item, so a window rename leaves this text alone.
        const auto [start, length] = trimmedSpan(text);
        if (length <= 0)
            return;
        reference.itemName = text.mid(start, length);
        const int ownWindow = reference.windowIndex;
        reference.windowName =
            m_names.windowName(m_names.windowOfBareItem(ownWindow, reference.itemName));
        reference.itemStart = start;
        reference.itemLength = length;
        m_out.push_back(std::move(reference));
    }

    // Sets only the window name and span. The reference then matches referencesTo for the window
    // alone and never for an item of it.
    void addWindow(ProjectReference reference, const QString& text)
    {
        const auto [start, length] = trimmedSpan(text);
        if (length <= 0)
            return;
        reference.windowName = text.mid(start, length);
        reference.windowStart = start;
        reference.windowLength = length;
        m_out.push_back(std::move(reference));
    }

    // Every "[[Window.Item]]" of a text, found as the running program finds them.
    void addBracketReferences(const ProjectReference& base, const QString& text)
    {
        // Example "x[[ [[W.I]]": open is 1 and close is 9. lastIndexOf then finds the innermost
        // "[[" at 4, so "W.I" at 6..9 is read, as nested brackets resolve from the inside.
        qsizetype position = 0;
        while (position < text.size()) {
            const qsizetype open = text.indexOf(kOpen, position);
            if (open < 0)
                return;
            const qsizetype close = text.indexOf(kClose, open + kOpen.size());
            if (close < 0)
                return;
            const qsizetype inner = text.lastIndexOf(kOpen, close - kOpen.size());
            const int from = int(inner + kOpen.size());
            // An empty pair "[[]]" and a pair whose text starts with "=" are not read as
            // references.
            if (from < close && text.at(from) != QLatin1Char('=')) {
                ProjectReference reference = base;
                reference.kind = ReferenceKind::TextReference;
                addReferenceText(reference, text, true, from, int(close));
            }
            // Scanning resumes after the closing brackets. A "[[" with no "]]" after it ends the
            // scan.
            position = close + kClose.size();
        }
    }

    // --- holders -----------------------------------------------------------------------------

    void scanItem(const ProjectReference& holder, const TItem& item)
    {
        // Only window items have a parent and a navigator caption to check. The program, tray and
        // timer items contribute only their steps.
        if (holder.windowIndex >= 0)
            scanItemFields(holder, item);
        for (int s = 0; s < int(item.Actions.size()); ++s) {
            ProjectReference base = holder;
            base.stepIndex = s;
            // A step without an EventID gets -1, which describeReference then uses to look up its
            // event.
            base.eventId = item.Actions[size_t(s)].ParamsI.value(kEventIdKey, -1);
            scanStep(base, item.Actions[size_t(s)]);
        }
    }

    void scanItemFields(const ProjectReference& holder, const TItem& item)
    {
        const int w = holder.windowIndex;
        // An item inside a panel or group box names it; other parent names ("ProgramForm",
        // tab pages) are no items.
        const auto [start, length] = trimmedSpan(item.ParentName);
        if (length > 0) {
            const int parent = m_names.item(w, item.ParentName.mid(start, length));
            if (parent >= 0) {
                const int parentKind =
                    m_project.ArrWindows[size_t(w)].ArrItems[size_t(parent)].ItemType;
                if (parentKind == kItemPanel || parentKind == kItemGroupBox) {
                    ProjectReference reference = holder;
                    reference.kind = ReferenceKind::ItemParent;
                    reference.key = kParentNameKey;
                    reference.windowName = m_names.windowName(w);
                    reference.itemName = item.ParentName.mid(start, length);
                    reference.itemStart = start;
                    reference.itemLength = length;
                    m_out.push_back(std::move(reference));
                }
            }
        }
        // With no dot, the caption is taken as a grid on the navigator's own window. With a dot,
        // it is read as "Window.Item" even when that window does not exist.
        if (item.ItemType == kItemDBNavigator) {
            ProjectReference reference = holder;
            reference.kind = ReferenceKind::NavigatorGrid;
            reference.key = kCaptionKey;
            // A grid named without its window lies on the navigator's own window.
            if (!item.Caption.contains(QLatin1Char('.')))
                addBareItemOnWindow(reference, item.Caption, w);
            else
                addReferenceText(reference, item.Caption, true);
        }
    }

    // Unlike addBareItem, the window is given rather than searched for, and no window span is set.
    void addBareItemOnWindow(ProjectReference reference, const QString& text, int window)
    {
        const auto [start, length] = trimmedSpan(text);
        if (length <= 0)
            return;
        reference.itemName = text.mid(start, length);
        reference.windowName = m_names.windowName(window);
        reference.itemStart = start;
        reference.itemLength = length;
        m_out.push_back(std::move(reference));
    }

    void scanMenu(int w, const TWindow& window)
    {
        // position counts entries depth-first across the whole menu tree, starting at 0. Example:
        // File (0) holding Open (1) and Save (2), then Edit (3). menuEntryAt walks the tree in the
        // same order to find the entry again.
        int position = 0;
        scanMenuEntries(w, window.MainMenuLink, position);
    }

    void scanMenuEntries(int w, const TMenuEntry& parent, int& position)
    {
        for (const TMenuEntry& entry : parent.SubEntries) {
            ProjectReference reference;
            reference.kind = ReferenceKind::MenuEntry;
            reference.windowIndex = w;
            reference.key = kMainMenuKey;
            reference.menuEntry = position++;
            // Each entry's name is recorded as an item of its own window, so renaming that item
            // renames the entry too. The recursion then numbers the entry's sub-entries.
            addBareItemOnWindow(reference, entry.Name, w);
            scanMenuEntries(w, entry, position);
        }
    }

    // --- steps -------------------------------------------------------------------------------

    void scanStep(const ProjectReference& base, const TKivoAction& step)
    {
        // A step without an ActionID gets -1; findAction may then return null.
        const int actionId = step.ParamsI.value(kActionIdKey, -1);
        const auto& texts = step.ParamsS.entries();
        // Every text of the step except its script source is searched for [[...]] references,
        // script steps included.
        for (const auto& [key, value] : texts) {
            if (key == kSourceCodeKey)
                continue;
            ProjectReference reference = base;
            reference.key = key;
            addBracketReferences(reference, value);
        }
        // A script step's source is read only by tokens. None of the target, slot, database or
        // condition checks below apply to it.
        if (actionId == kActionScript) {
            scanScript(base, step.ParamsS.value(kSourceCodeKey));
            return;
        }
        // With no catalogue entry, scanTarget returns at once and slots and database keys are
        // skipped. The id-based checks in scanGeneralTargets and the condition still run.
        const ActionInfo* info = findAction(actionId);
        scanTarget(base, step, actionId, info);
        scanGeneralTargets(base, step, actionId);
        if (info) {
            scanSlots(base, step, *info);
            scanDatabase(base, step, *info);
        }
        if (actionId == kActionEmailData)
            scanAttachments(base, step);
        scanCondition(base, step);
    }

    QString text(const TKivoAction& step, const QString& key) const
    {
        return step.ParamsS.value(key);
    }

    // A copy of base tagged with what the reference is and the key of the text that holds it.
    // rewrite later uses that key to find the same text.
    ProjectReference at(const ProjectReference& base, ReferenceKind kind, const QString& key)
    {
        ProjectReference reference = base;
        reference.kind = kind;
        reference.key = key;
        return reference;
    }

    // The item an item step works on: its name in Param5, its window named in Param9 or given
    // by position in Param10 ("Load Data From A Database To This Text Grid" keeps another value
    // in Param9).
    void scanTarget(const ProjectReference& base, const TKivoAction& step, int actionId,
                    const ActionInfo* info)
    {
        // Only item actions whose target keys are written by the step are checked here.
        if (!info || !info->isItemAction() || !writesTargetKeys(actionId))
            return;
        const QString itemKey = QString::fromLatin1(kTargetItemKey);
        const QString windowKey = QString::fromLatin1(kTargetWindowKey);
        const bool param9NamesWindow = actionId != kActionGridLoadFromDatabase;
        const QString namedWindow = text(step, windowKey).trimmed();
        // Example: Param9 "Win2" names no window, and Param10 is 1 within range, so window 1's
        // name is used. With neither, the spelled Param9 is kept, or an empty name for the grid
        // loader.
        int window = param9NamesWindow ? m_names.window(namedWindow) : -1;
        if (window < 0) {
            const int position = step.ParamsI.value(QString::fromLatin1(kTargetWindowIndexKey), -1);
            if (position >= 0 && position < int(m_project.ArrWindows.size()))
                window = position;
        }
        const QString windowName = window >= 0 ? m_names.windowName(window)
                                               : (param9NamesWindow ? namedWindow : QString());
        const QString item = text(step, itemKey);
        const auto [start, length] = trimmedSpan(item);
        // The item reference carries its resolved window name but no window span, because Param5
        // spells only the item.
        if (length > 0) {
            ProjectReference reference = at(base, ReferenceKind::StepTargetItem, itemKey);
            reference.windowName = windowName;
            reference.itemName = item.mid(start, length);
            reference.itemStart = start;
            reference.itemLength = length;
            m_out.push_back(reference);
        }
        // A blank Param9 adds nothing, because addWindow skips empty text.
        if (param9NamesWindow)
            addWindow(at(base, ReferenceKind::StepTargetWindow, windowKey), text(step, windowKey));
        // The caption ends in the reference the step was made for.
        const QString caption = text(step, kCaptionKey);
        // The text after the catalogue caption's length is read as "Window.Item". A caption that
        // no longer begins with the catalogue caption is skipped.
        if (info->captionTakesReference() && caption.startsWith(info->caption))
            addReferenceText(at(base, ReferenceKind::StepCaption, kCaptionKey), caption, true,
                             int(info->caption.size()));
    }

    void scanGeneralTargets(const ProjectReference& base, const TKivoAction& step, int actionId)
    {
        // Param1 holds the item for hide/show component and the window for hide/show window.
        // Param1c holds the window for resize and move window.
        const QString first = QStringLiteral("Param1");
        const QString windowKeyOfSize = QStringLiteral("Param1c");
        switch (actionId) {
        case kActionHideComponent:
        case kActionShowComponent:
            // Hide, show and move component steps name their item without a window, and it is
            // resolved as the running step resolves it.
            addBareItem(at(base, ReferenceKind::ComponentStepItem, first), text(step, first));
            return;
        case kActionMoveComponent: {
            const QString key = QString::fromLatin1(kTargetItemKey);
            addBareItem(at(base, ReferenceKind::ComponentStepItem, key), text(step, key));
            return;
        }
        case kActionHideWindow:
        case kActionShowWindow:
            addWindow(at(base, ReferenceKind::WindowStep, first), text(step, first));
            return;
        case kActionResizeWindow:
        case kActionMoveWindow:
            // Empty means the main window, whatever its name.
            addWindow(at(base, ReferenceKind::WindowStep, windowKeyOfSize),
                      text(step, windowKeyOfSize));
            return;
        default:
            return;
        }
    }

    // For each value slot in the catalogue: a component source means the slot's value text is
    // "Window.Item". A file-to-registry source whose location-from-item flag is 1 means its
    // location text is. A key that slotKeyIsShadowed reports for the action is skipped.
    void scanSlots(const ProjectReference& base, const TKivoAction& step, const ActionInfo& info)
    {
        for (const TValueSlotInfo& slot : info.valueSlots) {
            const int number = slot.slot;
            const int source = step.ParamsI.value(slotKey(number, kSlotSource));
            if (source == kSourceComponent && !slotKeyIsShadowed(info, number, kSlotValue)) {
                const QString key = slotKey(number, kSlotValue);
                addReferenceText(at(base, ReferenceKind::SlotComponent, key), text(step, key),
                                 true);
            }
            // Any source from kSourceFile up to kSourceRegistry, both included, counts as a
            // location source.
            const bool locationSource = source >= kSourceFile && source <= kSourceRegistry;
            if (locationSource && step.ParamsI.value(slotKey(number, kSlotLocationFromItem)) == 1 &&
                !slotKeyIsShadowed(info, number, kSlotLocation) &&
                !slotKeyIsShadowed(info, number, kSlotLocationFromItem)) {
                const QString key = slotKey(number, kSlotLocation);
                addReferenceText(at(base, ReferenceKind::SlotLocationItem, key), text(step, key),
                                 true);
            }
        }
    }

    void scanDatabase(const ProjectReference& base, const TKivoAction& step, const ActionInfo& info)
    {
        // Nothing is read for an action whose catalogue entry sets no database keys.
        const TDbKeys& keys = info.db;
        if (!keys.isSet())
            return;
        if (!keys.fields.isEmpty() && !keys.fieldsAreColumns)
            scanFieldPairs(at(base, ReferenceKind::DatabaseField, keys.fields),
                           text(step, keys.fields));
        // The where value and the grid keys may hold plain values. They are recorded only when the
        // spelled window exists (literalsToo false).
        if (!keys.whereValue.isEmpty())
            addReferenceText(at(base, ReferenceKind::DatabaseWhereValue, keys.whereValue),
                             text(step, keys.whereValue), false);
        // A statement's records go into the DB grid its table key names.
        if (keys.layout == kDbLayoutD && !keys.table.isEmpty())
            addReferenceText(at(base, ReferenceKind::DatabaseGrid, keys.table),
                             text(step, keys.table), false);
        if (info.id == kActionDeleteRecord)
            addReferenceText(at(base, ReferenceKind::DatabaseGrid, kDeleteGridKey),
                             text(step, kDeleteGridKey), false);
        // Update Record's Param1 is read as a grid only when slot 1's source is not a component.
        if (info.id == kActionUpdateRecord &&
            step.ParamsI.value(slotKey(1, kSlotSource)) != kSourceComponent)
            addReferenceText(at(base, ReferenceKind::DatabaseGrid, kUpdateGridKey),
                             text(step, kUpdateGridKey), false);
    }

    // "field=value||||" pairs whose value is "Window.Item".
    void scanFieldPairs(const ProjectReference& reference, const QString& list)
    {
        // Example "Name=Win.Edit1||||Age=30": the first pair reads 5..14, "Win.Edit1". The second
        // reads 22..24, "30", which has no dot and is skipped. Only windows that exist count.
        qsizetype position = 0;
        while (position < list.size()) {
            qsizetype end = list.indexOf(kSeparator, position);
            if (end < 0)
                end = list.size();
            // The "=" is searched from the pair's start. One found beyond the separator belongs to
            // a later pair, so the current pair is skipped.
            const qsizetype equals = list.indexOf(QLatin1Char('='), position);
            if (equals >= 0 && equals < end)
                addReferenceText(reference, list, false, int(equals + 1), int(end));
            // Stepping past the last separator moves position beyond the size, which ends the
            // loop.
            position = end + kSeparator.size();
        }
    }

    void scanAttachments(const ProjectReference& base, const TKivoAction& step)
    {
        // The list is split on the separator, and a piece's position becomes the reference's
        // attachment index. editAttachments splits the same way to find the piece again. Pieces
        // without the attachment marker are left alone.
        const QStringList pieces = text(step, kAttachmentsKey).split(kSeparator);
        for (int a = 0; a < int(pieces.size()); ++a) {
            if (!pieces[a].startsWith(kAttachmentMarker))
                continue;
            const TValueSlot slot = decodeAttachment(pieces[a]);
            ProjectReference reference =
                at(base, ReferenceKind::AttachmentComponent, kAttachmentsKey);
            reference.attachment = a;
            // One attachment can yield both a value reference and a location reference, under the
            // same attachment index. The location one is told apart by its switched kind.
            if (slot.source == kSourceComponent)
                addReferenceText(reference, slot.value, true);
            if (slot.source >= kSourceFile && slot.source <= kSourceRegistry &&
                slot.locationFromItem) {
                reference.kind = ReferenceKind::SlotLocationItem;
                addReferenceText(reference, slot.location, true);
            }
        }
    }

    void scanCondition(const ProjectReference& base, const TKivoAction& step)
    {
        // A step with no ConditionID gets kNoCondition. Every condition id from kCheckBoxChecked
        // through kRadioGroupUncheckedOptionIncludes names a bare item in ConditionParam3.
        const int condition = step.ParamsI.value(kConditionIdKey, kNoCondition);
        if (condition >= kCheckBoxChecked && condition <= kRadioGroupUncheckedOptionIncludes) {
            addBareItem(at(base, ReferenceKind::ConditionItem, kConditionItemKey),
                        text(step, kConditionItemKey));
        } else if (condition == kDatabaseValueEquals) {
            // The compared component may spell an unknown window and is still recorded. The key
            // value is recorded only when its window exists.
            addReferenceText(at(base, ReferenceKind::ConditionComponent, kConditionCompareKey),
                             text(step, kConditionCompareKey), true);
            addReferenceText(at(base, ReferenceKind::ConditionComponent, kConditionKeyValueKey),
                             text(step, kConditionKeyValueKey), false);
        }
    }

    // --- scripts -----------------------------------------------------------------------------

    void scanScript(const ProjectReference& base, const QString& source)
    {
        std::vector<script::Token> tokens;
        try {
            tokens = script::tokenize(source);
        } catch (const script::ScriptError&) {
            return; // a script that does not even split into words names nothing we could rename
        }
        QList<int> lineStarts{0};
        for (int c = 0; c < int(source.size()); ++c) {
            if (source.at(c) == QLatin1Char('\n'))
                lineStarts.append(c + 1);
        }
        const QSet<QString> declared = declaredNames(tokens);
        const auto isDot = [&](size_t at) {
            return at < tokens.size() && tokens[at].kind == script::Tok::Symbol &&
                   tokens[at].key == QLatin1String(".");
        };
        const auto isName = [&](size_t at) {
            return at < tokens.size() && tokens[at].kind == script::Tok::Ident;
        };
        const auto offsetOf = [&](const script::Token& token) {
            // A line number outside the table is pinned to the first or last line rather than
            // indexing past it.
            const int line = std::clamp(token.line, 1, int(lineStarts.size()));
            return lineStarts[line - 1] + token.column - 1;
        };
        for (size_t t = 0; t + 2 < tokens.size(); ++t) {
            // Looks for name, dot, name. A name that itself follows a dot is a member, so in
            // "x.Win.Edit" "Win" is not read as a window.
            if (!isName(t) || (t > 0 && isDot(t - 1)) || !isDot(t + 1) || !isName(t + 2))
                continue;
            const script::Token& first = tokens[t];
            // A name the script declares itself hides any window of that name.
            if (declared.contains(first.key))
                continue;
            const int window = m_names.windowFolded(first.text);
            if (window < 0)
                continue;
            ProjectReference reference = at(base, ReferenceKind::ScriptIdentifier, kSourceCodeKey);
            reference.scriptLine = first.line;
            reference.scriptColumn = first.column;
            // The window name is stored in the project's spelling. The span covers the script's
            // spelling, so a rename replaces the whole word whatever its case.
            reference.windowName = m_names.windowName(window);
            reference.windowStart = offsetOf(first);
            reference.windowLength = int(first.text.size());
            // "Window.Item.Property" names an item; "Window.Show" and the like the window.
            if (isDot(t + 3)) {
                const script::Token& second = tokens[t + 2];
                const int item = m_names.itemFolded(window, second.text);
                // When the item is found, its project spelling is stored, so referencesTo's exact
                // comparison matches it. Otherwise the script's spelling is kept as it stands.
                reference.itemName = item >= 0 ? m_names.itemName(window, item) : second.text;
                reference.itemStart = offsetOf(second);
                reference.itemLength = int(second.text.size());
            }
            m_out.push_back(std::move(reference));
            // Skips past the second name so that in "Win.Edit1.Text" "Edit1" is not tried as a
            // window. The loop's own step then moves on to the following token.
            t += 2;
        }
    }

    // Names the script declares itself (variables, constants, types, parameters, routines):
    // those hide a window of the same name.
    static QSet<QString> declaredNames(const std::vector<script::Token>& tokens)
    {
        QSet<QString> names;
        const auto symbolAt = [&](size_t at, const char* symbol) {
            return at < tokens.size() && tokens[at].kind == script::Tok::Symbol &&
                   tokens[at].is(symbol);
        };
        // True from "const" or "type" until "var", "begin" or a routine heading. Inside it, "Max =
        // 10" declares Max, while elsewhere "x = y" is a comparison.
        bool constOrTypeSection = false;
        for (size_t t = 0; t < tokens.size(); ++t) {
            const script::Token& token = tokens[t];
            if (token.kind != script::Tok::Ident)
                continue;
            if (token.is("const") || token.is("type")) {
                constOrTypeSection = true;
                continue;
            }
            if (token.is("var") || token.is("begin")) {
                constOrTypeSection = false;
                continue;
            }
            // The name after procedure, function or program is declared. This also ends any const
            // or type section.
            if (token.is("procedure") || token.is("function") || token.is("program")) {
                constOrTypeSection = false;
                if (t + 1 < tokens.size() && tokens[t + 1].kind == script::Tok::Ident)
                    names.insert(tokens[t + 1].key);
                continue;
            }
            if (t > 0 && symbolAt(t - 1, "."))
                continue;
            if (constOrTypeSection && symbolAt(t + 1, "=")) {
                names.insert(token.key);
                continue;
            }
            // "a, b, c: Integer"
            size_t next = t + 1;
            while (symbolAt(next, ",") && next + 1 < tokens.size() &&
                   tokens[next + 1].kind == script::Tok::Ident)
                next += 2;
            if (symbolAt(next, ":")) {
                for (size_t n = t; n < next; n += 2)
                    names.insert(tokens[n].key);
            }
        }
        return names;
    }

    const TProject& m_project;
    NameIndex m_names;
    std::vector<ProjectReference>& m_out;
};

// --- renaming --------------------------------------------------------------------------------

struct Edit
{
    // Offsets into the text being edited and the name that replaces that stretch.
    int start = 0;
    int length = 0;
    QString replacement;
};

// Where a reference is stored, for grouping the edits of one text.
using Place = std::tuple<int, int, int, int, QString, int>;

// The window, item, program item type, step, key and menu entry of a reference. References with
// equal tuples live in the same stored text. The attachment index is not included, so all
// attachments of one key fall into one group.
Place placeOf(const ProjectReference& reference)
{
    return {reference.windowIndex, reference.itemIndex, reference.programItemType,
            reference.stepIndex,   reference.key,       reference.menuEntry};
}

QString applyEdits(QString text, std::vector<Edit> edits)
{
    // Edits are applied from the last offset to the first, so a replacement of a different length
    // does not move the spans still to be done. Example: renaming A to Win in "A.B and A.C" edits
    // offset 8 before offset 0.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.start > b.start; });
    // Starts past the end so the first edit always applies. Example: two edits (4, 3): the first
    // is applied and sets lastStart to 4, and the second ends at 7, past 4, so it is skipped.
    int lastStart = int(text.size()) + 1;
    for (const Edit& edit : edits) {
        // The same spot listed twice (an attachment's bracket inside its plain text) is done once.
        if (edit.start + edit.length > lastStart)
            continue;
        text.replace(edit.start, edit.length, edit.replacement);
        lastStart = edit.start;
    }
    return text;
}

// A negative window index means one of the program's own items. A window without an item index has
// no item, as a menu entry's reference does.
TItem* holderItem(TProject& project, const ProjectReference& reference)
{
    if (reference.windowIndex < 0)
        return project.programItemOfType(reference.programItemType);
    if (reference.itemIndex < 0)
        return nullptr;
    return &project.ArrWindows[size_t(reference.windowIndex)].ArrItems[size_t(reference.itemIndex)];
}

// Counts position down in the same depth-first order scanMenuEntries counted up. Because position
// is passed by reference, the count continues through sub-entries. Example: 2 with File{Open,
// Save} returns Save.
TMenuEntry* menuEntryAt(TMenuEntry& parent, int& position)
{
    for (TMenuEntry& entry : parent.SubEntries) {
        if (position-- == 0)
            return &entry;
        if (TMenuEntry* found = menuEntryAt(entry, position))
            return found;
    }
    return nullptr;
}

// Attachments keep their item inside a coded text: each is decoded, changed and coded again.
QString editAttachments(const QString& list, const std::vector<const ProjectReference*>& refs,
                        bool itemPart, const QString& newName)
{
    // Offsets of attachment references lie inside the decoded value or location, not in the coded
    // list. Each piece is decoded, its value and location are edited separately, and it is coded
    // again.
    QStringList pieces = list.split(kSeparator);
    std::map<int, std::vector<const ProjectReference*>> byAttachment;
    for (const ProjectReference* reference : refs)
        byAttachment[reference->attachment].push_back(reference);
    for (const auto& [position, references] : byAttachment) {
        // An attachment index outside the current pieces is skipped.
        if (position < 0 || position >= pieces.size())
            continue;
        TValueSlot slot = decodeAttachment(pieces[position]);
        std::vector<Edit> valueEdits;
        std::vector<Edit> locationEdits;
        for (const ProjectReference* reference : references) {
            const Edit edit = itemPart
                                  ? Edit{reference->itemStart, reference->itemLength, newName}
                                  : Edit{reference->windowStart, reference->windowLength, newName};
            (reference->kind == ReferenceKind::AttachmentComponent ? valueEdits : locationEdits)
                .push_back(edit);
        }
        slot.value = applyEdits(slot.value, valueEdits);
        slot.location = applyEdits(slot.location, locationEdits);
        pieces[position] = encodeAttachment(slot);
    }
    return pieces.join(kSeparator);
}

// Rewrites the spelled names of the references: the item's name (itemPart) or the window's.
void rewrite(TProject& project, const std::vector<ProjectReference>& references, bool itemPart,
             const QString& newName)
{
    // One group per stored text. The group's first reference decides where that text lives: a menu
    // entry, an item field, or a step's text under its key.
    std::map<Place, std::vector<const ProjectReference*>> byPlace;
    for (const ProjectReference& reference : references)
        byPlace[placeOf(reference)].push_back(&reference);
    for (const auto& [place, group] : byPlace) {
        const ProjectReference& first = *group.front();
        std::vector<Edit> edits;
        std::vector<const ProjectReference*> attachments;
        for (const ProjectReference* reference : group) {
            if (reference->attachment >= 0) {
                attachments.push_back(reference);
                continue;
            }
            edits.push_back(itemPart
                                ? Edit{reference->itemStart, reference->itemLength, newName}
                                : Edit{reference->windowStart, reference->windowLength, newName});
        }
        if (first.kind == ReferenceKind::MenuEntry) {
            int position = first.menuEntry;
            TMenuEntry* entry =
                menuEntryAt(project.ArrWindows[size_t(first.windowIndex)].MainMenuLink, position);
            if (entry)
                entry->Name = applyEdits(entry->Name, edits);
            continue;
        }
        TItem* item = holderItem(project, first);
        if (!item)
            continue;
        if (first.stepIndex < 0) {
            // The only item-field references are the parent name and the navigator caption, so any
            // other key without a step is the caption.
            QString& field = first.key == kParentNameKey ? item->ParentName : item->Caption;
            field = applyEdits(field, edits);
            continue;
        }
        TKivoAction& step = item->Actions[size_t(first.stepIndex)];
        // Plain offsets are applied to the stored text first. Attachment references are then
        // applied inside their decoded pieces.
        QString value = applyEdits(step.ParamsS.value(first.key), edits);
        if (!attachments.empty())
            value = editAttachments(value, attachments, itemPart, newName);
        // The text is written back even when no edit changed it.
        step.ParamsS.insert(first.key, value);
    }
}

// ASCII letters, digits, '_' and '-' pass. Any other character, accented letters and blanks
// included, does not.
bool isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '-';
}

// An empty string means the name is acceptable, and callers test for that with isEmpty.
QString characterProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A name cannot be empty.");
    if (!std::all_of(name.begin(), name.end(), isNameCharacter))
        return QStringLiteral("Only alpha-numeric characters are allowed.");
    return {};
}

// Whether the item the designer's working copy stands for still exists in the project.
bool workingCopyHasItem(const TProject& project, const TDesignerState& state)
{
    // False when no window or no item is selected, that is when either index is negative.
    const int w = state.CurrentWindow;
    const int i = state.CurrentItemIndex;
    return w >= 0 && w <= project.WindowCount() && i >= 0 &&
           i <= project.ArrWindows[size_t(w)].ItemsCount();
}

TItem& itemOfWorkingCopy(TProject& project, const TDesignerState& state)
{
    return project.ArrWindows[size_t(state.CurrentWindow)].ArrItems[size_t(state.CurrentItemIndex)];
}

// Copies the user's unsaved edits into the project before references are listed, so names in those
// edits are renamed too. This happens only while an item is being edited.
void keepEditedItem(TProject& project, TDesignerState* state)
{
    if (state && state->ItemBeingEdited && workingCopyHasItem(project, *state))
        itemOfWorkingCopy(project, *state).Assign(state->CurrentItem);
}

// Reloads the working copy from the project after a rename, so it shows the new names, whether or
// not the item was being edited.
void refreshWorkingCopy(const TProject& project, TDesignerState* state)
{
    if (state && workingCopyHasItem(project, *state))
        state->CurrentItem.Assign(project.ArrWindows[size_t(state->CurrentWindow)]
                                      .ArrItems[size_t(state->CurrentItemIndex)]);
}

// Returns null for any type other than the three program items.
const TItem* programItem(const TProject& project, int type)
{
    switch (type) {
    case kItemProgram:
        return &project.ProgramItem;
    case kItemTray:
        return &project.TrayItem;
    case kItemTimer:
        return &project.TimerItem;
    default:
        return nullptr;
    }
}

// kItemProgram and any unknown type both read as the program.
QString programItemText(int type)
{
    switch (type) {
    case kItemTray:
        return QStringLiteral("The system tray icon");
    case kItemTimer:
        return QStringLiteral("The timer");
    default:
        return QStringLiteral("The program");
    }
}

} // namespace

// The whole project is scanned again on every call, and nothing is kept between calls.
std::vector<ProjectReference> listProjectReferences(const TProject& project)
{
    std::vector<ProjectReference> references;
    ReferenceScanner(project, references).scanProject();
    return references;
}

// With an empty item name, every reference resolved to the window is returned, item references
// included. Names compare exactly, and bare item references match through the window they resolved
// to.
std::vector<ProjectReference> referencesTo(const TProject& project, const QString& windowName,
                                           const QString& itemName)
{
    std::vector<ProjectReference> found;
    for (ProjectReference& reference : listProjectReferences(project)) {
        if (reference.windowName == windowName &&
            (itemName.isEmpty() || reference.itemName == itemName))
            found.push_back(std::move(reference));
    }
    return found;
}

std::vector<ProjectReference> referencesBlockingDeletion(const TProject& project, int windowIndex,
                                                         int itemIndex)
{
    if (windowIndex < 0 || windowIndex > project.WindowCount())
        return {};
    const TWindow& window = project.ArrWindows[size_t(windowIndex)];
    if (itemIndex > window.ItemsCount())
        return {};
    // An item index of -1 means the window itself is going, and an empty item name then matches
    // every reference to the window.
    const QString itemName = itemIndex >= 0 ? window.ArrItems[size_t(itemIndex)].Name : QString();
    std::vector<ProjectReference> found;
    for (ProjectReference& reference : referencesTo(project, window.Name, itemName)) {
        // Example: when Edit1 of window 0 goes, a step held by Edit1 that names Edit1 goes with
        // it. A step on Button1 naming Edit1 is returned. When the whole window goes, every
        // reference held anywhere in it is dropped.
        const bool heldByWhatGoes = reference.windowIndex == windowIndex &&
                                    (itemIndex < 0 || reference.itemIndex == itemIndex);
        // Items inside a container and a menu entry's mirror go with what they name.
        const bool goesAlong = reference.kind == ReferenceKind::ItemParent ||
                               reference.kind == ReferenceKind::MenuEntry;
        if (!heldByWhatGoes && !goesAlong)
            found.push_back(std::move(reference));
    }
    return found;
}

// Plain words for each kind, used in describeReference; a value outside the enum gives empty text.
QString referenceKindText(ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::TextReference:
        return QStringLiteral("a [[...]] reference in a text");
    case ReferenceKind::SlotComponent:
        return QStringLiteral("a value read from the item");
    case ReferenceKind::SlotLocationItem:
        return QStringLiteral("a file name, address or registry location read from the item");
    case ReferenceKind::AttachmentComponent:
        return QStringLiteral("an attachment read from the item");
    case ReferenceKind::StepTargetItem:
        return QStringLiteral("the item the step works on");
    case ReferenceKind::StepTargetWindow:
        return QStringLiteral("the window of the item the step works on");
    case ReferenceKind::StepCaption:
        return QStringLiteral("the step's caption");
    case ReferenceKind::ComponentStepItem:
        return QStringLiteral("the item the step hides, shows or moves");
    case ReferenceKind::WindowStep:
        return QStringLiteral("the window the step works on");
    case ReferenceKind::ConditionItem:
        return QStringLiteral("the item the condition looks at");
    case ReferenceKind::ConditionComponent:
        return QStringLiteral("an item the condition reads");
    case ReferenceKind::DatabaseField:
        return QStringLiteral("an item whose value goes into a table field");
    case ReferenceKind::DatabaseWhereValue:
        return QStringLiteral("the item that picks the record");
    case ReferenceKind::DatabaseGrid:
        return QStringLiteral("the DB grid of a database step");
    case ReferenceKind::NavigatorGrid:
        return QStringLiteral("the DB grid the navigator controls");
    case ReferenceKind::MenuEntry:
        return QStringLiteral("a main menu entry");
    case ReferenceKind::ItemParent:
        return QStringLiteral("an item lying inside it");
    case ReferenceKind::ScriptIdentifier:
        return QStringLiteral("a name in a script");
    }
    return {};
}

QString describeReference(const TProject& project, const ProjectReference& reference)
{
    QString where;
    const TItem* holder = nullptr;
    // A reference held by the window itself, such as a menu entry, names the window alone. Only a
    // valid item index makes the item the holder.
    if (reference.windowIndex >= 0 && reference.windowIndex <= project.WindowCount()) {
        const TWindow& window = project.ArrWindows[size_t(reference.windowIndex)];
        if (reference.itemIndex >= 0 && reference.itemIndex <= window.ItemsCount()) {
            holder = &window.ArrItems[size_t(reference.itemIndex)];
            where = window.Name + QLatin1Char('.') + holder->Name;
        } else {
            where = window.Name;
            if (reference.kind == ReferenceKind::MenuEntry)
                where += QStringLiteral(", main menu");
        }
    } else if (reference.windowIndex < 0) {
        holder = programItem(project, reference.programItemType);
        where = programItemText(reference.programItemType);
    }
    if (holder && reference.stepIndex >= 0 && reference.stepIndex <= holder->ActionCount()) {
        if (const TEventLine* event = findEvent(holder->ItemType, reference.eventId))
            where += QStringLiteral(", ") + event->caption;
        // The step number is its place among its event's steps, counted from 1. Example: event
        // steps {2, 5, 7} and stepIndex 5 give "step 2". A step not found there falls back to its
        // index plus one.
        const std::vector<int> steps = stepsOfEvent(*holder, reference.eventId);
        const auto line = std::find(steps.begin(), steps.end(), reference.stepIndex);
        const int number =
            line == steps.end() ? reference.stepIndex + 1 : int(line - steps.begin()) + 1;
        const TKivoAction& step = holder->Actions[size_t(reference.stepIndex)];
        where += QStringLiteral(", step %1 (%2)").arg(number).arg(stepListLine(project, step));
    }
    if (reference.kind == ReferenceKind::ScriptIdentifier)
        where += QStringLiteral(", script line %1").arg(reference.scriptLine);
    // Output reads "where: kind name", with "Window.Item" when an item is named and the window
    // name otherwise.
    const QString named = reference.itemName.isEmpty()
                              ? reference.windowName
                              : reference.windowName + QLatin1Char('.') + reference.itemName;
    return QStringLiteral("%1: %2 %3").arg(where, referenceKindText(reference.kind), named);
}

QString describeReferences(const TProject& project, const std::vector<ProjectReference>& references,
                           int mostLines)
{
    QStringList lines;
    for (const ProjectReference& reference : references) {
        // At most mostLines lines are listed, then a count of the rest. Example: 12 references
        // with mostLines 10 give 10 lines and "... and 2 more". A mostLines of 0 gives only "...
        // and 12 more".
        if (lines.size() == mostLines) {
            lines.append(
                QStringLiteral("... and %1 more").arg(references.size() - size_t(mostLines)));
            break;
        }
        lines.append(QStringLiteral("- ") + describeReference(project, reference));
    }
    return lines.join(QLatin1Char('\n'));
}

QString nameProblemForItem(const TProject& project, int windowIndex, int itemIndex,
                           const QString& name)
{
    // Characters are checked first, then the window, then an exact-case clash with another item of
    // the window. The item's own index is excluded, so keeping its current name passes.
    if (const QString problem = characterProblem(name); !problem.isEmpty())
        return problem;
    if (windowIndex < 0 || windowIndex > project.WindowCount())
        return QStringLiteral("There is no such window.");
    const TWindow& window = project.ArrWindows[size_t(windowIndex)];
    for (int other = 0; other <= window.ItemsCount(); ++other) {
        if (other != itemIndex && window.ArrItems[size_t(other)].Name == name)
            return QStringLiteral("An item named \"%1\" already exists.").arg(name);
    }
    return {};
}

QString nameProblemForWindow(const TProject& project, int windowIndex, const QString& name)
{
    // A blank name is reported first. A case-insensitive clash comes next and names the existing
    // spelling. Character problems are checked last.
    if (name.trimmed().isEmpty())
        return QStringLiteral("A window needs a name.");
    for (int other = 0; other <= project.WindowCount(); ++other) {
        // Scripts find windows whatever the case, so "mainwindow" beside "MainWindow" would
        // be the same window to them.
        if (other != windowIndex &&
            project.ArrWindows[size_t(other)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("A window named \"%1\" already exists.")
                .arg(project.ArrWindows[size_t(other)].Name);
    }
    return characterProblem(name);
}

int renameItemEverywhere(TProject& project, int windowIndex, int itemIndex, const QString& newName,
                         TDesignerState* state)
{
    // Returns -1 for an invalid name or item index, 0 when the name is unchanged, and otherwise
    // the number of references rewritten. The name is checked against the stored project before
    // the working copy is saved into it.
    if (!nameProblemForItem(project, windowIndex, itemIndex, newName).isEmpty() || itemIndex < 0 ||
        itemIndex > project.ArrWindows[size_t(windowIndex)].ItemsCount())
        return -1;
    keepEditedItem(project, state);
    TWindow& window = project.ArrWindows[size_t(windowIndex)];
    const QString oldName = window.ArrItems[size_t(itemIndex)].Name;
    // Returning here leaves the project as it was apart from the working copy just saved into it.
    if (oldName == newName)
        return 0;
    std::vector<ProjectReference> references;
    // References are listed while the item still has its old name, since the scan resolves names
    // by it. Only those carrying an item span are rewritten.
    for (ProjectReference& reference : referencesTo(project, window.Name, oldName)) {
        if (reference.itemStart >= 0)
            references.push_back(std::move(reference));
    }
    // The texts are rewritten before the item's own name changes. A panel or group box parent name
    // is rewritten here as an ItemParent reference.
    rewrite(project, references, true, newName);
    window.ArrItems[size_t(itemIndex)].Name = newName;
    // The designer's registry of containers on the window follows as well.
    for (TMyPanel& panel : window.ArrPanels) {
        if (panel.Name == oldName)
            panel.Name = newName;
        std::replace(panel.ArrChildren.begin(), panel.ArrChildren.end(), oldName, newName);
    }
    for (TMyPageControl& pageControl : window.ArrPageControls) {
        if (pageControl.Name == oldName)
            pageControl.Name = newName;
        std::replace(pageControl.ArrChildren.begin(), pageControl.ArrChildren.end(), oldName,
                     newName);
    }
    refreshWorkingCopy(project, state);
    // The count is of references, so a duplicate span that applyEdits skipped is still counted.
    return int(references.size());
}

int renameWindowEverywhere(TProject& project, int windowIndex, const QString& newName,
                           TDesignerState* state)
{
    // Returns -1 when the name is blank, clashes in any case with another window, or has
    // characters that are not allowed.
    if (!nameProblemForWindow(project, windowIndex, newName).isEmpty())
        return -1;
    keepEditedItem(project, state);
    const QString oldName = project.ArrWindows[size_t(windowIndex)].Name;
    if (oldName == newName)
        return 0;
    std::vector<ProjectReference> references;
    // Only references that spell the window get edited. Bare item references and references inside
    // the window's own items carry no window span and keep working as before.
    for (ProjectReference& reference : referencesTo(project, oldName)) {
        if (reference.windowStart >= 0)
            references.push_back(std::move(reference));
    }
    rewrite(project, references, false, newName);
    project.ArrWindows[size_t(windowIndex)].Name = newName;
    refreshWorkingCopy(project, state);
    return int(references.size());
}

} // namespace kivo

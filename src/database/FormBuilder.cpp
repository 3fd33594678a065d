/*
 * Builds generated windows inside a project. addGeneratedWindow makes a window, and a FormBuilder
 * bound to its index places labels, buttons and other items with the item catalogue's defaults.
 * makeStep, appendStep and appendClearingSteps give buttons their click-event steps. It also holds
 * the small helpers the data requests share: the field type words, the connection target, caption
 * measuring, permissions per user type, readable names and item removal that keeps container lists
 * in step. FormBuilder reaches its window by index on every call and keeps no reference to it.
 */
#include "database/FormBuilder.h"

#include "designer/ItemCatalogue.h"
#include "designer/WindowList.h"
#include "functions/ActionCatalogue.h"
#include "functions/OfferedEntries.h"
#include "functions/ValueSlot.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace kivo {

namespace {

// Items on a window's own surface carry this parent.
const QString kSurfaceParent = QStringLiteral("Panel10");
// Without a font system a character of the window font is about this wide at 8 points.
constexpr int kEstimatedCharWidth = 6;

} // namespace

const QStringList& fieldTypeWords()
{
    // Built once, on the first call, in the order the five words are declared.
    static const QStringList words{
        QString::fromLatin1(kFieldTypeString), QString::fromLatin1(kFieldTypeText),
        QString::fromLatin1(kFieldTypeInteger), QString::fromLatin1(kFieldTypeReal),
        QString::fromLatin1(kFieldTypeDate)};
    return words;
}

QString TConnectionSettings::target() const
{
    // For the Access engine the connection names a file, so Location is the target; every other
    // engine uses Database.
    return Dbms == kDbmsAccess ? Location : Database;
}

QString TConnectionSettings::parameterList() const
{
    return encodePairList(Parameters);
}

int builderTextWidth(const QString& text, int points)
{
    // A size of zero or below is measured at the generated 8 points.
    const int size = points > 0 ? points : kGeneratedFontPoints;
    // Without a GUI application no font can be measured, so the width is characters × 6 × size /
    // 8: "Name" gives 24 at 8 points and 30 at 10 points.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return int(text.size()) * kEstimatedCharWidth * size / kGeneratedFontPoints;
    // The designer draws item text in pixels as on a 96 dots-per-inch screen, in the family that
    // stands in for "MS Sans Serif"; a caption measured so fits its label there.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // Points become pixels at 96 per inch: 8 points give qRound(10.67) = 11 pixels.
    font.setPixelSize(qRound(size * 96.0 / 72.0));
    return QFontMetrics(font).horizontalAdvance(text);
}

TPermissions permissionsFor(const TEntity& table, int userTypePosition)
{
    // A position below zero or past the table's list gets a default-constructed TPermissions,
    // which grants nothing.
    if (userTypePosition < 0 || size_t(userTypePosition) >= table.ArrUsers.size())
        return {};
    return table.ArrUsers[size_t(userTypePosition)];
}

QString readableName(const QString& name)
{
    // Surrounding spaces go first. The "tbl" prefix is dropped only when a capital or underscore
    // follows it: "tblProducts" becomes "Products", "tbl_users" becomes "_users" and then "Users",
    // and "tblock" stays whole.
    QString text = name.trimmed();
    // The prefix some keep for their tables ("tblProducts", "tbl_users").
    if (text.size() > 3 && text.startsWith(QLatin1String("tbl"), Qt::CaseInsensitive) &&
        (text[3].isUpper() || text[3] == QLatin1Char('_')))
        text = text.mid(3);
    QStringList words;
    QString word;
    // endWord keeps only non-empty words, so a run of separators such as "a__b" adds no empty
    // word.
    const auto endWord = [&] {
        if (!word.isEmpty())
            words << word;
        word.clear();
    };
    // Underscores, hyphens and spaces end a word and are dropped. A capital ends the word before
    // it only after a small letter, so "userID" splits into "user" and "ID", while "ID" stays one
    // word.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('_') || c == QLatin1Char('-') || c.isSpace()) {
            endWord();
            continue;
        }
        // A capital after a small letter starts a word: "firstName".
        if (c.isUpper() && !word.isEmpty() && word.back().isLower())
            endWord();
        word += c;
    }
    endWord();
    // A name made only of separators, such as "__", leaves no words, and the name comes back
    // untrimmed.
    if (words.isEmpty())
        return name;
    for (qsizetype w = 0; w < words.size(); ++w) {
        QString& each = words[w];
        // Words of two or more letters that are all capitals, such as "ID", are kept. The first
        // other word gets one capital and the rest are lowered, so "EmailAddress" gives "Email
        // address" and "userID" gives "User ID".
        if (each.size() > 1 && each == each.toUpper())
            continue;
        each = w == 0 ? each.left(1).toUpper() + each.mid(1).toLower() : each.toLower();
    }
    return words.join(QLatin1Char(' '));
}

bool validWindowIndex(const TProject& project, int index)
{
    return index >= 0 && index <= project.WindowCount();
}

int addGeneratedWindow(TDataContext& context, const QString& title)
{
    // NewWindow picks the index and the window's defaults; the title is set afterwards through
    // that index.
    const int index = NewWindow(context.Project, context.State);
    context.Project.ArrWindows[size_t(index)].Title = title;
    return index;
}

FormBuilder::FormBuilder(TDataContext& context, int windowIndex)
    : m_context(context), m_windowIndex(windowIndex)
{}

TWindow& FormBuilder::window()
{
    return m_context.Project.ArrWindows[size_t(m_windowIndex)];
}

TItem& FormBuilder::item(int index)
{
    return window().ArrItems[size_t(index)];
}

int FormBuilder::textWidth(const QString& caption, int points) const
{
    // An empty TextWidth function falls back to builderTextWidth, so a context made without one
    // still measures.
    return m_context.TextWidth ? m_context.TextWidth(caption, points)
                               : builderTextWidth(caption, points);
}

int FormBuilder::add(int kind, int x, int y, int width, int height, const QString& name,
                     const QString& caption, int fontPoints, const QString& parentName)
{
    TWindow& target = window();
    TItem item;
    // The kind's defaults are filled first, and everything set below overrides them.
    ItemCatalogue::fillDefaults(item, kind, 0);
    // The automatic name is drawn before the push, so it counts only the items already on the
    // window.
    item.Name = name.isEmpty() ? DefaultItemName(target) : name;
    // An empty parent puts the item on the window's own surface.
    item.ParentName = parentName.isEmpty() ? kSurfaceParent : parentName;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.Visual = true;
    item.X = x;
    item.Y = y;
    item.Width = width;
    item.Height = height;
    item.Font.Size = fontPoints;
    // Inputs start empty; a date selector keeps the date it shows by default.
    if (kind != kItemDateSelector)
        item.Caption = caption;
    target.ArrItems.push_back(std::move(item));
    return target.ItemsCount();
}

int FormBuilder::label(int x, int y, const QString& caption, const QString& name, int fontPoints)
{
    // The width is always measured at the generated 8 points, whatever fontPoints is, and the
    // height is always kLabelHeight.
    return add(kItemLabel, x, y, textWidth(caption, kGeneratedFontPoints), kLabelHeight, name,
               caption, fontPoints);
}

int FormBuilder::button(int x, int y, int width, int height, const QString& caption,
                        const QString& name, int fontPoints)
{
    return add(kItemButton, x, y, width, height, name, caption, fontPoints);
}

TKivoAction makeStep(const TProject& project, int actionId, const QString& caption, int windowIndex,
                     const QString& itemName)
{
    TExecution entry;
    entry.Action.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    entry.Action.ParamsS.insert(QStringLiteral("Caption"), caption);
    // The window and the item are filled in only for a non-negative index that passes
    // validWindowIndex. A general step carries neither.
    if (windowIndex >= 0 && validWindowIndex(project, windowIndex)) {
        entry.WindowName = project.ArrWindows[size_t(windowIndex)].Name;
        entry.WindowIndex = windowIndex;
        entry.ComponentName = itemName;
    }
    TKivoAction step;
    // storeEntryKeys turns the entry into the keys a stored step of the click event holds.
    storeEntryKeys(step, entry, kClickEventId, project);
    // Window names need not be unique after deletions; the index is what the step means.
    if (writesTargetKeys(actionId) && windowIndex >= 0)
        step.ParamsI.insert(QString::fromLatin1(kTargetWindowIndexKey), windowIndex);
    return step;
}

void appendStep(TItem& item, TKivoAction step)
{
    item.Actions.push_back(std::move(step));
}

void appendClearingSteps(const TProject& project, int formIndex, TItem& button,
                         const QStringList& only)
{
    // An invalid form index adds no steps.
    if (!validWindowIndex(project, formIndex))
        return;
    const TWindow& form = project.ArrWindows[size_t(formIndex)];
    // With only empty, the inputs whose names end in "_db" are cleared; otherwise only the listed
    // names are. In both cases only text fields, text boxes and number selectors get a step, and
    // every other kind is skipped.
    for (const TItem& input : form.ArrItems) {
        if (only.isEmpty() ? !input.Name.endsWith(QLatin1String("_db"))
                           : !only.contains(input.Name))
            continue;
        int action = 0;
        QString empty;
        if (input.ItemType == kItemTextField) {
            action = kActionTextFieldText;
        } else if (input.ItemType == kItemTextBox) {
            action = kActionTextBoxText;
        } else if (input.ItemType == kItemNumberSelector) {
            action = kActionNumberFieldNumber;
            // A number selector is reset to "0" rather than left blank.
            empty = QStringLiteral("0");
        } else {
            continue;
        }
        const ActionInfo* info = findAction(action);
        // The caption is the catalogue's caption for the action, or empty text when the action is
        // not found, followed by "Form.Input", for example the caption plus "Form1.Name_db".
        TKivoAction step =
            makeStep(project, action,
                     (info ? info->caption : QString()) + form.Name + QLatin1Char('.') + input.Name,
                     formIndex, input.Name);
        // Param1 holds the new value, and Param2 marks it as given directly.
        step.ParamsS.insert(QStringLiteral("Param1"), empty);
        step.ParamsI.insert(QStringLiteral("Param2"), kSourceDirect);
        appendStep(button, std::move(step));
    }
}

bool removeItemNamed(TWindow& window, const QString& name)
{
    // Only the first item with that name is removed.
    const auto found = std::find_if(window.ArrItems.begin(), window.ArrItems.end(),
                                    [&](const TItem& item) { return item.Name == name; });
    if (found == window.ArrItems.end())
        return false;
    window.ArrItems.erase(found);
    // Each panel or page control that listed the name keeps Children one below the number of names
    // left.
    for (TMyPanel& panel : window.ArrPanels) {
        if (panel.ArrChildren.removeAll(name) > 0)
            panel.Children = int(panel.ArrChildren.size()) - 1;
    }
    for (TMyPageControl& pageControl : window.ArrPageControls) {
        if (pageControl.ArrChildren.removeAll(name) > 0)
            pageControl.Children = int(pageControl.ArrChildren.size()) - 1;
    }
    return true;
}

} // namespace kivo

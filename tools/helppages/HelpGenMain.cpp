// kivo_helpgen OUT_DIR: writes the reference pages of the help, drawn from the same catalogues
// the builder and the runtime use, so that they never disagree with the program:
//   OUT_DIR/items.md  every item kind with its toolbox category, default size and events
//   OUT_DIR/steps.md  every step a user can add: general steps by group, item steps by kind
#include "designer/ItemCatalogue.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "reporting/HelpContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <set>

namespace {

using namespace kivo;

// Markdown treats a few characters as markup; captions are shown as they stand.
QString plain(QString text)
{
    text = text.trimmed();
    for (const char* c : {"\\", "*", "_", "|", "[", "]", "<", ">"})
        text.replace(QLatin1String(c), QLatin1Char('\\') + QLatin1String(c));
    return text;
}

// An anchor the builder's F1 help points at, placed at the start of a table cell.
QString anchor(const QString& name)
{
    return QStringLiteral("<a name=\"%1\" id=\"%1\"></a>").arg(name);
}

QString itemsPage()
{
    QString out;
    QTextStream s(&out);
    s << "# Item kinds\n\n"
      << "Every item you can place on a window, in the order of the toolbox, with its size when "
         "it is first placed and the events you can attach steps to "
         "(see [Events and steps](events-and-steps.md)).\n\n";
    for (const TToolboxCategory& category : ItemCatalogue::categories()) {
        s << "## " << plain(category.name) << "\n\n";
        s << "| Item | New size | Events |\n|---|---|---|\n";
        for (const TItemKind& kind : ItemCatalogue::kinds()) {
            if (kind.category != category.name)
                continue;
            QStringList events;
            for (const TEventLine& line : eventsOfKind(kind.code))
                events << plain(line.caption);
            s << "| " << anchor(helpAnchorOfKind(kind.code)) << plain(kind.toolboxLabel) << " | "
              << kind.width << " × " << kind.height << " | "
              << (events.isEmpty() ? QStringLiteral("none") : events.join(QStringLiteral("<br>")))
              << " |\n";
        }
        s << "\n";
    }
    return out;
}

QString sentenceCase(QString text)
{
    text = text.trimmed();
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return plain(text);
}

// What the step asks for: its values (which may come from any value source) and its plain
// choices such as the window to act on.
QString slotsText(const ActionInfo& action)
{
    QStringList values;
    for (const TValueSlotInfo& slot : action.valueSlots) {
        QString text = sentenceCase(slot.meaning.isEmpty() ? slot.valueName : slot.meaning);
        if (slot.required)
            text += QStringLiteral(" (required)");
        values << text;
    }
    for (const TPlainParam& param : action.plainParams)
        if (!param.meaning.isEmpty())
            values << sentenceCase(param.meaning);
    return values.isEmpty() ? QStringLiteral("—") : values.join(QStringLiteral("; "));
}

QString stepsPage()
{
    QString out;
    QTextStream s(&out);
    s << "# Steps\n\n"
      << "The steps the Functions dialog offers. Values marked *required* must be set before "
         "the step can be stored; every value can come from a fixed text or from one of the "
         "[value sources](values-and-conditions.md).\n\n"
      << "## General steps\n\n";
    std::map<QString, std::vector<const ActionInfo*>> byGroup;
    QStringList groupOrder;
    for (const ActionInfo* action : generalActions()) {
        if (!byGroup.count(action->group))
            groupOrder << action->group;
        byGroup[action->group].push_back(action);
    }
    for (const QString& group : groupOrder) {
        s << "### " << plain(group.isEmpty() ? QStringLiteral("Other") : group) << "\n\n"
          << "| Step | Values |\n|---|---|\n";
        for (const ActionInfo* action : byGroup[group])
            s << "| " << anchor(helpAnchorOfStep(action->id)) << plain(action->caption) << " | "
              << slotsText(*action) << " |\n";
        s << "\n";
    }
    s << "## Steps of items\n\n"
      << "These act on one item; the Functions dialog lists them under the item's name.\n\n";
    std::set<int> anchored;
    for (const TItemKind& kind : ItemCatalogue::kinds()) {
        const std::vector<const ActionInfo*> actions = offeredActionsOfKind(kind.code);
        if (actions.empty())
            continue;
        s << "### " << plain(kind.toolboxLabel) << "\n\n| Step | Values |\n|---|---|\n";
        for (const ActionInfo* action : actions) {
            QString caption = plain(action->caption);
            // A step several kinds offer is anchored at its first kind.
            if (anchored.insert(action->id).second)
                caption.prepend(anchor(helpAnchorOfStep(action->id)));
            if (action->captionTakesReference())
                caption += QStringLiteral(" *item*");
            s << "| " << caption << " | " << slotsText(*action) << " |\n";
        }
        s << "\n";
    }
    return out;
}

bool write(const QDir& dir, const QString& name, const QString& text)
{
    QSaveFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "kivo_helpgen: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivo_helpgen OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    return write(out, QStringLiteral("items.md"), itemsPage()) &&
                   write(out, QStringLiteral("steps.md"), stepsPage())
               ? 0
               : 1;
}

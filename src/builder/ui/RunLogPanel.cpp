/*
 * Lists each step the running program writes to its trace file as a row and keeps step counts in a
 * summary label. follow clears the rows and counts and points a RunTraceReader at the trace file.
 * A repeating timer then calls poll, which adds a row for each new entry, and stopFollowing reads
 * once more before stopping the timer. attach wires this to the RunController: Building starts
 * following and shows the dock, Watching updates the summary, and finished stops the reading. Rows
 * keep their window and item names so that a click can find the item again in the design view.
 */
#include "builder/ui/RunLogPanel.h"

#include "builder/RunController.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "functions/EventCatalogue.h"
#include "model/GlobalValuesU.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kWindowRole = Qt::UserRole;
constexpr int kItemRole = Qt::UserRole + 1;
const QColor kFailedColor(176, 0, 32);
const QColor kSkippedColor(110, 110, 110);
constexpr int kRunLogDockHeight = 190;

const TItem* findItem(const TProject& project, const QString& window, const QString& name,
                      int* windowIndex = nullptr, int* itemIndex = nullptr)
{
    // Windows are searched in order and the first item with the name wins. An empty window name
    // searches every window.
    for (int w = 0; w < int(project.ArrWindows.size()); ++w) {
        const TWindow& design = project.ArrWindows[size_t(w)];
        // Tray menu entries live on a window but run without one.
        if (!window.isEmpty() && design.Name != window)
            continue;
        for (int i = 0; i < int(design.ArrItems.size()); ++i) {
            if (design.ArrItems[size_t(i)].Name != name)
                continue;
            if (windowIndex)
                *windowIndex = w;
            if (itemIndex)
                *itemIndex = i;
            return &design.ArrItems[size_t(i)];
        }
    }
    return nullptr;
}

const TItem* programItem(const TProject& project, const QString& name)
{
    // The program, timer and tray items belong to no window and are matched by name alone.
    for (const TItem* item : {&project.ProgramItem, &project.TimerItem, &project.TrayItem}) {
        if (item->Name == name)
            return item;
    }
    return nullptr;
}

QString conditionText(const std::optional<bool>& condition)
{
    if (!condition)
        return {};
    return *condition ? QStringLiteral("holds") : QStringLiteral("does not hold");
}

QString valuesText(const QStringList& values)
{
    QStringList quoted;
    // Each value is copied so it can be edited. Line breaks are flattened to keep one row per
    // step: "a\r\nb" becomes "a / b", shown in quotes.
    for (QString value : values) {
        value.replace(QLatin1Char('\n'), QStringLiteral(" / "));
        value.remove(QLatin1Char('\r'));
        quoted.append(QLatin1Char('"') + value + QLatin1Char('"'));
    }
    return quoted.join(QStringLiteral(", "));
}

} // namespace

RunLogPanel::RunLogPanel(const TProject& project, QWidget* parent)
    : QWidget(parent), m_project(project), m_lines(new QTreeWidget(this)),
      m_summary(new QLabel(this))
{
    setObjectName(QStringLiteral("RunLogPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(2);
    m_summary->setObjectName(QStringLiteral("RunLogSummary"));
    m_summary->setText(QStringLiteral("Run the program to see the steps it runs."));
    column->addWidget(m_summary);

    m_lines->setObjectName(QStringLiteral("RunLogLines"));
    m_lines->setColumnCount(kColumnCount);
    m_lines->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Event"),
                              QStringLiteral("Step"), QStringLiteral("Condition"),
                              QStringLiteral("Values"), QStringLiteral("Result")});
    m_lines->setRootIsDecorated(false);
    m_lines->setUniformRowHeights(true);
    m_lines->setAlternatingRowColors(true);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lines->header()->setStretchLastSection(true);
    m_lines->setColumnWidth(kItemColumn, 190);
    m_lines->setColumnWidth(kEventColumn, 210);
    m_lines->setColumnWidth(kStepColumn, 340);
    m_lines->setColumnWidth(kConditionColumn, 95);
    m_lines->setColumnWidth(kValuesColumn, 260);
    column->addWidget(m_lines, 1);
    // The click sends the stored names rather than the row text, so "Window.Item" never has to be
    // split apart.
    connect(m_lines, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* line) {
        Q_EMIT itemChosen(line->data(kItemColumn, kWindowRole).toString(),
                          line->data(kItemColumn, kItemRole).toString());
    });

    // The timer repeats until stopFollowing stops it.
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &RunLogPanel::poll);
}

void RunLogPanel::follow(const QString& traceFile)
{
    // Rows and counts are reset before setPath restarts the reader at byte zero, so a new run
    // starts empty.
    m_lines->clear();
    m_steps = 0;
    m_skipped = 0;
    m_failures = 0;
    m_reader.setPath(traceFile);
    m_summary->setText(QStringLiteral("The program is starting..."));
    m_poll.start();
}

void RunLogPanel::poll()
{
    const std::vector<RunTraceEntry> entries = m_reader.readNew();
    // With nothing new, the summary and the scroll position stay as they are.
    if (entries.empty())
        return;
    for (const RunTraceEntry& entry : entries)
        addLine(entry);
    m_lines->scrollToBottom();
    m_summary->setText(countsText() + QLatin1Char('.'));
}

void RunLogPanel::programStarted()
{
    // Only before the first step arrives; after that the summary keeps showing the counts.
    if (m_lines->topLevelItemCount() == 0)
        m_summary->setText(
            QStringLiteral("The program is running. Its steps show here as its events happen."));
}

QString RunLogPanel::countsText() const
{
    // A skipped step did not run, and a failed one ran without doing its work.
    const int run = m_steps - m_skipped;
    return QStringLiteral("%1 %2 run, %3 skipped, %4 failed")
        .arg(run)
        .arg(run == 1 ? QStringLiteral("step") : QStringLiteral("steps"))
        .arg(m_skipped)
        .arg(m_failures);
}

void RunLogPanel::stopFollowing()
{
    // The last read picks up lines written between the previous tick and the end. A final line
    // without a newline stays in the reader and is not shown.
    poll();
    m_poll.stop();
    if (m_steps == 0)
        m_summary->setText(QStringLiteral("The program ran no steps."));
    else
        m_summary->setText(QStringLiteral("The program has ended: ") + countsText() +
                           QLatin1Char('.'));
}

QString RunLogPanel::eventCaption(const RunTraceEntry& entry) const
{
    // With no window, the program, timer and tray items are tried first, then every window, for
    // tray menu entries. The event is looked up in the found item's kind, then in the first kind
    // that has the id, and otherwise shown as "Event 7".
    const TItem* item = entry.window.isEmpty() ? programItem(m_project, entry.item) : nullptr;
    if (!item)
        item = findItem(m_project, entry.window, entry.item);
    if (item) {
        if (const TEventLine* line = findEvent(item->ItemType, entry.eventId))
            return line->caption;
    }
    const std::vector<int> kinds = kindsWithEvent(entry.eventId);
    if (!kinds.empty()) {
        if (const TEventLine* line = findEvent(kinds.front(), entry.eventId))
            return line->caption;
    }
    return QStringLiteral("Event %1").arg(entry.eventId);
}

QString RunLogPanel::itemText(const RunTraceEntry& entry) const
{
    // Gives "Form1.Button1", or just "Button1" for a step without a window.
    return entry.window.isEmpty() ? entry.item : entry.window + QLatin1Char('.') + entry.item;
}

void RunLogPanel::addLine(const RunTraceEntry& entry)
{
    // Every entry counts as a step, whatever its result.
    ++m_steps;
    auto* line = new QTreeWidgetItem(m_lines);
    line->setText(kItemColumn, itemText(entry));
    line->setText(kEventColumn, eventCaption(entry));
    line->setText(kStepColumn, QStringLiteral("%1. %2").arg(entry.step).arg(entry.caption));
    line->setText(kConditionColumn, conditionText(entry.condition));
    line->setText(kValuesColumn, valuesText(entry.values));
    line->setToolTip(kValuesColumn, entry.values.join(QLatin1Char('\n')));
    line->setText(kResultColumn, entry.resultText());
    line->setToolTip(kResultColumn, entry.resultText());
    line->setData(kItemColumn, kWindowRole, entry.window);
    line->setData(kItemColumn, kItemRole, entry.item);
    if (entry.result == RunTraceEntry::Result::Failed) {
        ++m_failures;
        // A failed step colours its whole row; a skipped one greys only its result.
        for (int column = 0; column < kColumnCount; ++column)
            line->setForeground(column, kFailedColor);
    } else if (entry.result == RunTraceEntry::Result::Skipped) {
        ++m_skipped;
        line->setForeground(kResultColumn, kSkippedColor);
    }
}

RunLogPanel* RunLogPanel::attach(BuilderWindow& window, const TProject& project, RunController& run)
{
    auto* dock = new QDockWidget(QString::fromLatin1(kTitle), &window);
    dock->setObjectName(QStringLiteral("RunLogDock"));
    auto* panel = new RunLogPanel(project, dock);
    dock->setWidget(panel);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The dock stays hidden until the first build shows it.
    dock->hide();

    connect(&run, &RunController::stateChanged, panel, [panel, dock, &run](auto state) {
        if (state == RunController::State::Watching)
            panel->programStarted();
        // Only Building starts following, taking the trace file from the controller at that
        // moment. The dock is shown and sized again whenever the user had closed it.
        if (state != RunController::State::Building)
            return;
        panel->follow(run.traceFile());
        if (!dock->isVisible()) {
            dock->show();
            // A strip below the design surface, not half the window.
            if (auto* main = qobject_cast<QMainWindow*>(dock->parentWidget()))
                main->resizeDocks({dock}, {kRunLogDockHeight}, Qt::Vertical);
        }
    });
    connect(&run, &RunController::finished, panel, &RunLogPanel::stopFollowing);
    connect(panel, &RunLogPanel::itemChosen, &window,
            [&window, &project](const QString& windowName, const QString& itemName) {
                int windowIndex = -1;
                int itemIndex = -1;
                // A name no longer in the project, because it was renamed or deleted since the
                // run, is ignored.
                if (!findItem(project, windowName, itemName, &windowIndex, &itemIndex))
                    return;
                // The order matters: the design view first, then the item's window, then the item
                // by its index on that window.
                window.showView(QString::fromLatin1(BuilderWindow::kDesignView));
                window.openWindow(windowIndex);
                window.surface()->SelectByIndex(itemIndex);
            });
    return panel;
}

} // namespace kivo

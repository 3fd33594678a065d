/*
 * Shows the project's problems as a two-column tree under a summary label and keeps the tree in
 * step with the finder. Every change calls scheduleRefresh, which restarts a single-shot timer.
 * When the timer fires, refreshNow runs the finder over the project and the item being edited, and
 * showProblems reconciles the rows so that unchanged lines survive. m_problems is kept in the same
 * order as the rows, which chooseLine relies on to map a clicked row to its problem. attach puts
 * the panel in a bottom dock whose title carries the count.
 */
#include "builder/ui/ProblemsPanel.h"

#include "designer/ui/BuilderWindow.h"
#include "model/GlobalValuesU.h"
#include "reporting/Guard.h"

#include <QDockWidget>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kProblemsDockHeight = 170;
constexpr int kWhereWidth = 190;
constexpr int kRefreshCallSite = 5170;
constexpr int kChooseCallSite = 5171;

// Two looks that find the same problem keep its line, even when items before it came or went
// and its place moved; a click takes the place of the latest look.
QString lineKey(const ProjectProblem& problem)
{
    // Example: kind 2, severity 1, where "Form1.Button1", text "No action" gives
    // "2|1|Form1.Button1|No action". Problems that differ only in place or text get different
    // keys.
    return QStringLiteral("%1|%2|").arg(int(problem.kind)).arg(int(problem.severity)) +
           problem.where + QLatin1Char('|') + problem.text;
}

ProblemWorkingCopy workingCopyOf(const TDesignerState& state)
{
    // Only an item that is open for editing and has a valid index is passed on; otherwise the
    // finder gets an empty working copy.
    if (!state.ItemBeingEdited || state.CurrentItemIndex < 0)
        return {};
    return {&state.CurrentItem, state.CurrentWindow, state.CurrentItemIndex};
}

} // namespace

ProblemsPanel::ProblemsPanel(const TProject& project, const TDesignerState& state, QWidget* parent)
    : QWidget(parent), m_project(project), m_state(state), m_lines(new QTreeWidget(this)),
      m_summary(new QLabel(this))
{
    setObjectName(QStringLiteral("ProblemsPanel"));
    m_lines->setObjectName(QStringLiteral("ProblemLines"));
    m_summary->setObjectName(QStringLiteral("ProblemSummary"));
    m_lines->setColumnCount(kColumnCount);
    m_lines->setHeaderLabels({QStringLiteral("Where"), QStringLiteral("Problem")});
    m_lines->setRootIsDecorated(false);
    m_lines->setUniformRowHeights(true);
    m_lines->setAlternatingRowColors(true);
    m_lines->setWordWrap(false);
    m_lines->header()->setStretchLastSection(true);
    m_lines->setColumnWidth(kWhereColumn, kWhereWidth);
    m_lines->setToolTip(QStringLiteral("Click a problem to go where it is fixed."));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(m_summary);
    layout->addWidget(m_lines);
    // Until the first look, the summary shows the counts of an empty list.
    m_summary->setText(problemCountsText({}));

    // Each scheduleRefresh restarts the single-shot timer. Calls 100 ms apart keep pushing it
    // back, so one look runs 300 ms after the last of them.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this,
            [this] { guarded(kRefreshCallSite, [&] { refreshNow(); }); });
    connect(m_lines, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* line) { chooseLine(line); });
    connect(m_lines, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* line) { chooseLine(line); });
}

void ProblemsPanel::scheduleRefresh()
{
    m_refresh.start();
}

void ProblemsPanel::refreshNow()
{
    // Stopping the timer keeps a pending scheduled look from repeating this one.
    m_refresh.stop();
    showProblems(m_finder.find(m_project, workingCopyOf(m_state)));
}

void ProblemsPanel::showProblems(std::vector<ProjectProblem> found)
{
    // The counts before the update are kept so countsChanged fires only when the error or warning
    // count really changes.
    const ProblemCounts before = counts();
    // Lines whose problem is gone go; the others stay (with the user's selection and the
    // scroll position) and the new ones are put in between, in the finder's order.
    QHash<QString, int> wanted;
    // Keys are counted, not just collected, because the same problem can appear more than once and
    // each copy may keep only one line.
    for (const ProjectProblem& problem : found)
        wanted[lineKey(problem)] += 1;
    m_added = 0;
    m_removed = 0;
    // The walk goes backwards so that removing a row does not shift rows still to be visited.
    for (int row = m_lines->topLevelItemCount() - 1; row >= 0; --row) {
        const QString key = m_lines->topLevelItem(row)->data(0, kKeyRole).toString();
        auto it = wanted.find(key);
        if (it != wanted.end() && *it > 0) {
            *it -= 1;
            continue;
        }
        delete m_lines->takeTopLevelItem(row);
        ++m_removed;
    }
    // Survivors keep their old order; a new line is inserted wherever the row's key differs.
    // Example: rows [A, C] and found [A, B, C]: A matches, B is inserted before C, and C then
    // matches.
    for (int row = 0; row < int(found.size()); ++row) {
        const QString key = lineKey(found[size_t(row)]);
        const QTreeWidgetItem* present = m_lines->topLevelItem(row);
        if (present && present->data(0, kKeyRole).toString() == key)
            continue;
        m_lines->insertTopLevelItem(row, makeLine(found[size_t(row)]));
        ++m_added;
    }
    // Survivors out of order end up here. Example: rows [B, A] and found [A, B]: A is inserted at
    // row 0, B then matches, and the trailing A is deleted, so one line is added and one removed.
    while (m_lines->topLevelItemCount() > int(found.size())) {
        delete m_lines->takeTopLevelItem(m_lines->topLevelItemCount() - 1);
        ++m_removed;
    }
    m_problems = std::move(found);
    const ProblemCounts now = counts();
    m_summary->setText(problemCountsText(now));
    if (now.errors != before.errors || now.warnings != before.warnings)
        Q_EMIT countsChanged(now);
}

QTreeWidgetItem* ProblemsPanel::makeLine(const ProjectProblem& problem) const
{
    auto* line = new QTreeWidgetItem({problem.where, problem.text});
    // The key kept on the line is what the next look compares against.
    line->setData(0, kKeyRole, lineKey(problem));
    const bool error = problem.severity == ProblemSeverity::Error;
    line->setIcon(kWhereColumn, style()->standardIcon(error ? QStyle::SP_MessageBoxCritical
                                                            : QStyle::SP_MessageBoxWarning));
    line->setToolTip(kProblemColumn, problem.text);
    line->setToolTip(kWhereColumn, error ? QStringLiteral("Error: the program will fail here.")
                                         : QStringLiteral("Warning: check that this is meant."));
    return line;
}

void ProblemsPanel::chooseLine(QTreeWidgetItem* line)
{
    guarded(kChooseCallSite, [&] {
        const int row = m_lines->indexOfTopLevelItem(line);
        // A row past the end of m_problems is ignored.
        if (row < 0 || row >= int(m_problems.size()))
            return;
        // A copy: going there may change the project and bring a new look.
        const ProjectProblem chosen = m_problems[size_t(row)];
        Q_EMIT problemChosen(chosen);
    });
}

ProblemsPanel* ProblemsPanel::attach(BuilderWindow& window, const TProject& project,
                                     const TDesignerState& state)
{
    auto* dock = new QDockWidget(QString::fromLatin1(kTitle), &window);
    dock->setObjectName(QStringLiteral("ProblemsDock"));
    auto* panel = new ProblemsPanel(project, state, dock);
    dock->setWidget(panel);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    // Beside the Run Log, which shows from the first run on.
    if (auto* runLog = window.findChild<QDockWidget*>(QStringLiteral("RunLogDock")))
        window.splitDockWidget(runLog, dock, Qt::Horizontal);
    window.resizeDocks({dock}, {kProblemsDockHeight}, Qt::Vertical);
    connect(panel, &ProblemsPanel::countsChanged, dock, [dock](const ProblemCounts& counts) {
        const int all = counts.errors + counts.warnings;
        // For example, 2 errors and 1 warning give "Problems (3)"; no problems give the plain
        // title.
        dock->setWindowTitle(all == 0
                                 ? QString::fromLatin1(kTitle)
                                 : QStringLiteral("%1 (%2)").arg(QLatin1String(kTitle)).arg(all));
    });
    return panel;
}

QDockWidget* ProblemsPanel::dockOf(ProblemsPanel* panel)
{
    // After attach the panel's parent is its dock; any other parent gives null.
    return panel ? qobject_cast<QDockWidget*>(panel->parentWidget()) : nullptr;
}

} // namespace kivo

#pragma once

#include "functions/ProjectProblems.h"

#include <QTimer>
#include <QWidget>

#include <vector>

class QDockWidget;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivo {

class BuilderWindow;
class TProject;
struct TDesignerState;

// "Problems": what will fail in the project before the user runs it, one line per problem
// (an error or a warning, where it is, and what is wrong in plain words). It follows the
// user's work: every change asks for a look a moment later, so that typing stays quick, and
// a look changes only the lines that came or went. Clicking a line takes the user to the place
// where the problem is fixed.
class ProblemsPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Problems";
    // Changes that come quicker than this (typing) make one look at their end.
    static constexpr int kRefreshDelayMs = 300;

    enum Column { kWhereColumn, kProblemColumn, kColumnCount };

    ProblemsPanel(const TProject& project, const TDesignerState& state, QWidget* parent = nullptr);

    // The project changed: look again a moment later.
    void scheduleRefresh();
    // Looks now (before a run or a build, which must see the latest work).
    void refreshNow();
    bool refreshPending() const { return m_refresh.isActive(); }

    const std::vector<ProjectProblem>& problems() const { return m_problems; }
    ProblemCounts counts() const { return countProblems(m_problems); }
    QTreeWidget* lines() const { return m_lines; }
    QLabel* summary() const { return m_summary; }
    // How many lines the last look added and removed; the others stayed as they were.
    int linesAdded() const { return m_added; }
    int linesRemoved() const { return m_removed; }

    // Puts the panel in a dock at the bottom of the builder's main window, beside the Run Log,
    // with a View menu entry when the window has one.
    static ProblemsPanel* attach(BuilderWindow& window, const TProject& project,
                                 const TDesignerState& state);
    static QDockWidget* dockOf(ProblemsPanel* panel);

Q_SIGNALS:
    // A line was clicked or activated with the keyboard.
    void problemChosen(const ProjectProblem& problem);
    // After a look that changed the counts.
    void countsChanged(const ProblemCounts& counts);

private:
    void showProblems(std::vector<ProjectProblem> found);
    QTreeWidgetItem* makeLine(const ProjectProblem& problem) const;
    void chooseLine(QTreeWidgetItem* line);

    const TProject& m_project;
    const TDesignerState& m_state;
    ProjectProblems m_finder;
    std::vector<ProjectProblem> m_problems;
    QTreeWidget* m_lines;
    QLabel* m_summary;
    QTimer m_refresh;
    int m_added = 0;
    int m_removed = 0;
};

} // namespace kivo

#pragma once

#include "builder/RunTrace.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivo {

class BuilderWindow;
class RunController;
class TProject;

// "Run Log": the events and steps of the running program as it runs them, one line per step
// (item, event, step caption, condition result, the values it used, and whether it was done,
// skipped or failed with the reason), read live from the trace the program writes. It shows
// a person why a button does not do what they expected. Clicking a line selects its item in
// the designer.
class RunLogPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Run Log";
    static constexpr int kPollMs = 100;

    enum Column {
        kItemColumn,
        kEventColumn,
        kStepColumn,
        kConditionColumn,
        kValuesColumn,
        kResultColumn,
        kColumnCount
    };

    explicit RunLogPanel(const TProject& project, QWidget* parent = nullptr);

    // Starts following a new run's trace, emptying the log.
    void follow(const QString& traceFile);
    // Reads what the program wrote since the last look.
    void poll();
    // Keeps following for a last look, then stops.
    void stopFollowing();
    // The program was built and started: until its first event it has no steps to show.
    void programStarted();
    // The counts as the summary line gives them: "2 steps run, 1 skipped, 0 failed".
    QString countsText() const;

    QTreeWidget* lines() const { return m_lines; }

    // Puts the panel at the bottom of the builder's main window, shown from the first run on,
    // following every run of the controller; a clicked line selects its item in the designer.
    static RunLogPanel* attach(BuilderWindow& window, const TProject& project, RunController& run);

Q_SIGNALS:
    // A line was clicked: the item it names (window empty for the program's own items).
    void itemChosen(const QString& window, const QString& item);

private:
    void addLine(const RunTraceEntry& entry);
    QString eventCaption(const RunTraceEntry& entry) const;
    QString itemText(const RunTraceEntry& entry) const;

    const TProject& m_project;
    RunTraceReader m_reader;
    QTreeWidget* m_lines;
    QLabel* m_summary;
    QTimer m_poll;
    int m_steps = 0;
    int m_skipped = 0;
    int m_failures = 0;
};

} // namespace kivo

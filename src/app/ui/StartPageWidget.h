#pragma once

#include "model/RecentProjects.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace kivo {

class ProjectLifecycle;

// The start page of the Projects view: the tabs "Recent Projects", "All Projects" and
// "Search Projects" over a list of the projects the user opened and saved, with the current
// project first, and the buttons to open or create a project.
class StartPageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StartPageWidget(ProjectLifecycle& lifecycle, QWidget* parent = nullptr);

    // Whoever places the page switches to the design view when a project was opened or made.
    std::function<void()> showDesignView = [] {};
    // Says that a listed file is gone; true when the user answered OK. Tests replace it.
    std::function<bool()> showFileMissing;

    void showTab(StartPageTab tab);
    // The search field changed.
    void search(const QString& text);
    // A click on the path line of row index (in the order of view().rows).
    void chooseRow(int index);

    const StartPageView& view() const { return m_view; }
    QLabel* heading() const { return m_heading; }
    QLineEdit* searchField() const { return m_searchField; }
    QPushButton* tabButton(StartPageTab tab) const;
    // The row widgets, in the order of view().rows.
    const std::vector<QWidget*>& rowWidgets() const { return m_rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showView(const StartPageView& view);
    QWidget* makeRow(const StartPageRow& row, int index);

    ProjectLifecycle& m_lifecycle;
    StartPageView m_view;
    QLabel* m_heading = nullptr;
    QLabel* m_searchLabel = nullptr;
    QLineEdit* m_searchField = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QPushButton* m_tabs[3] = {};
    std::vector<QWidget*> m_rows;
    QElapsedTimer m_sinceChosen;
};

} // namespace kivo

#pragma once

#include "database/DataRequests.h"
#include "database/WizardResult.h"
#include "database/ui/DataOverview.h"

#include <QObject>

#include <functional>

class QStackedWidget;
class QToolButton;

namespace kivo {

class TableDialog;
class UserTypeDialog;

// The data application tabs of the main window: "Main Form", "Table", "User Type" and
// "Overview". A marker shows under the tab the pointer is over; the selected tab keeps it.
class DataAppTabs : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kMainForm = "Main Form";
    static constexpr const char* kTable = "Table";
    static constexpr const char* kUserType = "User Type";
    static constexpr const char* kOverview = "Overview";

    explicit DataAppTabs(QWidget* parent = nullptr);
    QToolButton* tab(const QString& caption) const;
    // The tab whose marker stays; empty for none.
    void select(const QString& caption);
    QString selected() const;

Q_SIGNALS:
    void tabClicked(const QString& caption);

private:
    std::vector<QToolButton*> m_tabs;
    QString m_selected;
};

// Tables, user types and the data overview in the builder: the two declaration dialogs, the
// operations behind the overview's rows, and the switch between the overview and the design
// surface.
class DataViews : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCommandCallSite = 5140;
    static constexpr const char* kMissingFormMessage =
        "This form's window was deleted, so there is nothing to open.";

    DataViews(TProject& project, TDesignerState& state, QStackedWidget* area, QWidget* designPage,
              DataAppTabs* tabs, QWidget* dialogParent);

    // Set by the main window's owner.
    std::function<void(int index)> openWindow;
    // Before the model is changed: the designer writes back and drops its selection.
    std::function<void()> beforeChange;
    // After the model was changed: the project has unsaved changes.
    std::function<void()> changed;
    std::function<void(const QString& message)> showMessage;
    // A question with Yes and No; true for Yes.
    std::function<bool(const QString& question)> askYesNo;
    // Before a change that Undo takes back (deleting a table or user type, making one).
    std::function<void()> takeUndoSnapshot;
    // Draws the window the designer shows again, keeping the Undo history.
    std::function<void()> redisplayWindow;
    TextWidthFn textWidth = &builderTextWidth;

    // The dialogs run modally; these hooks let tests answer them.
    std::function<bool(TableDialog&)> runTableDialog;
    std::function<bool(UserTypeDialog&)> runUserTypeDialog;

    DataOverview* overview() const { return m_overview; }
    DataAppTabs* tabs() const { return m_tabs; }
    TableDialog* tableDialog() const { return m_tableDialog; }
    UserTypeDialog* userTypeDialog() const { return m_userTypeDialog; }

    void newTable();
    void newUserType();
    void editTable(int index);
    void editUserType(int index);
    void deleteTable(int index);
    void deleteUserType(int index);
    void openForm(int windowIndex);

    // Shows the overview with a list in front of the design surface.
    void showOverview(DataOverview::List list);
    bool overviewShown() const;
    // A window came onto the surface: the overview steps back.
    void windowOpened(int index);
    // The tabs show for a data application only.
    void followProject();

    // "Finish" of the wizard on a new blank project: copies the sample database and builds the
    // application.
    void finishWizard(const TWizardAnswers& answers);
    // A new "MS Access" file name: asks whether to create the file (and its folder) now and
    // does. Returns whether a file was made.
    bool offerNewDatabaseFile(const TConnectionSettings& connection);

    // Where the last "Finish" put the sample database's copy.
    QString sampleCopy() const { return m_sampleCopy; }

private:
    TDataContext context();
    void afterGeneration(DataOverview::List list);
    void showCurrentWindowAgain();

    TProject& m_project;
    TDesignerState& m_state;
    QStackedWidget* m_area;
    QWidget* m_designPage;
    DataAppTabs* m_tabs;
    DataOverview* m_overview = nullptr;
    QString m_sampleCopy;
    TableDialog* m_tableDialog = nullptr;
    UserTypeDialog* m_userTypeDialog = nullptr;
};

} // namespace kivo

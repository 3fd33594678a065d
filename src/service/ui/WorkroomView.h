#pragma once

#include "service/CustomFunctionRecords.h"

#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace kivo {

class WorkroomCustomFunctions;

// What the workroom shows of one function in its row, its labour time and its step captions.
namespace workroom {

// The row's description: every line break becomes a space, then the first 50 characters.
QString rowDescription(const QString& description);
// Labour time as hours, minutes and seconds ("00:30:15"), whatever the user's clock format.
QString labourTimeText(const QTime& time);
// How many steps are lit and where the pointer stands for a status: the steps 1 .. status + 1
// are lit and the pointer is at the last of them; a closed function shows all four done.
int litSteps(int status);

inline constexpr int kDescriptionLength = 50;
inline constexpr int kStepCount = 4;

} // namespace workroom

// The functions-in-development view: the user's current or past custom functions in rows, the
// selected one's progress, labour time and time limit, and its workroom messages. From here the
// user synchronises with the service ("Update Now"), writes to the workroom, changes a time
// limit, and exports or imports a finished function as an install folder.
class WorkroomView : public QWidget
{
    Q_OBJECT

public:
    enum class ListMode { Current, Past };
    enum class DetailTab { Status, Messages };

    static constexpr const char* kCurrentTab = "Functions in Development";
    static constexpr const char* kPastTab = "Past Functions";
    static constexpr const char* kCurrentHeading = "Current Functions:";
    static constexpr const char* kPastHeading = "Past Functions:";
    static constexpr const char* kNoFunctions = "No Custom Functions";
    static constexpr const char* kNoMessages = "No Messages";
    static constexpr const char* kMessageHint = "Write A Message To The Workroom";
    static constexpr const char* kLoading = "Please wait. Loading...";
    static constexpr const char* kSavedTo = "Custom Function saved to ";
    static constexpr const char* kCaption = "Kivo";
    // After "Update Now" the synchronisation waits this long, so that the page is on screen
    // first.
    static constexpr int kSyncDelayMs = 2000;

    explicit WorkroomView(WorkroomCustomFunctions& functions, QWidget* parent = nullptr);
    ~WorkroomView() override;

    // Shows the current or the past list afresh and selects its first function.
    void showList(ListMode mode);
    void selectFunction(int index);
    void showDetailTab(DetailTab tab);
    // "Update Now": the current list on screen at once, the synchronisation two seconds later.
    void updateNow();
    // The synchronisation itself (what the timer of "Update Now" starts).
    void synchronise();
    void sendMessage();
    void exportFunction();
    void importFunction();
    void editAccount();
    // The records changed (an order, a synchronisation, an import): the badge counts the current
    // functions again and the shown list is rebuilt, keeping the selection and the detail tab.
    void recordsChanged();

    // Where folders are asked for and messages shown; tests answer in their place.
    std::function<QString()> askFolder;
    std::function<void(const QString& text)> showMessage;
    // Whether the view is the one on screen (the main window knows), and how to bring it there.
    std::function<bool()> isOnScreen;
    std::function<void()> bringToScreen = [] {};
    // The number of current functions changed (the side bar's badge shows it).
    std::function<void(int count)> badgeChanged = [](int) {};

    ListMode listMode() const { return m_mode; }
    DetailTab detailTab() const { return m_tab; }
    int selectedIndex() const { return m_selected; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    QWidget* row(int index) const;
    QLabel* rowName(int index) const;
    QLabel* rowDescription(int index) const;
    QLabel* heading() const { return m_heading; }
    QLabel* noFunctionsLabel() const { return m_noFunctions; }
    QWidget* detailsArea() const { return m_details; }
    QLabel* stepLabel(int step) const { return m_steps[step]; }
    // The step the pointer stands at (0 .. 3), -1 when none.
    int pointerStep() const;
    QLabel* workingLabel() const { return m_working; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    QLabel* lastUpdateLabel() const { return m_lastUpdate; }
    QSpinBox* timeLimitField() const { return m_timeLimit; }
    QLabel* noMessagesLabel() const { return m_noMessages; }
    QPlainTextEdit* messageBox() const { return m_messageBox; }
    QPushButton* sendButton() const { return m_send; }
    QWidget* messageList() const { return m_messageList; }
    QToolButton* updateNowButton() const { return m_updateNow; }
    QAbstractButton* exportLink() const { return m_export; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* accountButton() const { return m_account; }
    QAbstractButton* listTab(ListMode mode) const;
    QAbstractButton* detailTabButton(DetailTab tab) const;
    QLabel* loadingPanel() const { return m_loading; }
    QTimer* syncTimer() const { return m_syncTimer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildListArea();
    QWidget* buildDetails();
    QWidget* buildStatusPage();
    QWidget* buildMessagesPage();
    std::vector<TCustomFunction>& shownList();
    TCustomFunction* selectedFunction();
    void clearRows();
    void addRow(int index, const TCustomFunction& function);
    void markSelectedRow();
    void showSteps(int status);
    void showFigures(const TCustomFunction& function);
    void rebuildMessages();
    void resetMessageBox();
    void clearMessageHint();
    void timeLimitEdited(int hours);
    void placeLoadingPanel();

    WorkroomCustomFunctions& m_functions;
    ListMode m_mode = ListMode::Current;
    DetailTab m_tab = DetailTab::Status;
    int m_selected = -1;
    bool m_filling = false;
    bool m_messageHintShown = true;

    QAbstractButton* m_currentTab = nullptr;
    QAbstractButton* m_pastTab = nullptr;
    QToolButton* m_updateNow = nullptr;
    QPushButton* m_account = nullptr;
    QWidget* m_listArea = nullptr;
    QLabel* m_heading = nullptr;
    QScrollArea* m_rowsScroll = nullptr;
    QWidget* m_rowsHolder = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<QWidget*> m_rows;
    QLabel* m_noFunctions = nullptr;
    QLabel* m_loading = nullptr;
    QPushButton* m_import = nullptr;
    QWidget* m_details = nullptr;
    QWidget* m_between = nullptr;
    QAbstractButton* m_statusTab = nullptr;
    QAbstractButton* m_messagesTab = nullptr;
    QAbstractButton* m_export = nullptr;
    QStackedWidget* m_detailPages = nullptr;
    QLabel* m_steps[workroom::kStepCount] = {};
    QLabel* m_pointers[workroom::kStepCount] = {};
    QLabel* m_working = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_lastUpdate = nullptr;
    QSpinBox* m_timeLimit = nullptr;
    QLabel* m_hoursLabel = nullptr;
    QWidget* m_messageList = nullptr;
    QVBoxLayout* m_messageLayout = nullptr;
    QLabel* m_noMessages = nullptr;
    QPlainTextEdit* m_messageBox = nullptr;
    QPushButton* m_send = nullptr;
    QTimer* m_syncTimer = nullptr;
};

} // namespace kivo

#pragma once

#include "functions/EventCatalogue.h"
#include "functions/ui/FunctionsDialogEntry.h"
#include "model/ActionsU.h"

#include <QDialog>

#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kivo {

class TForm18;
class TProject;
struct TDesignerState;

// The "Item Functions" dialog: the events of CurrentItem on the left and, for the chosen event,
// its steps on the right with "New Function", "Edit" and "Delete"; or, in the mode "Pascal
// Source Code", only the events, each opening the script editor. Steps are written into
// CurrentItem as soon as they are stored; the dialog as a whole has nothing to confirm.
class TEditItemForm : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { KivoFunctions, PascalSourceCode };

    static constexpr int kKivoWidth = 639;
    static constexpr int kKivoPanelWidth = 617;
    static constexpr int kPascalWidth = 351;
    static constexpr int kPascalPanelWidth = 329;

    TEditItemForm(TProject& project, TDesignerState& state, QWidget* parent = nullptr);
    ~TEditItemForm() override;

    bool isFor(const TProject& project, const TDesignerState& state) const
    {
        return &project == &m_project && &state == &m_state;
    }

    // Gets ready for CurrentItem: the script mode when the item holds a script, otherwise the
    // mode last used; the item's events with the first one chosen and its steps listed.
    void prepare();
    // prepare(), then shows the dialog modally in the middle of the screen. With a step
    // (an index into CurrentItem's Actions) its event and the step are chosen and the step
    // opens for editing at once, as Edit would open it: the Problems list takes the user there.
    void openForCurrentItem(int focusAction = -1);
    // Chooses the event of that step and the step itself; false for an index outside Actions.
    bool chooseStep(int action);
    // The item step works on an item that no longer exists.
    bool targetIsGone(const TKivoAction& step) const;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    QGroupBox* panel() const { return m_panel; }
    QListWidget* eventList() const { return m_events; }
    QListWidget* stepList() const { return m_steps; }
    QRadioButton* kivoFunctionsChoice() const { return m_kivoChoice; }
    QRadioButton* pascalChoice() const { return m_pascalChoice; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* moveUpButton() const { return m_moveUp; }
    QPushButton* moveDownButton() const { return m_moveDown; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    TForm18* scriptEditor() const { return m_scriptEditor; }

    // The event identifier of each event line, and the action index of each step line.
    const std::vector<int>& lineEvents() const { return m_lineEvents; }
    const std::vector<int>& lineActions() const { return m_lineActions; }

    // The three buttons; each keeps its rule for a missing choice.
    void newFunction();
    void editFunction();
    void deleteFunction();
    // Move Up / Move Down (also Alt+Up, Alt+Down) and Duplicate act on the chosen step.
    void moveSelectedStep(int delta);
    void duplicateSelectedStep();
    // A step dragged from one line to another of the step list.
    void moveStepLine(int from, int to);
    // Clicking an event line: its steps, or in script mode its script in the editor.
    void eventClicked(int line);

    // Where steps are made and changed; the Functions dialog unless replaced (tests answer in
    // its place). True when a step was stored into CurrentItem.
    std::function<bool(QWidget* parent, const FunctionsDialogRequest& request)>
        openFunctionsDialog = runFunctionsDialog;

    // Runs before each change of CurrentItem's steps, with the steps as they were and the
    // change's name ("Move step up"): the builder makes every change one undo step there.
    std::function<void(const QString& what)> beforeStepChange;

private:
    void buildLayout();
    QWidget* buildEventColumn(QWidget* parent);
    QWidget* buildStepColumn(QWidget* parent);
    void fillEventList();
    void fillStepList();
    int selectedEventLine() const;
    int selectedStepLine() const;
    void openScriptEditor(int eventLine);
    // Makes a change of CurrentItem's steps; when the steps did change, beforeStepChange has
    // seen them as they were. True when they changed.
    bool changeSteps(const QString& what, const std::function<bool()>& change);
    void centreOnScreen();

    TProject& m_project;
    TDesignerState& m_state;
    Mode m_mode = Mode::KivoFunctions;
    std::vector<int> m_lineEvents;
    std::vector<TEventEnum> m_lineKinds;
    std::vector<int> m_lineActions;
    // The new step being prepared, kept across a cancelled Functions dialog for the item it
    // was prepared for.
    TKivoAction m_prepared;
    QString m_preparedOwner;

    QGroupBox* m_panel = nullptr;
    QWidget* m_stepPart = nullptr;
    QListWidget* m_events = nullptr;
    QListWidget* m_steps = nullptr;
    QRadioButton* m_kivoChoice = nullptr;
    QRadioButton* m_pascalChoice = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_moveUp = nullptr;
    QPushButton* m_moveDown = nullptr;
    QPushButton* m_duplicate = nullptr;
    TForm18* m_scriptEditor = nullptr;
};

} // namespace kivo

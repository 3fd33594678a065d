#pragma once

#include "functions/ActionCatalogue.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kivo {

class CustomFunctionOrderForm;
class DatabaseStepPanel;
class TKivoAction;
class TProject;

// "Current State:" with a bold "Set" in green or "NOT Set" in the window text colour.
class StateMark : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kSetText = "Set";
    static constexpr const char* kNotSetText = "NOT Set";

    explicit StateMark(QWidget* parent = nullptr);
    void setSet(bool set);
    bool isSet() const { return m_set; }
    QLabel* stateLabel() const { return m_state; }

private:
    QLabel* m_state = nullptr;
    bool m_set = false;
};

// Where the condition box stands beside a panel.
enum class ConditionPlace { Below, Top, Hidden };

// The parameter panel of one entry of the Functions dialog: its boxes or tabs with the Set
// buttons and state marks of the value slots, and whatever plain parameters the action has
// (window and component lists, the mail's text, SSL and attachments, the text to save, the
// database connection, the custom function order). It stores the plain parameters; value
// slots are written by the value-source dialog the moment they are set.
class StepPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kImportText = "Import Text From An Item";
    static constexpr const char* kIncludeText = "Include Text From An Item In Your Program";
    static constexpr const char* kMessagePreset = "Message ...";
    static constexpr const char* kDataPreset = "The Text To Save Goes Here ...";
    static constexpr const char* kKeepProgramValueText =
        "Keep The Value Between Runs Of The Program";
    static constexpr const char* kProgramValueHint =
        "Other steps and formulas use the value as [[=Name]].";
    static constexpr const char* kProgramValueNameMissing =
        "Please Type The Name Of The Program Value.";
    static constexpr const char* kSslText = "Use SSL To Connect To This Server";
    static constexpr const char* kAddAttachmentText = "Add Attachment";
    static constexpr const char* kRemoveAttachmentText = "Remove Attachment";
    static constexpr const char* kClearAttachmentsText = "Clear All";
    static constexpr int kSlotCallSite = 4220;
    static constexpr int kAttachmentCallSite = 4221;
    static constexpr int kPickerCallSite = 4222;
    static constexpr int kEmailTabsPerRow = 3;

    struct Hooks
    {
        // A Set button: open the value-source dialog for the slot; true when it stored.
        std::function<bool(int slot)> setSlot;
        // "Add Attachment": ask for the file; fills display and stored text, true when chosen.
        std::function<bool(QString& display, QString& stored)> chooseAttachment;
        // The "Select form item:" dialog inserting into a text box.
        std::function<void(QPlainTextEdit* text)> pickFormItem;
    };

    StepPanel(const ActionInfo& action, const TProject& project, Hooks hooks,
              QWidget* parent = nullptr);

    const ActionInfo& action() const { return m_action; }
    ConditionPlace conditionPlace() const { return m_place; }

    // Marks every slot Set or NOT Set (edit mode on a step of this action, or not).
    void setAllMarks(bool set);
    bool slotSet(int slot) const;
    StateMark* mark(int slot) const { return m_marks.value(slot); }
    QPushButton* setButton(int slot) const { return m_buttons.value(slot); }

    // Reloads the plain parameters of a step of this action.
    void load(const TKivoAction& step);
    // Preselects a window of a window step; an unknown name changes nothing.
    void chooseWindow(const QString& name);
    // The first required parameter that is missing, its tab brought to front; empty when none.
    QString missingRequirement();
    // Writes the plain parameters (after the target keys).
    void store(TKivoAction& step) const;

    // The tab widget on which `slot` lies and that tab's index; nullptr for a box.
    QTabWidget* tabs() const { return m_tabs; }
    QTabWidget* innerTabs() const { return m_innerTabs; }
    QComboBox* windowList() const { return m_windowList; }
    QComboBox* componentList() const { return m_componentList; }
    QCheckBox* sslBox() const { return m_ssl; }
    // "Set a Program Value": its name and whether it is kept between runs.
    QLineEdit* programValueName() const { return m_programValueName; }
    QCheckBox* keepProgramValue() const { return m_keepProgramValue; }
    QPlainTextEdit* messageText() const { return m_messageText; }
    QListWidget* attachments() const { return m_attachments; }
    QPushButton* importButton() const { return m_importButton; }
    QPushButton* addAttachmentButton() const { return m_addAttachment; }
    QPushButton* removeAttachmentButton() const { return m_removeAttachment; }
    QPushButton* clearAttachmentsButton() const { return m_clearAttachments; }
    DatabaseStepPanel* database() const { return m_database; }
    CustomFunctionOrderForm* orderForm() const { return m_order; }

    void addAttachment(const QString& display, const QString& stored);

private:
    QWidget* slotPage(const TValueSlotInfo& slot, QWidget* parent);
    QWidget* slotBox(const TValueSlotInfo& slot);
    void addSlotTabs(QTabWidget* tabs, QTabWidget* outer, int outerIndex);
    QWidget* windowPage(const char* label);
    // Buttons in rows of perRow choosing the pages of tabs, whose own tab row is hidden.
    QWidget* tabChoicesInRows(QTabWidget* tabs, int perRow);
    QWidget* componentPage(const char* label);
    QWidget* textPage(const char* button, const char* preset, QPlainTextEdit*& text,
                      QPushButton*& picker);
    QWidget* attachmentsPage();
    void buildLayout();
    void onSet(int slot);
    void bringToFront(int slot);

    struct TabPlace
    {
        QTabWidget* tabs = nullptr;
        int index = 0;
        QTabWidget* outer = nullptr;
        int outerIndex = 0;
    };

    const ActionInfo& m_action;
    const TProject& m_project;
    Hooks m_hooks;
    ConditionPlace m_place = ConditionPlace::Below;
    QHash<int, StateMark*> m_marks;
    QHash<int, QPushButton*> m_buttons;
    QHash<int, TabPlace> m_tabPlaces;
    QTabWidget* m_tabs = nullptr;
    QTabWidget* m_innerTabs = nullptr;
    QComboBox* m_windowList = nullptr;
    QComboBox* m_componentList = nullptr;
    QCheckBox* m_ssl = nullptr;
    QPlainTextEdit* m_messageText = nullptr;
    QPushButton* m_importButton = nullptr;
    QListWidget* m_attachments = nullptr;
    QPushButton* m_addAttachment = nullptr;
    QPushButton* m_removeAttachment = nullptr;
    QPushButton* m_clearAttachments = nullptr;
    DatabaseStepPanel* m_database = nullptr;
    CustomFunctionOrderForm* m_order = nullptr;
    QLineEdit* m_programValueName = nullptr;
    QCheckBox* m_keepProgramValue = nullptr;
};

// The items "Hide a Component", "Show a Component" and "Move a Component" offer: the line
// text (prefix and reference) and the stored item name.
struct TComponentChoice
{
    QString text;
    QString itemName;
};
std::vector<TComponentChoice> componentChoices(const TProject& project);

} // namespace kivo

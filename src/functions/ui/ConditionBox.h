#pragma once

#include "functions/ui/ConditionLines.h"

#include <QGroupBox>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kivo {

class TKivoAction;
class TProject;

// "Use A Condition For Performing This Job": the condition a step of the functions dialog is
// guarded by. The list offers the conditions of the project's items; a text, a number or the
// database panel below it takes what the chosen condition compares with.
class ConditionBox : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Use A Condition For Performing This Job";
    static constexpr const char* kListLabel = "Only Perform This Job If:";
    static constexpr const char* kTextLabel = "Includes The Text:";
    static constexpr const char* kNumberLabel = "Is Equal To:";
    static constexpr const char* kDatabaseButtonText = "Set database details";
    static constexpr const char* kFormulaLabel = "Formula:";
    static constexpr const char* kFormulaButtonText = "Formula Editor...";
    static constexpr int kFormulaCallSite = 4405;
    static constexpr int kCompactHeight = 100;
    static constexpr int kPanelHeight = 135;
    // The functions dialog's height while a panel shows.
    static constexpr int kDialogHeightWithPanel = 413;
    static constexpr int kCheckCallSite = 4401;
    static constexpr int kChooseCallSite = 4402;
    static constexpr int kDatabaseItemCallSite = 4403;
    static constexpr int kDatabaseDetailsCallSite = 4404;

    explicit ConditionBox(const TProject& project, QWidget* parent = nullptr);

    // Shows the step's condition. The step is the one being prepared: the database panel
    // writes what it compares with into it at once, and "Set database details" edits it, so it
    // must live until the box is loaded with another step.
    void load(TKivoAction& step);
    // Writes the condition into the step ("&OK" of the functions dialog).
    void store(TKivoAction& step) const;

    // The kind of the chosen line, kNoCondition while none is chosen.
    int currentKind() const { return m_kind; }
    // Position of the chosen line in conditionLines(), -1 for none.
    int chosenLine() const;
    const QList<ConditionLine>& lines() const { return m_lines; }

    // "Set database details": edits the database keys of the step being prepared. Opens the
    // database settings dialog unless a caller puts something else here.
    std::function<void(TKivoAction& step)> editDatabaseDetails;
    // "Formula Editor...": edits the formula of the formula condition; returns the new formula
    // or nothing when cancelled. Opens the formula editor in a dialog unless a caller puts
    // something else here.
    std::function<std::optional<QString>(const QString& formula)> editFormula;

    QComboBox* conditionList() const { return m_list; }
    QLineEdit* textField() const { return m_textField; }
    QSpinBox* numberEditor() const { return m_numberEditor; }
    QComboBox* databaseItems() const { return m_databaseItems; }
    QPushButton* databaseButton() const { return m_databaseButton; }
    QWidget* textPanel() const { return m_textPanel; }
    QWidget* numberPanel() const { return m_numberPanel; }
    QWidget* databasePanel() const { return m_databasePanel; }
    QWidget* formulaPanel() const { return m_formulaPanel; }
    QLineEdit* formulaField() const { return m_formulaField; }
    QPushButton* formulaButton() const { return m_formulaButton; }

Q_SIGNALS:
    // A panel was shown: the functions dialog takes this height.
    void dialogHeightWanted(int height);

private:
    void refill();
    void onChecked();
    void onLineChosen(int index);
    void onDatabaseText(const QString& text);
    void showDatabaseComparison();
    void openDatabaseDetails();

    const TProject& m_project;
    TKivoAction* m_step = nullptr;
    QList<ConditionLine> m_lines;
    int m_kind = kNoCondition;
    bool m_filling = false;

    QComboBox* m_list = nullptr;
    QWidget* m_textPanel = nullptr;
    QLineEdit* m_textField = nullptr;
    QWidget* m_numberPanel = nullptr;
    QSpinBox* m_numberEditor = nullptr;
    QWidget* m_databasePanel = nullptr;
    QComboBox* m_databaseItems = nullptr;
    QPushButton* m_databaseButton = nullptr;
    QWidget* m_formulaPanel = nullptr;
    QLineEdit* m_formulaField = nullptr;
    QPushButton* m_formulaButton = nullptr;
};

} // namespace kivo

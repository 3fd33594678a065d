#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

namespace kivo {

class TProject;

// Where a formula is written: the formula line, the functions with one line of help and an
// example each, the items and program values to refer to (a double click puts them in at the
// cursor), and a preview that evaluates the formula with the designer's item values as the user
// types, showing the result or what is wrong.
class FormulaEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kFormulaLabel = "Formula:";
    static constexpr const char* kFunctionsLabel = "Functions (double-click to insert):";
    static constexpr const char* kReferencesLabel = "Items and program values:";
    static constexpr const char* kResultPrefix = "Result now: ";
    static constexpr const char* kErrorPrefix = "Error: ";
    static constexpr const char* kProblemPrefix = "Not a formula yet: ";

    explicit FormulaEditor(const TProject& project, QWidget* parent = nullptr);

    QString formula() const;
    void setFormula(const QString& formula);
    // Lists the project's items and program values again (the project may have changed).
    void refreshReferences();

    QLineEdit* formulaField() const { return m_formula; }
    QListWidget* functionList() const { return m_functions; }
    QListWidget* referenceList() const { return m_references; }
    QLabel* functionHelp() const { return m_functionHelp; }
    QLabel* preview() const { return m_preview; }

    // Puts text in at the cursor, as a double click on a list does.
    void insertAtCursor(const QString& text);

private:
    void updatePreview();
    void showFunctionHelp();

    const TProject& m_project;
    QLineEdit* m_formula = nullptr;
    QListWidget* m_functions = nullptr;
    QListWidget* m_references = nullptr;
    QLabel* m_functionHelp = nullptr;
    QLabel* m_preview = nullptr;
};

} // namespace kivo

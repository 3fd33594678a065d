/*
 * Builds a formula-writing widget around a line edit, and every change to that line is parsed and
 * evaluated against the project. The preview label shows a result, an evaluation error or a parse
 * problem. The function list is filled once from formula::formulaFunctions, and each line stores
 * both the text to insert and the bare name used to find its help again. refreshReferences fills
 * the reference list from the project's windows, items and program values. A double click on
 * either list inserts that line's stored text at the cursor. m_project is held by reference, so
 * the project must outlive the editor.
 */
#include "functions/ui/FormulaEditor.h"

#include "formula/Formula.h"
#include "functions/FormulaSupport.h"
#include "model/GlobalValuesU.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// kInsertRole holds the text a double click inserts, on lines of both lists; kFunctionRole is set
// only on function lines, as the key for showFunctionHelp.
constexpr int kInsertRole = Qt::UserRole;
constexpr int kFunctionRole = Qt::UserRole + 1;

// The label and prefix constants are plain char pointers, converted here as Latin-1.
QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

FormulaEditor::FormulaEditor(const TProject& project, QWidget* parent)
    : QWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("FormulaEditor"));
    m_formula = new QLineEdit(this);
    m_formula->setObjectName(QStringLiteral("formula"));
    m_formula->setPlaceholderText(QStringLiteral("e.g. ROUND([[MainWindow.Bill]] * 12.5%; 2)"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("formulaPreview"));
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_functions = new QListWidget(this);
    m_functions->setObjectName(QStringLiteral("formulaFunctions"));
    // Each line shows "name(arguments)" but inserts only the name and an opening parenthesis;
    // ROUND, for example, inserts "ROUND(" and the user types the arguments.
    for (const formula::FormulaFunctionHelp& function : formula::formulaFunctions()) {
        auto* line = new QListWidgetItem(
            QStringLiteral("%1(%2)").arg(function.name, function.arguments), m_functions);
        line->setToolTip(function.help);
        line->setData(kInsertRole, function.name + QLatin1Char('('));
        line->setData(kFunctionRole, function.name);
    }
    m_functionHelp = new QLabel(this);
    m_functionHelp->setObjectName(QStringLiteral("functionHelp"));
    m_functionHelp->setWordWrap(true);
    // Two lines of height are reserved even while no help is shown.
    m_functionHelp->setMinimumHeight(fontMetrics().lineSpacing() * 2);

    m_references = new QListWidget(this);
    m_references->setObjectName(QStringLiteral("formulaReferences"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(latin(kFunctionsLabel), this), 0, 0);
    grid->addWidget(new QLabel(latin(kReferencesLabel), this), 0, 1);
    grid->addWidget(m_functions, 1, 0);
    grid->addWidget(m_references, 1, 1);
    grid->addWidget(m_functionHelp, 2, 0, 1, 2);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(latin(kFormulaLabel), this));
    column->addWidget(m_formula);
    column->addWidget(m_preview);
    column->addLayout(grid, 1);

    // Every keystroke re-parses and re-evaluates the formula.
    connect(m_formula, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    connect(m_functions, &QListWidget::currentRowChanged, this, [this] { showFunctionHelp(); });
    // One handler serves both lists because both keep their insert text under kInsertRole.
    for (QListWidget* list : {m_functions, m_references}) {
        connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* line) {
            insertAtCursor(line->data(kInsertRole).toString());
        });
    }
    // References are listed once here; later project changes appear only after another
    // refreshReferences call.
    refreshReferences();
    updatePreview();
}

QString FormulaEditor::formula() const
{
    return m_formula->text();
}

void FormulaEditor::setFormula(const QString& formula)
{
    m_formula->setText(formula);
    updatePreview();
}

void FormulaEditor::refreshReferences()
{
    // Clearing first keeps repeated calls from doubling the list. Items come window by window in
    // project order; window Main with item Bill gives "[[Main.Bill]]".
    m_references->clear();
    for (const TWindow& window : m_project.ArrWindows) {
        for (const TItem& item : window.ArrItems) {
            const QString reference = QStringLiteral("[[%1.%2]]").arg(window.Name, item.Name);
            auto* line = new QListWidgetItem(reference, m_references);
            line->setData(kInsertRole, reference);
        }
    }
    // Program values use the "[[=name]]" form; the displayed line adds a marker, but only the bare
    // reference is inserted.
    for (const QString& name : programValueNames(m_project)) {
        const QString reference = QStringLiteral("[[=%1]]").arg(name);
        auto* line =
            new QListWidgetItem(QStringLiteral("%1  (program value)").arg(reference), m_references);
        line->setData(kInsertRole, reference);
    }
}

void FormulaEditor::insertAtCursor(const QString& text)
{
    // QLineEdit::insert replaces any selected text; giving focus back lets the user keep typing.
    m_formula->insert(text);
    m_formula->setFocus();
}

void FormulaEditor::updatePreview()
{
    const QString text = m_formula->text();
    // A blank or whitespace-only formula clears the preview instead of reporting a problem.
    if (text.trimmed().isEmpty()) {
        m_preview->setText(QString());
        return;
    }
    // There are three outcomes, checked in order: a parse problem, an evaluation error (plain
    // words plus its code in parentheses), or the result as text. The environment is built afresh
    // from the project on each call.
    const auto parsed = formula::parseFormula(text);
    if (!parsed->isValid()) {
        m_preview->setText(latin(kProblemPrefix) + parsed->problem());
        return;
    }
    DesignerFormulaEnvironment environment(m_project);
    const formula::FormulaValue result = parsed->evaluate(environment);
    if (result.isError()) {
        m_preview->setText(
            latin(kErrorPrefix) +
            QStringLiteral("%1 (%2)").arg(formula::errorInPlainWords(result.errorValue()),
                                          formula::errorCode(result.errorValue())));
        return;
    }
    m_preview->setText(latin(kResultPrefix) + result.toText());
}

void FormulaEditor::showFunctionHelp()
{
    // With no current function the help is cleared.
    const QListWidgetItem* line = m_functions->currentItem();
    if (!line) {
        m_functionHelp->clear();
        return;
    }
    // The function is found by its stored name, not by row. If no name matches, the previous help
    // text stays.
    const QString name = line->data(kFunctionRole).toString();
    for (const formula::FormulaFunctionHelp& function : formula::formulaFunctions()) {
        if (function.name != name)
            continue;
        QString help = function.help + QStringLiteral("  Example: ") + function.example;
        // " gives ..." is added only when the function has an example result.
        if (!function.exampleResult.isEmpty())
            help += QStringLiteral(" gives ") + function.exampleResult;
        m_functionHelp->setText(help);
        return;
    }
}

} // namespace kivo

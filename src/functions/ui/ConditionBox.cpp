/*
 * A checkable group box that edits the condition guarding one step. Its combo box lists the
 * project's conditionLines, and choosing a line shows at most one of four panels (text, number,
 * database comparison, formula), resizes the box and may ask the dialog for more height. load
 * binds the step and restores the stored condition; store writes it back. Unlike the other panels,
 * the database panel writes into the bound step as the user types, so load must come before any
 * database edit. Checking or unchecking the box refills the list and drops the chosen line.
 */
#include "functions/ui/ConditionBox.h"

#include "database/ui/DBSettingsF.h"
#include "functions/ui/FormulaEditor.h"
#include "model/ActionsU.h"
#include "reporting/Guard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace kivo {

namespace {

// Moves the field into a new row panel beside its label. Callers create the field without a
// parent, and the panel owns it afterwards.
QWidget* panelWithLabel(const char* text, QWidget* field, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* label = new QLabel(QString::fromLatin1(text), panel);
    label->setBuddy(field);
    field->setParent(panel);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(field, 1);
    return panel;
}

} // namespace

ConditionBox::ConditionBox(const TProject& project, QWidget* parent)
    : QGroupBox(QString::fromLatin1(kTitle), parent), m_project(project)
{
    setObjectName(QStringLiteral("ConditionBox"));
    setCheckable(true);
    // Starts unchecked and compact; load sets the real state.
    setChecked(false);

    auto* listLabel = new QLabel(QString::fromLatin1(kListLabel), this);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("conditionList"));
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_list->setMinimumContentsLength(20);
    listLabel->setBuddy(m_list);

    m_textField = new QLineEdit;
    m_textPanel = panelWithLabel(kTextLabel, m_textField, this);

    m_numberEditor = new QSpinBox;
    // The condition compares with any number; the editor sets no bounds of its own.
    m_numberEditor->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_numberPanel = panelWithLabel(kNumberLabel, m_numberEditor, this);

    m_databasePanel = new QWidget(this);
    m_databaseItems = new QComboBox(m_databasePanel);
    m_databaseItems->setObjectName(QStringLiteral("databaseItems"));
    // Editable so a literal can be typed. NoInsert keeps typed text out of the item list, which
    // onDatabaseText relies on to tell item names from literals.
    m_databaseItems->setEditable(true);
    m_databaseItems->setInsertPolicy(QComboBox::NoInsert);
    m_databaseButton = new QPushButton(QString::fromLatin1(kDatabaseButtonText), m_databasePanel);
    m_databaseButton->setAutoDefault(false);
    auto* databaseRow = new QHBoxLayout(m_databasePanel);
    databaseRow->setContentsMargins(0, 0, 0, 0);
    databaseRow->addWidget(m_databaseItems, 1);
    databaseRow->addWidget(m_databaseButton);

    m_formulaPanel = new QWidget(this);
    auto* formulaLabel = new QLabel(QString::fromLatin1(kFormulaLabel), m_formulaPanel);
    m_formulaField = new QLineEdit(m_formulaPanel);
    m_formulaField->setObjectName(QStringLiteral("conditionFormula"));
    m_formulaField->setPlaceholderText(QStringLiteral("e.g. [[MainWindow.Age]] >= 18"));
    formulaLabel->setBuddy(m_formulaField);
    m_formulaButton = new QPushButton(QString::fromLatin1(kFormulaButtonText), m_formulaPanel);
    m_formulaButton->setAutoDefault(false);
    auto* formulaRow = new QHBoxLayout(m_formulaPanel);
    formulaRow->setContentsMargins(0, 0, 0, 0);
    formulaRow->addWidget(formulaLabel);
    formulaRow->addWidget(m_formulaField, 1);
    formulaRow->addWidget(m_formulaButton);

    auto* listRow = new QHBoxLayout;
    listRow->addWidget(listLabel);
    listRow->addWidget(m_list, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(listRow);
    column->addWidget(m_textPanel);
    column->addWidget(m_numberPanel);
    column->addWidget(m_databasePanel);
    column->addWidget(m_formulaPanel);
    column->addStretch(1);

    // No line is chosen yet, so every panel starts hidden and the box at its compact height.
    m_formulaPanel->hide();
    m_textPanel->hide();
    m_numberPanel->hide();
    m_databasePanel->hide();
    setFixedHeight(kCompactHeight);

    // Each handler runs inside guarded with its own call-site number from the header.
    connect(this, &QGroupBox::toggled, this,
            [this] { guarded(kCheckCallSite, [&] { onChecked(); }); });
    connect(m_list, &QComboBox::currentIndexChanged, this,
            [this](int index) { guarded(kChooseCallSite, [&] { onLineChosen(index); }); });
    connect(m_databaseItems, &QComboBox::editTextChanged, this, [this](const QString& text) {
        guarded(kDatabaseItemCallSite, [&] { onDatabaseText(text); });
    });
    connect(m_databaseButton, &QPushButton::clicked, this,
            [this] { guarded(kDatabaseDetailsCallSite, [&] { openDatabaseDetails(); }); });

    connect(m_formulaButton, &QPushButton::clicked, this, [this] {
        guarded(kFormulaCallSite, [&] {
            // A caller may clear editFormula, and then the button does nothing. A returned nullopt
            // leaves the field as it was.
            if (!editFormula)
                return;
            if (const auto edited = editFormula(m_formulaField->text()))
                m_formulaField->setText(*edited);
        });
    });
    // Default editor: a modal dialog around a FormulaEditor seeded with the field's text. Only OK
    // returns the edited formula.
    editFormula = [this](const QString& formula) -> std::optional<QString> {
        QDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("The Formula Of The Condition"));
        auto* editor = new FormulaEditor(m_project, &dialog);
        editor->setFormula(formula);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        auto* column = new QVBoxLayout(&dialog);
        column->addWidget(editor, 1);
        column->addWidget(buttons);
        dialog.resize(720, 460);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return editor->formula();
    };

    // Default database editor: the database settings dialog edits the bound step in place.
    editDatabaseDetails = [this](TKivoAction& step) {
        TfmDBSettings settings(m_project, this);
        settings.edit(step);
    };

    // Fills the list after the handlers are connected. Because refill blocks signals, none of them
    // runs.
    refill();
}

int ConditionBox::chosenLine() const
{
    return m_list->currentIndex();
}

void ConditionBox::refill()
{
    // Rebuilds the lines and the database choices from the project and leaves nothing chosen. Both
    // combo boxes are signal-blocked and m_filling is set, so refilling never reaches onLineChosen
    // or writes into the step.
    const QSignalBlocker quiet(m_list);
    m_filling = true;
    m_lines = conditionLines(m_project);
    m_list->clear();
    for (const ConditionLine& line : m_lines) {
        m_list->addItem(line.text);
        // Each line's full text is also its tooltip.
        m_list->setItemData(m_list->count() - 1, line.text, Qt::ToolTipRole);
    }
    // The open list is as wide as its longest line, however narrow the box: a condition on
    // "…Number Field MainWindow.Tip" must not end before the item it names.
    m_list->view()->setMinimumWidth(m_list->view()->sizeHintForColumn(0) +
                                    m_list->view()->verticalScrollBar()->sizeHint().width() +
                                    2 * m_list->view()->frameWidth());
    // Resetting to -1 with signals blocked does not run onLineChosen, so m_kind is reset here by
    // hand.
    m_list->setCurrentIndex(-1);
    m_kind = kNoCondition;

    const QSignalBlocker quietItems(m_databaseItems);
    m_databaseItems->clear();
    m_databaseItems->addItems(databaseCompareChoices(m_project));
    m_databaseItems->setCurrentIndex(-1);
    // The edit text is emptied so the comparison of an earlier step is not shown.
    m_databaseItems->setEditText(QString());
    m_filling = false;
}

void ConditionBox::onChecked()
{
    // Runs for both checking and unchecking: the list is rebuilt, the choice cleared and every
    // panel hidden.
    refill();
    m_textPanel->hide();
    m_numberPanel->hide();
    m_databasePanel->hide();
    m_formulaPanel->hide();
    setFixedHeight(kCompactHeight);
}

void ConditionBox::onLineChosen(int index)
{
    // Index -1 arrives when the list is cleared. It, and any index past the lines, leaves the
    // current state alone.
    if (index < 0 || index >= m_lines.size())
        return;
    m_textPanel->hide();
    m_numberPanel->hide();
    m_databasePanel->hide();
    m_formulaPanel->hide();
    m_kind = m_lines.at(index).kind;
    QWidget* panel = nullptr;
    // The formula kind is tested first, then text, number and database. A kind that none of them
    // claims gets no panel.
    if (m_kind == kFormulaIsTrue)
        panel = m_formulaPanel;
    else if (conditionHasText(m_kind))
        panel = m_textPanel;
    else if (conditionHasNumber(m_kind))
        panel = m_numberPanel;
    else if (m_kind == kDatabaseValueEquals)
        panel = m_databasePanel;
    // Without a panel the box shrinks, but dialogHeightWanted is not emitted, so the dialog keeps
    // its height.
    if (!panel) {
        setFixedHeight(kCompactHeight);
        return;
    }
    panel->show();
    setFixedHeight(kPanelHeight);
    // The database panel is refreshed from the bound step each time it is shown.
    if (panel == m_databasePanel)
        showDatabaseComparison();
    Q_EMIT dialogHeightWanted(kDialogHeightWithPanel);
}

void ConditionBox::showDatabaseComparison()
{
    // Before load no step is bound, so the panel keeps whatever text it has.
    if (!m_step)
        return;
    const QString component = m_step->ParamsS.value(QStringLiteral("ConditionComponentToCompare"));
    const QSignalBlocker quiet(m_databaseItems);
    // A stored component wins over a literal. If the component is no longer in the list, findText
    // gives -1 and the name still shows as edit text. Signals are blocked so showing the stored
    // values does not write them back.
    if (!component.isEmpty()) {
        const int found = m_databaseItems->findText(component);
        m_databaseItems->setCurrentIndex(found);
        m_databaseItems->setEditText(component);
    } else {
        m_databaseItems->setCurrentIndex(-1);
        m_databaseItems->setEditText(
            m_step->ParamsS.value(QStringLiteral("ConditionValueToCompare")));
    }
}

void ConditionBox::onDatabaseText(const QString& text)
{
    // Ignores text set while refilling or before a step is bound.
    if (m_filling || !m_step)
        return;
    // A line of the list names an item to compare with; anything else is a literal.
    if (m_databaseItems->findText(text) >= 0) {
        // A listed name becomes the component. The literal key keeps its last value, which the
        // non-empty component outranks when the panel is shown again.
        m_step->ParamsS.insert(QStringLiteral("ConditionComponentToCompare"), text);
    } else {
        // Any other text, e.g. "42", clears the component so that the literal is what counts.
        m_step->ParamsS.insert(QStringLiteral("ConditionComponentToCompare"), QString());
        m_step->ParamsS.insert(QStringLiteral("ConditionValueToCompare"), text);
    }
}

void ConditionBox::openDatabaseDetails()
{
    // Needs both a bound step and an editor; otherwise the click does nothing.
    if (m_step && editDatabaseDetails)
        editDatabaseDetails(*m_step);
}

void ConditionBox::load(TKivoAction& step)
{
    // Bound first, because choosing a line below runs onLineChosen, which reads the step for the
    // database panel.
    m_step = &step;
    // A step without ConditionID reads as having no condition.
    const int stored = step.ParamsI.value(QStringLiteral("ConditionID"), kNoCondition);
    {
        // Signals are blocked so setChecked does not reach onChecked through toggled. onChecked is
        // then called once directly, whether or not the state changed.
        const QSignalBlocker quiet(this);
        setChecked(stored != kNoCondition);
    }
    onChecked();
    const QString itemName = step.ParamsS.value(QStringLiteral("ConditionParam3"));
    // Lines are matched by both kind and item name, since one kind appears once per item. Changing
    // the index from -1 runs onLineChosen, which sets m_kind and shows the panel. If no line
    // matches, nothing is chosen and m_kind stays kNoCondition.
    for (int index = 0; index < m_lines.size(); ++index) {
        if (m_lines.at(index).kind == stored && m_lines.at(index).itemName == itemName) {
            m_list->setCurrentIndex(index);
            break;
        }
    }
    // The fields are filled from the stored kind even when no line matched.
    if (stored == kFormulaIsTrue)
        m_formulaField->setText(step.ParamsS.value(QStringLiteral("ConditionParam1")));
    else if (conditionHasText(stored))
        m_textField->setText(step.ParamsS.value(QStringLiteral("ConditionParam1")));
    else if (conditionHasNumber(stored))
        m_numberEditor->setValue(step.ParamsI.value(QStringLiteral("ConditionParam2")));
}

void ConditionBox::store(TKivoAction& step) const
{
    const int index = m_list->currentIndex();
    // Unchecked, no kind and nothing chosen all store as no condition; the other Condition keys
    // stay as they were.
    if (!isChecked() || m_kind == kNoCondition || index < 0) {
        step.ParamsI.insert(QStringLiteral("ConditionID"), kNoCondition);
        // A checked box without a chosen line names no item either.
        if (isChecked())
            step.ParamsS.insert(QStringLiteral("ConditionParam3"), QString());
        return;
    }
    step.ParamsI.insert(QStringLiteral("ConditionID"), m_kind);
    // Param3 names the line's item: empty for the formula line and kDatabaseConditionItem for the
    // database line, which is what load matches against.
    step.ParamsS.insert(QStringLiteral("ConditionParam3"), m_lines.at(index).itemName);
    // Only the key the kind uses is written. The database comparison was already written by
    // onDatabaseText. A key of an earlier kind, e.g. an old ConditionParam1 after switching to a
    // number kind, stays in the step.
    if (m_kind == kFormulaIsTrue)
        step.ParamsS.insert(QStringLiteral("ConditionParam1"), m_formulaField->text());
    else if (conditionHasText(m_kind))
        step.ParamsS.insert(QStringLiteral("ConditionParam1"), m_textField->text());
    else if (conditionHasNumber(m_kind))
        step.ParamsI.insert(QStringLiteral("ConditionParam2"), m_numberEditor->value());
}

} // namespace kivo

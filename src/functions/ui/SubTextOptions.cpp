/*
 * Builds the sub-text block and keeps the enabled states of its widgets in step with its five
 * check boxes. load copies a TValueSlot's sub-text flags and texts into the widgets, and store
 * copies them back, field for field. applyRules is the only place that enables or greys widgets;
 * it runs after construction, on every toggle and after each load.
 */
#include "functions/ui/SubTextOptions.h"

#include "functions/ValueSlot.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kivo {

namespace {

QCheckBox* checkBox(const char* text, QWidget* parent)
{
    return new QCheckBox(QString::fromLatin1(text), parent);
}

QLabel* label(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

} // namespace

// Every widget is parented to the block or to one of its group boxes, so Qt deletes them with the
// block; the member pointers are never deleted by hand.
SubTextOptions::SubTextOptions(bool startsAtEdges, QWidget* parent) : QWidget(parent)
{
    m_subText = checkBox(kSubTextText, this);

    m_startGroup = new QGroupBox(QString::fromLatin1(kStartGroupText), this);
    m_fromBeginning = checkBox(kFromBeginningText, m_startGroup);
    m_afterLabel = label(kAfterText, m_startGroup);
    m_afterField = new QLineEdit(m_startGroup);
    m_afterLabel->setBuddy(m_afterField);
    auto* startColumn = new QVBoxLayout(m_startGroup);
    startColumn->addWidget(m_fromBeginning);
    startColumn->addWidget(m_afterLabel);
    startColumn->addWidget(m_afterField);

    m_stopGroup = new QGroupBox(QString::fromLatin1(kStopGroupText), this);
    m_toEnd = checkBox(kToEndText, m_stopGroup);
    m_stopLabel = label(kStopText, m_stopGroup);
    m_stopField = new QLineEdit(m_stopGroup);
    m_stopLabel->setBuddy(m_stopField);
    auto* stopColumn = new QVBoxLayout(m_stopGroup);
    stopColumn->addWidget(m_toEnd);
    stopColumn->addWidget(m_stopLabel);
    stopColumn->addWidget(m_stopField);

    m_addBefore = checkBox(kAddBeforeText, this);
    m_beforeLabel = label(kTextToAddText, this);
    m_beforeField = new QLineEdit(this);
    m_beforeLabel->setBuddy(m_beforeField);
    m_addAfter = checkBox(kAddAfterText, this);
    m_endLabel = label(kTextToAddText, this);
    m_endField = new QLineEdit(this);
    m_endLabel->setBuddy(m_endField);

    // Row 0 spreads the sub-text box over all four columns, row 1 puts the start and stop groups
    // side by side, and row 3 holds the label and field pairs. Stretching columns 1 and 3 gives
    // the spare width to the fields.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_subText, 0, 0, 1, 4);
    grid->addWidget(m_startGroup, 1, 0, 1, 2);
    grid->addWidget(m_stopGroup, 1, 2, 1, 2);
    grid->addWidget(m_addBefore, 2, 0, 1, 2);
    grid->addWidget(m_addAfter, 2, 2, 1, 2);
    grid->addWidget(m_beforeLabel, 3, 0);
    grid->addWidget(m_beforeField, 3, 1);
    grid->addWidget(m_endLabel, 3, 2);
    grid->addWidget(m_endField, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // These are set before the toggled connections exist, so no signal fires; the explicit
    // applyRules call below sets the first enabled states.
    m_fromBeginning->setChecked(startsAtEdges);
    m_toEnd->setChecked(startsAtEdges);

    for (QCheckBox* box : {m_subText, m_fromBeginning, m_toEnd, m_addBefore, m_addAfter})
        connect(box, &QCheckBox::toggled, this, [this] { applyRules(); });
    applyRules();
}

// A start or stop field is usable only when sub-text is on and its edge box is off. With sub-text
// on, checking from-beginning greys the after field, and unchecking it enables the field again.
// The added-text fields follow only their own check boxes.
void SubTextOptions::applyRules()
{
    const bool partOnly = m_subText->isChecked();
    m_startGroup->setEnabled(partOnly);
    m_stopGroup->setEnabled(partOnly);
    const bool afterText = partOnly && !m_fromBeginning->isChecked();
    m_afterLabel->setEnabled(afterText);
    m_afterField->setEnabled(afterText);
    const bool stopText = partOnly && !m_toEnd->isChecked();
    m_stopLabel->setEnabled(stopText);
    m_stopField->setEnabled(stopText);
    m_beforeLabel->setEnabled(m_addBefore->isChecked());
    m_beforeField->setEnabled(m_addBefore->isChecked());
    m_endLabel->setEnabled(m_addAfter->isChecked());
    m_endField->setEnabled(m_addAfter->isChecked());
}

// setChecked emits toggled only on a change, so the closing applyRules covers a load that changes
// no box.
void SubTextOptions::load(const TValueSlot& slot)
{
    m_subText->setChecked(slot.subTextOnly);
    m_fromBeginning->setChecked(slot.startAtBeginning);
    m_toEnd->setChecked(slot.copyToEnd);
    m_addBefore->setChecked(slot.addPrefix);
    m_addAfter->setChecked(slot.addSuffix);
    m_afterField->setText(slot.startAfterText);
    m_stopField->setText(slot.stopAtText);
    m_beforeField->setText(slot.prefixText);
    m_endField->setText(slot.suffixText);
    applyRules();
}

// Writes every flag and text whatever is enabled, so the text of a greyed field survives in the
// slot.
void SubTextOptions::store(TValueSlot& slot) const
{
    slot.subTextOnly = m_subText->isChecked();
    slot.startAtBeginning = m_fromBeginning->isChecked();
    slot.copyToEnd = m_toEnd->isChecked();
    slot.addPrefix = m_addBefore->isChecked();
    slot.addSuffix = m_addAfter->isChecked();
    slot.startAfterText = m_afterField->text();
    slot.stopAtText = m_stopField->text();
    slot.prefixText = m_beforeField->text();
    slot.suffixText = m_endField->text();
}

} // namespace kivo

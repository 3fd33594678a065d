/*
 * Edits a list's items as plain text, one item per line, with a list below that gives each line a
 * "checked by default" box. Every change of the text rebuilds the boxes from the current lines.
 * Their states come from the checked list given to the constructor, fitted to the line count by
 * carriedCheckStates. The caller reads the result through lines() and checkedStates(), whose
 * entries line up by position.
 */
#include "designer/ui/CheckListItemsDialog.h"

#include "designer/ui/DialogButtons.h"

#include "designer/ListEditing.h"
#include "reporting/Guard.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kivo {

namespace {
constexpr int kRebuildCallSite = 3703;
} // namespace

// Kept above other windows by WindowStaysOnTopHint; m_itemStates holds the checked list exactly as
// it was passed in.
CheckListItemsDialog::CheckListItemsDialog(const QStringList& lines, const QList<bool>& checked,
                                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_itemStates(checked)
{
    setWindowTitle(QStringLiteral("Check List Items"));
    setObjectName(QStringLiteral("CheckListItemsDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(kDialogSpacing);

    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    heading->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Edit Check List Items:"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto* textHeading = new QHBoxLayout;
    textHeading->addWidget(new QLabel(QStringLiteral("Check List Items:"), this));
    textHeading->addStretch(1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Count"));
    textHeading->addWidget(m_count);
    column->addLayout(textHeading);
    m_editor = new QPlainTextEdit(this);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The lines are joined with newlines, so each item is one editor line.
    m_editor->setPlainText(lines.join(QLatin1Char('\n')));
    column->addWidget(m_editor, 1);

    column->addWidget(new QLabel(QStringLiteral("Items Checked By Default:"), this));
    m_checks = new QListWidget(this);
    column->addWidget(m_checks, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(standardSaveButtons(this, QStringLiteral("Save List")));
    column->addLayout(buttons);

    // Every edit of the text rebuilds all the boxes, inside guarded.
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { guarded(kRebuildCallSite, [&] { rebuildChecks(); }); });
    // Built once up front, so the boxes and the count show before any edit.
    rebuildChecks();
    resize(340, 420);
    // Centred on the primary screen's available area; with no primary screen the dialog stays
    // where it was placed.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QStringList CheckListItemsDialog::lines() const
{
    return editorLines(m_editor->toPlainText());
}

QList<bool> CheckListItemsDialog::checkedStates() const
{
    QList<bool> states;
    // One entry per row in row order, which matches lines() as of the last rebuild.
    for (int i = 0; i < m_checks->count(); ++i)
        states.append(m_checks->item(i)->checkState() == Qt::Checked);
    return states;
}

void CheckListItemsDialog::rebuildChecks()
{
    const QStringList entries = lines();
    // The states come from m_itemStates, fitted by carriedCheckStates to the line count; the loop
    // reads one state for each line.
    const QList<bool> states = carriedCheckStates(m_itemStates, entries.size());
    // clear deletes the old rows before the new ones are made.
    m_checks->clear();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto* row = new QListWidgetItem(
            QStringLiteral("Checked by Default (") + entries[i] + QLatin1Char(')'), m_checks);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(states[i] ? Qt::Checked : Qt::Unchecked);
    }
    // The count is the number of lines that lines() gives, which is also the number of boxes.
    m_count->setText(QString::number(entries.size()));
}

} // namespace kivo

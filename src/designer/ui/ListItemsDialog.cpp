/*
 * Shows a list's entries in a plain text editor, one per line, with a count label kept up to date
 * on each edit. lines() parses the editor text through editorLines, so the count and the saved
 * result come from the same parsing.
 */
#include "designer/ui/ListItemsDialog.h"

#include "designer/ui/DialogButtons.h"

#include "designer/ListEditing.h"
#include "reporting/Guard.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {
constexpr int kCountCallSite = 3702;
} // namespace

ListItemsDialog::ListItemsDialog(const QStringList& lines, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("List Items"));
    setObjectName(QStringLiteral("ListItemsDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(kDialogSpacing);
    m_editor = new QPlainTextEdit(this);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Joining with newlines turns each entry into one editor line.
    m_editor->setPlainText(lines.join(QLatin1Char('\n')));
    column->addWidget(m_editor, 1);

    auto* row = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Count"));
    row->addWidget(m_count);
    row->addStretch(1);
    row->addWidget(standardSaveButtons(this, QStringLiteral("Save")));
    column->addLayout(row);

    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { guarded(kCountCallSite, [&] { showCount(); }); });
    // Called once directly because setPlainText ran before the connection was made, so no
    // textChanged carried the initial lines to showCount.
    showCount();
    resize(300, 320);
}

QStringList ListItemsDialog::lines() const
{
    return editorLines(m_editor->toPlainText());
}

void ListItemsDialog::showCount()
{
    // The count is the size of the parsed list, not the editor's raw block count.
    m_count->setText(QStringLiteral("Count: ") + QString::number(lines().size()));
}

} // namespace kivo

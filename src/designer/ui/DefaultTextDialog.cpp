/*
 * Shows a Text Box's starting text in an unwrapped, scrollable editor and hands each
 * single-character key press in it to defaultTextAccepts before the editor sees it. lines() splits
 * the edited text with editorLines.
 */
#include "designer/ui/DefaultTextDialog.h"

#include "designer/ui/DialogButtons.h"

#include "designer/ListEditing.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

DefaultTextDialog::DefaultTextDialog(const QString& text, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Default Text"));
    setObjectName(QStringLiteral("DefaultTextDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(kDialogSpacing);
    m_editor = new QPlainTextEdit(this);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Windows line endings become plain newlines and one trailing newline is dropped, so
    // "a\r\nb\r\n" shows as the two lines "a" and "b" with no empty third line.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    m_editor->setPlainText(shown);
    // Routes the editor's key presses through eventFilter below.
    m_editor->installEventFilter(this);
    column->addWidget(m_editor, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(standardSaveButtons(this, QStringLiteral("Save")));
    column->addLayout(row);
    resize(320, 260);
}

QStringList DefaultTextDialog::lines() const
{
    return editorLines(m_editor->toPlainText());
}

bool DefaultTextDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without a character (arrows, Delete, Home) always pass.
        if (text.size() == 1 &&
            !defaultTextAccepts(text.front(), key->modifiers() & Qt::ControlModifier))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kivo

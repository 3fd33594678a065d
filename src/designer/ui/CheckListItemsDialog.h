#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace kivo {

// "Check List Items": the entries of a check list, one per line, and below them which of them
// are checked by default.
class CheckListItemsDialog : public QDialog
{
    Q_OBJECT

public:
    CheckListItemsDialog(const QStringList& lines, const QList<bool>& checked,
                         QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QListWidget* checks() const { return m_checks; }
    QLabel* countLabel() const { return m_count; }
    QStringList lines() const;
    QList<bool> checkedStates() const;

private:
    void rebuildChecks();

    // The states of the item's entries when the dialog opened: lines keep them by position.
    QList<bool> m_itemStates;
    QPlainTextEdit* m_editor;
    QListWidget* m_checks;
    QLabel* m_count;
};

} // namespace kivo

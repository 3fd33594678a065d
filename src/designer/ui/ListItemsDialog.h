#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

namespace kivo {

// "List Items": the entries of a list, one per line, with their count.
class ListItemsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ListItemsDialog(const QStringList& lines, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* countLabel() const { return m_count; }
    QStringList lines() const;

private:
    void showCount();

    QPlainTextEdit* m_editor;
    QLabel* m_count;
};

} // namespace kivo

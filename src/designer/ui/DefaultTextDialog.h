#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace kivo {

// "Default Text": the text a Text Box starts with. Typed characters are filtered; pasted text
// is kept whole.
class DefaultTextDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DefaultTextDialog(const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QStringList lines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_editor;
};

} // namespace kivo

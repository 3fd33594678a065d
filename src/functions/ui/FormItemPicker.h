#pragma once

#include <QDialog>

class QDialogButtonBox;
class QPlainTextEdit;
class QTreeWidget;

namespace kivo {

class TProject;

// "Select form item:": the items whose current value a text can take, with their reference and
// current value, sorted by name. "&OK" gives "[[Window.Item]]" of the chosen line.
class FormItemPicker : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Select form item:";

    explicit FormItemPicker(const TProject& project, QWidget* parent = nullptr);

    // The chosen reference wrapped as "[[...]]", empty when no line is chosen.
    QString chosenReference() const;
    QTreeWidget* list() const { return m_list; }
    QDialogButtonBox* buttons() const { return m_buttons; }

    // Runs the picker and inserts the chosen reference into the text at the caret.
    static void insertInto(const TProject& project, QPlainTextEdit* text, QWidget* parent);

private:
    QTreeWidget* m_list = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace kivo

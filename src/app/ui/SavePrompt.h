#pragma once

#include <QDialog>

class QCommandLinkButton;
class QLabel;

namespace kivo {

// The answer the user gave to the question whether to save unsaved changes first.
enum class SavePromptAnswer { Save, DontSave, Cancel };

// "Save Changes?": asked before the open project is closed, replaced or left. Three large
// buttons, each with a line saying what it does; closing the prompt any other way is the same
// as going back.
class SavePrompt : public QDialog
{
    Q_OBJECT

public:
    explicit SavePrompt(const QString& projectTitle, QWidget* parent = nullptr);

    SavePromptAnswer answer() const { return m_answer; }
    QCommandLinkButton* button(SavePromptAnswer which) const;
    QLabel* message() const { return m_message; }

    // Shows the prompt modally and returns the answer.
    static SavePromptAnswer ask(const QString& projectTitle, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(SavePromptAnswer answer);

    SavePromptAnswer m_answer = SavePromptAnswer::Cancel;
    QLabel* m_message = nullptr;
    QCommandLinkButton* m_save = nullptr;
    QCommandLinkButton* m_dontSave = nullptr;
    QCommandLinkButton* m_cancel = nullptr;
};

} // namespace kivo

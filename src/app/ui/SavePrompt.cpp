/*
 * Builds the modal "Save Changes?" dialog: a plain-text message naming the project and three
 * command-link buttons, each wired through choose(), which records the answer and then accepts or
 * rejects. ask() builds one on the stack, runs it with exec() and reads the recorded answer back.
 */
#include "app/ui/SavePrompt.h"

#include "reporting/Guard.h"

#include <QCommandLinkButton>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Call-site number passed to guarded() for every button click.
constexpr int kChooseCallSite = 5101;
constexpr int kMinimumWidth = 380;

} // namespace

SavePrompt::SavePrompt(const QString& projectTitle, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SavePrompt"));
    setWindowTitle(QStringLiteral("Save Changes?"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    m_message =
        new QLabel(QStringLiteral("Your project \"") + projectTitle +
                       QStringLiteral("\" has unsaved changes.\n\nWhat would you like to do?"),
                   this);
    // Plain text, so a project title containing markup characters shows as typed.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    const auto makeButton = [this, layout](const QString& text, const QString& explanation,
                                           SavePromptAnswer answer) {
        auto* button = new QCommandLinkButton(text, explanation, this);
        connect(button, &QCommandLinkButton::clicked, this,
                [this, answer] { guarded(kChooseCallSite, [&] { choose(answer); }); });
        layout->addWidget(button);
        return button;
    };
    m_save = makeButton(QStringLiteral(" &Save"), QStringLiteral("Save and close the project."),
                        SavePromptAnswer::Save);
    m_dontSave = makeButton(QStringLiteral(" &Don't Save"),
                            QStringLiteral("Discard unsaved changes."), SavePromptAnswer::DontSave);
    m_cancel = makeButton(QStringLiteral(" &Cancel"), QStringLiteral("Go Back."),
                          SavePromptAnswer::Cancel);
    // Save is the default button, so Enter saves.
    m_save->setDefault(true);
    setMinimumWidth(kMinimumWidth);
}

QCommandLinkButton* SavePrompt::button(SavePromptAnswer which) const
{
    switch (which) {
    case SavePromptAnswer::Save:
        return m_save;
    case SavePromptAnswer::DontSave:
        return m_dontSave;
    case SavePromptAnswer::Cancel:
        return m_cancel;
    }
    // Reached only for a value outside the three enumerators.
    return nullptr;
}

void SavePrompt::choose(SavePromptAnswer answer)
{
    m_answer = answer;
    // Cancel rejects and the other two accept, so exec()'s result also tells Cancel apart.
    if (answer == SavePromptAnswer::Cancel)
        reject();
    else
        accept();
}

void SavePrompt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The prompt sits with its bottom right corner at the centre of the screen, over the
    // design surface rather than over the menus the user just used.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QPoint centre = screen->availableGeometry().center();
        // Example: an available area centred at (960, 520) and a 400×200 frame give a move to
        // (560, 320), which puts the bottom-right corner on the centre.
        move(centre - QPoint(frameGeometry().width(), frameGeometry().height()));
    }
}

SavePromptAnswer SavePrompt::ask(const QString& projectTitle, QWidget* parent)
{
    SavePrompt prompt(projectTitle, parent);
    prompt.exec();
    // Escape or the title-bar close never calls choose(), so the answer keeps its initial Cancel.
    return prompt.answer();
}

} // namespace kivo

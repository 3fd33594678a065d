/*
 * Holds the timer settings and writes them into the project as the user edits: ticking sets
 * UseTimer, and each keystroke whose text parses sets MilliSeconds together with m_lastValid. When
 * the field is left, text that does not parse to m_lastValid is replaced by that number.
 * m_lastValid starts at the default and is then replaced by refresh at the end of the constructor,
 * so the field and the value match from the start.
 */
#include "settings/ui/TimerSettingsDialog.h"

#include "reporting/Guard.h"
#include "settings/ProgramSettingsRules.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

TimerSettingsDialog::TimerSettingsDialog(TProject& project, TDesignerState& state,
                                         SettingsHooks& hooks, QWidget* parent)
    : QDialog(parent), m_project(project), m_hooks(hooks), m_lastValid(kTimerDefault)
{
    // This dialog keeps nothing of the designer state.
    Q_UNUSED(state);
    setObjectName(QStringLiteral("TimerSettings"));
    setWindowTitle(QStringLiteral("Timer Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* inside = new QVBoxLayout(group);
    m_enable = new QCheckBox(QStringLiteral("Enable Timer"), group);
    inside->addWidget(m_enable);
    m_body = new QWidget(group);
    auto* grid = new QGridLayout(m_body);
    grid->setContentsMargins(16, 4, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Frequency:"), m_body), 0, 0);
    m_frequency = new QLineEdit(m_body);
    m_frequency->setObjectName(QStringLiteral("Frequency"));
    m_frequency->setMaximumWidth(110);
    grid->addWidget(m_frequency, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Milliseconds"), m_body), 0, 2);
    grid->setColumnStretch(3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Functions To Perform Each Cycle:"), m_body), 1, 0, 1,
                    4);
    auto* functions = new QPushButton(QStringLiteral("Edit Function List"), m_body);
    functions->setAutoDefault(false);
    grid->addWidget(functions, 2, 0, 1, 2, Qt::AlignLeft);
    inside->addWidget(m_body);
    layout->addWidget(group);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);

    connect(m_enable, &QCheckBox::clicked, this,
            [this](bool on) { guarded(kCallSite, [&] { setTimerEnabled(on); }); });
    // textEdited fires only for the user's typing, so the setText calls in refresh and
    // frequencyFinished never come back through frequencyEdited.
    connect(m_frequency, &QLineEdit::textEdited, this,
            [this](const QString& text) { guarded(kCallSite, [&] { frequencyEdited(text); }); });
    connect(m_frequency, &QLineEdit::editingFinished, this,
            [this] { guarded(kCallSite, [&] { frequencyFinished(); }); });
    connect(functions, &QPushButton::clicked, this, [this] {
        guarded(kCallSite, [&] {
            m_hooks.editFunctions(this, m_project.TimerItem);
            m_hooks.markChanged();
        });
    });
    refresh(project);
}

void TimerSettingsDialog::setTimerEnabled(bool on)
{
    m_enable->setChecked(on);
    // Unticking keeps the frequency: it is still saved and comes back when ticked again.
    m_project.UseTimer = on;
    applyEnabled();
    m_hooks.markChanged();
}

void TimerSettingsDialog::applyEnabled()
{
    m_body->setEnabled(m_enable->isChecked());
}

void TimerSettingsDialog::frequencyEdited(const QString& text)
{
    // Each parsing prefix is stored as typed: entering "250" stores 2, then 25, then 250; text
    // that does not parse leaves the project and m_lastValid untouched.
    if (const std::optional<int> value = parseTimerFrequency(text)) {
        m_lastValid = *value;
        m_project.MilliSeconds = *value;
        m_hooks.markChanged();
    }
}

void TimerSettingsDialog::frequencyFinished()
{
    // An empty optional never equals a number, so text that does not parse always goes on: with
    // 500 last valid, "abc" is replaced by "500" and the message is shown.
    if (parseTimerFrequency(m_frequency->text()) == m_lastValid)
        return;
    const QString refused = m_frequency->text();
    m_frequency->setText(QString::number(m_lastValid));
    // The message is skipped only when the refused field was blank and the last valid number is
    // not positive.
    if (!refused.trimmed().isEmpty() || m_lastValid > 0)
        m_hooks.showMessage(this, QString::fromLatin1(kBadFrequencyMessage));
}

void TimerSettingsDialog::gather(TProject& project) const
{
    project.UseTimer = m_enable->isChecked();
    // The last valid number is written, not the field's text, so an entry still being typed wrong
    // is never saved.
    project.MilliSeconds = m_lastValid;
}

void TimerSettingsDialog::refresh(const TProject& project)
{
    m_enable->setChecked(project.UseTimer);
    // A project may carry a frequency out of range (a damaged file, or none ever set); the
    // timer then runs at the default frequency, which the field shows.
    m_lastValid = project.MilliSeconds >= kTimerMinimum && project.MilliSeconds <= kTimerMaximum
                      ? project.MilliSeconds
                      : kTimerDefault;
    m_frequency->setText(QString::number(m_lastValid));
    applyEnabled();
}

} // namespace kivo

#pragma once

#include "model/GlobalValuesU.h"
#include "settings/ui/SettingsSupport.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace kivo {

// "Timer Settings": whether the program runs a repeating timer, how often, and what each cycle
// does. The frequency field keeps its last valid number: text or a number outside 1 to
// 10 000 000 is refused with a message and the field shows that number again.
class TimerSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kCallSite = 6202;
    static constexpr const char* kBadFrequencyMessage =
        "The frequency must be a whole number of milliseconds from 1 to 10000000.";

    TimerSettingsDialog(TProject& project, TDesignerState& state, SettingsHooks& hooks,
                        QWidget* parent = nullptr);

    QCheckBox* enableBox() const { return m_enable; }
    QLineEdit* frequencyField() const { return m_frequency; }
    int frequency() const { return m_lastValid; }

    void setTimerEnabled(bool on);
    // The field was left or Enter pressed: a bad entry is refused here.
    void frequencyFinished();
    void gather(TProject& project) const;
    void refresh(const TProject& project);

private:
    void frequencyEdited(const QString& text);
    void applyEnabled();

    TProject& m_project;
    SettingsHooks& m_hooks;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_frequency = nullptr;
    QWidget* m_body = nullptr;
    int m_lastValid;
};

} // namespace kivo

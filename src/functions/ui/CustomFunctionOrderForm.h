#pragma once

#include "functions/CustomFunctionOrder.h"

#include <QTabWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTextEdit;

namespace kivo {

// The order form of "Perform a Custom Function": "Function Details" (name, description, time
// limit, alert, agreement) and "Production Status" (the four steps and the labour overview).
class CustomFunctionOrderForm : public QTabWidget
{
    Q_OBJECT

public:
    static constexpr const char* kDetailsTab = "Function Details";
    static constexpr const char* kStatusTab = "Production Status";
    static constexpr const char* kTimeLimitLabel = "Time Limit:";
    static constexpr const char* kAlertText = "Alert me when a developer starts working.";
    static constexpr const char* kAlertHelp =
        "You'll be emailed when development starts within 24 hours.";
    static constexpr const char* kAgreeText = "I agree to the";
    static constexpr const char* kAgreementLink = "Outsourcing Agreement.";
    static constexpr const char* kAgreementPath = "docs/Development_Agreement.pdf";
    static constexpr int kMaxHours = 100000;

    explicit CustomFunctionOrderForm(QWidget* parent = nullptr);

    // "Hour" for 1, "Hours" for more.
    static QString hourUnit(int hours);

    void reset();
    void showUpdateNow(bool shown);
    // The details of an ordered function (edit mode).
    void loadDetails(const TCustomFunctionRecord& record);
    // The status page from a record.
    void loadStatus(const TCustomFunctionRecord& record);
    // The first thing missing for an order, with the focus or tab moved there; empty when none.
    QString missingRequirement();
    TCustomFunctionOrder order() const;

    QLineEdit* nameField() const { return m_name; }
    QTextEdit* descriptionField() const { return m_description; }
    QSpinBox* timeLimit() const { return m_timeLimit; }
    QLabel* unitLabel() const { return m_unit; }
    QCheckBox* alertBox() const { return m_alert; }
    QCheckBox* agreeBox() const { return m_agree; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    QLabel* workingLabel() const { return m_working; }
    QLabel* lastUpdateLabel() const { return m_lastUpdate; }
    QLabel* updateNow() const { return m_updateNow; }

Q_SIGNALS:
    void updateNowClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDetails();
    QWidget* buildStatus();

    QLineEdit* m_name = nullptr;
    QTextEdit* m_description = nullptr;
    QSpinBox* m_timeLimit = nullptr;
    QLabel* m_unit = nullptr;
    QCheckBox* m_alert = nullptr;
    QCheckBox* m_agree = nullptr;
    QLabel* m_steps[4] = {};
    QLabel* m_elapsed = nullptr;
    QLabel* m_working = nullptr;
    QLabel* m_lastUpdate = nullptr;
    QLabel* m_updateNow = nullptr;
};

} // namespace kivo

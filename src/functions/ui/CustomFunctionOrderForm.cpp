/*
 * Builds the two-tab order form for a custom function and moves data between it and the order
 * records. The constructor builds the details page and then the status page. loadDetails and
 * loadStatus fill them from a TCustomFunctionRecord, missingRequirement checks the details before
 * an order goes out, and order() reads the fields back into a TCustomFunctionOrder. The form's own
 * event filter watches the "Update Now" label and turns a mouse release on it into the
 * updateNowClicked signal. No record is kept: every value lives in the widgets.
 */
#include "functions/ui/CustomFunctionOrderForm.h"

#include "functions/ActionCatalogue.h"
#include "reporting/ServiceAddresses.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Row i of the status grid pairs kStepNumbers[i] with kStepTexts[i]. loadStatus bolds the row
// whose index equals the record's Status, so this order is the order of the status values 0 to 3.
const char* const kStepNumbers[4] = {"1.", "2.", "3.", "4."};
const char* const kStepTexts[4] = {"Enter Function Details", "Awaiting Developer", "In Development",
                                   "Done"};

QString timeText(const QTime& time)
{
    // Labour time is a duration kept as a time of day: no time zone, no AM or PM.
    QString text = time.toString(QStringLiteral("hh:mm:ss"));
    // Both markers are removed regardless of case, then the text is trimmed so that no gap is left
    // where one stood.
    text.remove(QStringLiteral("AM"), Qt::CaseInsensitive);
    text.remove(QStringLiteral("PM"), Qt::CaseInsensitive);
    return text.trimmed();
}

} // namespace

CustomFunctionOrderForm::CustomFunctionOrderForm(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("CustomFunctionOrderForm"));
    // The tab order is fixed: reset() and missingRequirement() rely on the details page being
    // index 0.
    addTab(buildDetails(), QString::fromLatin1(kDetailsTab));
    addTab(buildStatus(), QString::fromLatin1(kStatusTab));
}

QString CustomFunctionOrderForm::hourUnit(int hours)
{
    // Every value but 1 is plural, 0 included, though the spin box never goes below 1.
    return hours == 1 ? QStringLiteral("Hour") : QStringLiteral("Hours");
}

QWidget* CustomFunctionOrderForm::buildDetails()
{
    auto* page = new QWidget;
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_description = new QTextEdit(page);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setAcceptRichText(true);
    m_timeLimit = new QSpinBox(page);
    // The limit is a whole number of hours from 1 to kMaxHours. The unit label starts as "Hour"
    // because the box starts on the minimum, 1.
    m_timeLimit->setRange(1, kMaxHours);
    m_unit = new QLabel(hourUnit(1), page);
    // Keeps the unit in step with the number as it changes: 1 shows "Hour", 2 shows "Hours".
    connect(m_timeLimit, &QSpinBox::valueChanged, this,
            [this](int hours) { m_unit->setText(hourUnit(hours)); });
    m_alert = new QCheckBox(QString::fromLatin1(kAlertText), page);
    auto* help = new QLabel(QStringLiteral("[?]"), page);
    help->setToolTip(QString::fromLatin1(kAlertHelp));
    help->setCursor(Qt::WhatsThisCursor);
    m_agree = new QCheckBox(QString::fromLatin1(kAgreeText), page);
    // The href is only a marker. The slot below ignores it and opens the web base joined with
    // kAgreementPath.
    auto* link = new QLabel(
        QStringLiteral("<a href=\"agreement\">%1</a>").arg(QString::fromLatin1(kAgreementLink)),
        page);
    connect(link, &QLabel::linkActivated, this, [] {
        QDesktopServices::openUrl(
            QUrl(ServiceAddresses::webBase() + QString::fromLatin1(kAgreementPath)));
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Description"), m_description);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(m_timeLimit);
    limitRow->addWidget(m_unit);
    limitRow->addStretch(1);
    // The spin box and its unit share one row, and a stretch pushes them to the left.
    form->addRow(QString::fromLatin1(kTimeLimitLabel), limitRow);
    auto* alertRow = new QHBoxLayout;
    alertRow->addWidget(m_alert);
    alertRow->addWidget(help);
    alertRow->addStretch(1);
    auto* agreeRow = new QHBoxLayout;
    agreeRow->setSpacing(3);
    agreeRow->addWidget(m_agree);
    agreeRow->addWidget(link);
    agreeRow->addStretch(1);
    auto* column = new QVBoxLayout(page);
    // The form takes the spare height, so the description box grows while the alert and agreement
    // rows stay at the bottom.
    column->addLayout(form, 1);
    column->addLayout(alertRow);
    column->addLayout(agreeRow);
    return page;
}

QWidget* CustomFunctionOrderForm::buildStatus()
{
    auto* page = new QWidget;
    auto* steps = new QGridLayout;
    // Four rows, with the number in column 0 and the step text in column 1; only column 1
    // stretches.
    for (int i = 0; i < 4; ++i) {
        steps->addWidget(new QLabel(QString::fromLatin1(kStepNumbers[i]), page), i, 0);
        m_steps[i] = new QLabel(QString::fromLatin1(kStepTexts[i]), page);
        steps->addWidget(m_steps[i], i, 1);
    }
    steps->setColumnStretch(1, 1);
    auto* overview = new QLabel(QStringLiteral("<b>Labor Overview</b>"), page);
    m_elapsed = new QLabel(page);
    m_working = new QLabel(page);
    m_lastUpdate = new QLabel(page);
    auto* labour = new QFormLayout;
    labour->addRow(QStringLiteral("Time Elapsed:"), m_elapsed);
    labour->addRow(QStringLiteral("Currently Working:"), m_working);
    labour->addRow(QStringLiteral("Last Update:"), m_lastUpdate);
    m_updateNow = new QLabel(QStringLiteral("<u>Update Now</u>"), page);
    m_updateNow->setObjectName(QStringLiteral("updateNow"));
    m_updateNow->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the form filters the label's events in eventFilter.
    m_updateNow->installEventFilter(this);
    auto* column = new QVBoxLayout(page);
    column->addLayout(steps);
    column->addSpacing(8);
    column->addWidget(overview);
    column->addLayout(labour);
    column->addWidget(m_updateNow, 0, Qt::AlignRight);
    column->addStretch(1);
    return page;
}

bool CustomFunctionOrderForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a button release over the Update Now label counts. The event is still passed to the
    // base class filter rather than being consumed here.
    if (watched == m_updateNow && event->type() == QEvent::MouseButtonRelease)
        Q_EMIT updateNowClicked();
    return QTabWidget::eventFilter(watched, event);
}

void CustomFunctionOrderForm::reset()
{
    // Only returns to the details tab; the fields keep their contents.
    setCurrentIndex(0);
}

void CustomFunctionOrderForm::showUpdateNow(bool shown)
{
    m_updateNow->setVisible(shown);
}

void CustomFunctionOrderForm::loadDetails(const TCustomFunctionRecord& record)
{
    m_name->setText(record.Name);
    // The description is loaded as plain text even though the box accepts rich text.
    m_description->setPlainText(record.Description);
    m_alert->setChecked(record.AlertMe);
    // QSpinBox clamps the value, so a MaxTime of 0 shows as 1 and anything above kMaxHours shows
    // as kMaxHours.
    m_timeLimit->setValue(record.MaxTime);
}

void CustomFunctionOrderForm::loadStatus(const TCustomFunctionRecord& record)
{
    m_elapsed->setText(timeText(record.Time));
    m_working->setText(record.Working ? QStringLiteral("Yes") : QStringLiteral("No"));
    // Last Update shows today's date in the system's short format, not a date taken from the
    // record.
    m_lastUpdate->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    for (int i = 0; i < 4; ++i) {
        QFont font = m_steps[i]->font();
        // Only the step matching Status is bold; a Status outside 0 to 3 leaves all four plain.
        font.setBold(i == record.Status);
        m_steps[i]->setFont(font);
    }
}

QString CustomFunctionOrderForm::missingRequirement()
{
    // The checks run in a fixed order and stop at the first gap: first a description that is empty
    // or only spaces, then the agreement box. The name is never checked.
    if (m_description->toPlainText().trimmed().isEmpty()) {
        setCurrentIndex(0);
        m_description->setFocus();
        return describeFunctionMessage();
    }
    if (!m_agree->isChecked()) {
        setCurrentIndex(0);
        // The agreement case only switches to the details tab; focus stays where it was.
        return agreeToOutsourcingMessage();
    }
    // An empty string means nothing is missing.
    return QString();
}

TCustomFunctionOrder CustomFunctionOrderForm::order() const
{
    TCustomFunctionOrder order;
    order.Name = m_name->text();
    // The description is taken as plain text, and the agreement box is not part of the order.
    order.Description = m_description->toPlainText();
    order.TimeLimit = m_timeLimit->value();
    order.AlertMe = m_alert->isChecked();
    return order;
}

} // namespace kivo

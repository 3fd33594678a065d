/*
 * Turns a StepResult into one compact JSON line and appends it to the trace file. The file is
 * opened on the first traced step, in append and unbuffered mode, and stays open. Each line goes
 * out in a single write. If opening fails, tracing ends for this StepTrace's life.
 */
#include "engine/StepTrace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace kivo {

namespace {

QString outcomeText(StepOutcome outcome)
{
    switch (outcome) {
    case StepOutcome::Done:
        return QStringLiteral("done");
    case StepOutcome::Skipped:
        return QStringLiteral("skipped");
    case StepOutcome::Failed:
        return QStringLiteral("failed");
    }
    // Reached only for a value outside the three enumerators, and gives an empty text.
    return {};
}

// A value saved to a file or sent by mail may be long; the trace keeps its start.
constexpr qsizetype kMaxTracedValue = 2000;

// For example, a 2500-character value is kept as its first 2000 characters followed by "… (2500
// characters)". Values of 2000 characters or fewer pass unchanged.
QJsonArray tracedValues(const QStringList& values)
{
    QJsonArray array;
    for (const QString& value : values) {
        if (value.size() <= kMaxTracedValue)
            array.append(value);
        else
            array.append(value.left(kMaxTracedValue) +
                         QStringLiteral("… (%1 characters)").arg(value.size()));
    }
    return array;
}

} // namespace

StepTrace::StepTrace(const QString& path) : m_path(path) {}

QByteArray StepTrace::line(int eventId, const QString& window, const QString& item,
                           const StepResult& step)
{
    QJsonObject object;
    object.insert(QStringLiteral("event"), eventId);
    object.insert(QStringLiteral("window"), window);
    object.insert(QStringLiteral("item"), item);
    object.insert(QStringLiteral("step"), step.step);
    object.insert(QStringLiteral("action"), step.actionId);
    object.insert(QStringLiteral("caption"), step.caption);
    object.insert(QStringLiteral("condition"),
                  step.condition ? QJsonValue(*step.condition) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("values"), tracedValues(step.values));
    object.insert(QStringLiteral("result"), outcomeText(step.outcome));
    object.insert(QStringLiteral("reason"), step.reason);
    // Rounded to thousandths of a millisecond: 0.04216 becomes 0.042.
    object.insert(QStringLiteral("ms"), std::round(step.milliseconds * 1000.0) / 1000.0);
    // The compact form holds no line breaks, so the added newline ends the object's only line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void StepTrace::append(int eventId, const QString& window, const QString& item,
                       const StepResult& step)
{
    // Without a path nothing is written. Once an open has failed, later steps return here without
    // retrying.
    if (!isOn() || m_unwritable)
        return;
    if (!m_file.isOpen()) {
        m_file.setFileName(m_path);
        // A trace that cannot be written must not stop the program, nor be retried every step.
        m_unwritable =
            !m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        if (m_unwritable)
            return;
    }
    m_file.write(line(eventId, window, item, step));
}

} // namespace kivo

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
    return {};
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
    object.insert(QStringLiteral("values"), QJsonArray::fromStringList(step.values));
    object.insert(QStringLiteral("result"), outcomeText(step.outcome));
    object.insert(QStringLiteral("reason"), step.reason);
    object.insert(QStringLiteral("ms"), std::round(step.milliseconds * 1000.0) / 1000.0);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void StepTrace::append(int eventId, const QString& window, const QString& item,
                       const StepResult& step)
{
    if (!isOn())
        return;
    if (!m_file.isOpen()) {
        m_file.setFileName(m_path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return; // a trace that cannot be written must not stop the program
    }
    m_file.write(line(eventId, window, item, step));
}

} // namespace kivo

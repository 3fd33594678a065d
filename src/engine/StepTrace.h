#pragma once

#include "engine/StepRunner.h"

#include <QFile>
#include <QString>

namespace kivo {

// The file KIVO_RUNTIME_TRACE names: one JSON object per line and step, appended as each step
// ends so that a reader (the builder's Run Log, tests) follows the run live:
//   {"event":12,"window":"MainWindow","item":"Item1","step":1,"action":0,
//    "caption":"Display a Message","condition":null,"values":["Hello"],
//    "result":"done","reason":"","ms":0.042}
// "condition" is null for a step without a condition, else true or false; "result" is "done",
// "skipped" (its condition did not hold) or "failed" (then "reason" says why). Several
// programs may append to one file: each line is written with a single write.
class StepTrace
{
public:
    explicit StepTrace(const QString& path);

    bool isOn() const { return !m_path.isEmpty(); }
    void append(int eventId, const QString& window, const QString& item, const StepResult& step);

    static QByteArray line(int eventId, const QString& window, const QString& item,
                           const StepResult& step);

private:
    QString m_path;
    QFile m_file;
    bool m_unwritable = false;
};

} // namespace kivo

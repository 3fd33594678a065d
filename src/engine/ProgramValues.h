#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace kivo {

// The named values a program keeps while it runs ("Set a Program Value", "[[=Name]]"): a quiz
// score, a running total. A value set with "keep between runs" is also written to the user's
// store (the INI file built programs use as their registry), under the program's title, and
// read back when the program next asks for a value. Thread-safe: events on worker threads set
// and read them too.
class ProgramValues
{
public:
    // storeFile: the user's INI file; empty keeps nothing between runs.
    explicit ProgramValues(QString storeFile);

    // The value, or nothing when it was never set (in this run or a kept one).
    std::optional<QString> value(const QString& programTitle, const QString& name);
    void set(const QString& programTitle, const QString& name, const QString& value, bool keep);
    // Names of the values set so far, for traces and tests.
    QStringList names(const QString& programTitle);

    // The INI group of a program's kept values.
    static QString storeGroup(const QString& programTitle);

private:
    void loadKept(const QString& programTitle);

    QString m_storeFile;
    std::mutex m_mutex;
    QHash<QString, QString> m_values;
    bool m_loaded = false;
};

} // namespace kivo

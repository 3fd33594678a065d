#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kivo {

// One step of a run as the running program wrote it into its trace file.
struct RunTraceEntry
{
    enum class Result { Done, Skipped, Failed };

    int eventId = -1;
    QString window; // empty for the program, timer and tray items
    QString item;
    int step = 0; // counted from 1 within its event
    int actionId = -1;
    QString caption;
    std::optional<bool> condition; // nothing for a step without a condition
    QStringList values;
    Result result = Result::Done;
    QString reason;
    double milliseconds = 0;

    // "done", "skipped" or "failed: REASON".
    QString resultText() const;
};

// Parses one line of a trace file; nothing for a line that is not a step (damaged, cut off,
// or from some other writer).
std::optional<RunTraceEntry> parseRunTraceLine(QByteArrayView line);

// Follows a trace file while the program appends to it: each call returns the steps written
// since the previous one. A line still being written is kept back until it is complete; a
// file that was emptied or replaced is read again from its start.
class RunTraceReader
{
public:
    explicit RunTraceReader(QString path = {});

    const QString& path() const { return m_path; }
    void setPath(const QString& path);
    std::vector<RunTraceEntry> readNew();
    // Lines that could not be read as steps so far.
    int skippedLines() const { return m_skippedLines; }

private:
    QString m_path;
    qint64 m_offset = 0;
    QByteArray m_partial;
    int m_skippedLines = 0;
};

} // namespace kivo

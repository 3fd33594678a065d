/*
 * Turns a growing trace file of newline-separated JSON objects into RunTraceEntry values.
 * parseRunTraceLine checks and fills one entry. RunTraceReader keeps a byte offset and an
 * unfinished tail between calls, so readNew returns only the lines completed since the previous
 * call and counts the ones it could not parse. setPath resets that state and must come before
 * reading a different file.
 */
#include "builder/RunTrace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kivo {

namespace {

// A trace line is one small JSON object; anything much longer is not one of ours.
constexpr qsizetype kLongestLine = 4 * 1024 * 1024;

// Any word other than these three gives nothing and so rejects the whole line. That includes the
// empty text from a missing or non-string field.
std::optional<RunTraceEntry::Result> resultFrom(const QString& text)
{
    if (text == QLatin1String("done"))
        return RunTraceEntry::Result::Done;
    if (text == QLatin1String("skipped"))
        return RunTraceEntry::Result::Skipped;
    if (text == QLatin1String("failed"))
        return RunTraceEntry::Result::Failed;
    return std::nullopt;
}

} // namespace

QString RunTraceEntry::resultText() const
{
    switch (result) {
    case Result::Done:
        return QStringLiteral("done");
    case Result::Skipped:
        return QStringLiteral("skipped");
    case Result::Failed:
        // A failure with a reason reads, for example, "failed: no such file"; an empty reason
        // gives plain "failed".
        return reason.isEmpty() ? QStringLiteral("failed") : QStringLiteral("failed: ") + reason;
    }
    return {};
}

// Only "result", "event" and "item" are required and type-checked. Every other field may be
// missing and then falls back to empty, zero or -1.
std::optional<RunTraceEntry> parseRunTraceLine(QByteArrayView line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto result = resultFrom(object.value(QLatin1String("result")).toString());
    if (!result || !object.value(QLatin1String("event")).isDouble() ||
        !object.value(QLatin1String("item")).isString())
        return std::nullopt;

    RunTraceEntry entry;
    entry.result = *result;
    entry.eventId = object.value(QLatin1String("event")).toInt(-1);
    entry.window = object.value(QLatin1String("window")).toString();
    entry.item = object.value(QLatin1String("item")).toString();
    entry.step = object.value(QLatin1String("step")).toInt();
    entry.actionId = object.value(QLatin1String("action")).toInt(-1);
    entry.caption = object.value(QLatin1String("caption")).toString();
    const QJsonValue condition = object.value(QLatin1String("condition"));
    // Only a real JSON boolean sets the condition. A missing or differently typed field leaves it
    // empty, so the log shows no condition.
    if (condition.isBool())
        entry.condition = condition.toBool();
    // Non-string elements become empty strings, so the number of values is kept. A missing array
    // gives no values.
    for (const QJsonValue& value : object.value(QLatin1String("values")).toArray())
        entry.values.append(value.toString());
    entry.reason = object.value(QLatin1String("reason")).toString();
    entry.milliseconds = object.value(QLatin1String("ms")).toDouble();
    return entry;
}

RunTraceReader::RunTraceReader(QString path) : m_path(std::move(path)) {}

// Switching files restarts at byte zero and drops the old file's unfinished tail and skip count,
// so nothing of the previous trace carries over.
void RunTraceReader::setPath(const QString& path)
{
    m_path = path;
    m_offset = 0;
    m_partial.clear();
    m_skippedLines = 0;
}

std::vector<RunTraceEntry> RunTraceReader::readNew()
{
    std::vector<RunTraceEntry> entries;
    QFile file(m_path);
    // An empty path or a file not yet created gives no entries; the next call simply tries again.
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return entries;
    // Fewer bytes on disk than already consumed means the file was truncated or replaced.
    if (file.size() < m_offset) {
        // Emptied or replaced: a new run writes it from the start.
        m_offset = 0;
        m_partial.clear();
    }
    if (!file.seek(m_offset))
        return entries;
    const QByteArray fresh = file.readAll();
    // The offset counts raw bytes read, including an unfinished last line, so the next call
    // resumes exactly after them.
    m_offset += fresh.size();
    m_partial += fresh;

    // Example: with m_partial "A\nB\nC", lines A and B are parsed and start ends at 4. "C" is kept
    // for the next call.
    qsizetype start = 0;
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0;
         start = end + 1, end = m_partial.indexOf('\n', start)) {
        const QByteArrayView line = QByteArrayView(m_partial).sliced(start, end - start).trimmed();
        // Blank lines, including a bare "\r" left by trimming, are ignored and not counted as
        // skipped.
        if (line.isEmpty())
            continue;
        if (auto entry = parseRunTraceLine(line))
            entries.push_back(std::move(*entry));
        else
            ++m_skippedLines;
    }
    m_partial.remove(0, start);
    // A tail without a newline that grows past kLongestLine is thrown away and counted as one
    // skipped line, so the buffer cannot grow without bound.
    if (m_partial.size() > kLongestLine) {
        m_partial.clear();
        ++m_skippedLines;
    }
    return entries;
}

} // namespace kivo

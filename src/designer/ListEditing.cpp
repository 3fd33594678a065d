/*
 * Converts the text of the list, check list, tab and default text editors into lines, and lines
 * into the strings those items store. In the stored form every entry is followed by "||||",
 * including the last one. So a stored list holds exactly as many separators as it holds entries.
 */
#include "designer/ListEditing.h"

#include "designer/TypingFilter.h"

namespace kivo {

namespace {
constexpr const char* kSeparator = "||||";
} // namespace

QStringList editorLines(const QString& text)
{
    // Windows line ends become plain "\n" first. That way "a\r\nb\r\n" splits into "a", "b" and an
    // empty tail, with no stray carriage returns.
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (normalised.isEmpty())
        return {};
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // Only one trailing empty entry is dropped, so "a\n\n" still gives "a" and an empty line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString joinListLines(const QStringList& lines)
{
    QString list;
    for (const QString& line : lines)
        list += line + QLatin1String(kSeparator);
    return list;
}

QString joinCheckListLines(const QStringList& lines, const QList<bool>& checked)
{
    QString list;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines beyond the given states count as unchecked. With checked {true} and lines "x",
        // "y", the result is "tx||||fy||||".
        const bool on = i < checked.size() && checked[i];
        list += (on ? QLatin1Char('t') : QLatin1Char('f')) + lines[i] + QLatin1String(kSeparator);
    }
    return list;
}

QList<bool> carriedCheckStates(const QList<bool>& current, qsizetype lineCount)
{
    QList<bool> states;
    for (qsizetype i = 0; i < lineCount; ++i)
        states.append(i < current.size() && current[i]);
    return states;
}

QString joinTabLines(const QStringList& captions, const QStringList& internalNames)
{
    QString list;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        list += captions[i] + QLatin1String(kSeparator);
        // A caption without an internal name still writes an empty name and its separator.
        // Captions "One", "Two" with names "p1" give "One||||p1||||Two||||||||".
        list +=
            (i < internalNames.size() ? internalNames[i] : QString()) + QLatin1String(kSeparator);
    }
    return list;
}

QString joinDefaultTextLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

// With Ctrl held every character is kept; otherwise the letters-and-digits filter decides.
bool defaultTextAccepts(QChar c, bool controlHeld)
{
    // The editor takes what a "letters and numbers only" field takes.
    return controlHeld || typingFilterAccepts(kTextLettersAndDigits, c);
}

} // namespace kivo

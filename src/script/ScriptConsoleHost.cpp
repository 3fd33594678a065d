/*
 * Implements the script host for scripts run from the command line, using the stdio streams m_in
 * and m_out in place of a window. Every property read, property write and method call on an item
 * throws ScriptHostError through noWindow, naming that item. Output is sent as UTF-8 and flushed
 * on each write, so a prompt shows before its answer is read from m_in.
 */
#include "script/ScriptConsoleHost.h"

namespace kivo {

void ScriptConsoleHost::noWindow(const ScriptItemRef& target)
{
    // The target is named as window, or as window.item when an item is given.
    const QString name =
        target.item.isEmpty() ? target.window : target.window + QLatin1Char('.') + target.item;
    throw ScriptHostError(
        QStringLiteral("%1 cannot be reached: no program window is there when a script runs "
                       "from the command line.")
            .arg(name));
}

QVariant ScriptConsoleHost::property(const ScriptItemRef& target, ScriptProperty, int)
{
    noWindow(target);
}

void ScriptConsoleHost::setProperty(const ScriptItemRef& target, ScriptProperty, int,
                                    const QVariant&)
{
    noWindow(target);
}

void ScriptConsoleHost::callMethod(const ScriptItemRef& target, ScriptItemMethod, const QVariant&)
{
    noWindow(target);
}

void ScriptConsoleHost::write(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
}

void ScriptConsoleHost::showMessage(const QString& text)
{
    write(text + QLatin1Char('\n'));
}

QString ScriptConsoleHost::readLine()
{
    QByteArray line;
    // Drops carriage returns, so CRLF input gives the same text as LF input.
    for (int c = std::fgetc(m_in); c != EOF && c != '\n'; c = std::fgetc(m_in)) {
        if (c != '\r')
            line.append(char(c));
        // Stops once the line passes 1 << 20 bytes, leaving the rest of that line for the next
        // read.
        if (line.size() > (1 << 20))
            break;
    }
    return QString::fromUtf8(line);
}

QString ScriptConsoleHost::inputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultText)
{
    write(caption.isEmpty() ? prompt + QLatin1Char(' ')
                            : caption + QStringLiteral(": ") + prompt + QLatin1Char(' '));
    if (std::feof(m_in))
        return defaultText;
    const QString line = readLine();
    // An empty result means the default only at end of input; an empty line ended by Enter returns
    // an empty string.
    return line.isEmpty() && std::feof(m_in) ? defaultText : line;
}

bool ScriptConsoleHost::askYesNo(const QString& question)
{
    write(question + QStringLiteral(" (y/n) "));
    const QString answer = readLine().trimmed();
    // Any answer starting with y or Y counts as yes; anything else, including an empty line or end
    // of input, counts as no.
    return answer.startsWith(QLatin1Char('y'), Qt::CaseInsensitive);
}

void ScriptConsoleHost::beep()
{
    write(QStringLiteral("\a"));
}

} // namespace kivo

/*
 * Keeps a program's named values in one mutex-guarded hash. The first call to value, set or names
 * copies the kept values of the program's INI group into that hash. After that, set with keep
 * writes each value straight through to the group. Names are trimmed both when set and when looked
 * up, so " Score" and "Score" are the same value.
 */
#include "engine/ProgramValues.h"

#include <QSettings>
#include <QStringList>

namespace kivo {

namespace {

// Titles may hold "/" or "\", which an INI group would take as levels.
QString groupSafe(QString title)
{
    // Example: "Quiz/Math\Level" becomes "Quiz_Math_Level". A title that is blank after trimming
    // becomes "Program", so every title maps to a non-empty group.
    title.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return title.trimmed().isEmpty() ? QStringLiteral("Program") : title.trimmed();
}

} // namespace

ProgramValues::ProgramValues(QString storeFile) : m_storeFile(std::move(storeFile)) {}

QString ProgramValues::storeGroup(const QString& programTitle)
{
    return QStringLiteral("KivoProgramValues/") + groupSafe(programTitle);
}

void ProgramValues::loadKept(const QString& programTitle)
{
    // Loads only once per object, using the title of whichever call comes first. m_loaded is set
    // before the file check, so an empty store file is never looked at again.
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_storeFile.isEmpty())
        return;
    QSettings store(m_storeFile, QSettings::IniFormat);
    store.beginGroup(storeGroup(programTitle));
    for (const QString& key : store.childKeys()) {
        // A value set in this run before the first read wins over the kept one.
        if (!m_values.contains(key))
            m_values.insert(key, store.value(key).toString());
    }
}

std::optional<QString> ProgramValues::value(const QString& programTitle, const QString& name)
{
    const std::lock_guard lock(m_mutex);
    loadKept(programTitle);
    const auto found = m_values.constFind(name.trimmed());
    if (found == m_values.constEnd())
        return std::nullopt;
    return found.value();
}

void ProgramValues::set(const QString& programTitle, const QString& name, const QString& value,
                        bool keep)
{
    const std::lock_guard lock(m_mutex);
    loadKept(programTitle);
    m_values.insert(name.trimmed(), value);
    if (!keep || m_storeFile.isEmpty())
        return;
    QSettings store(m_storeFile, QSettings::IniFormat);
    store.beginGroup(storeGroup(programTitle));
    store.setValue(name.trimmed(), value);
    store.endGroup();
    store.sync();
}

QStringList ProgramValues::names(const QString& programTitle)
{
    const std::lock_guard lock(m_mutex);
    loadKept(programTitle);
    QStringList result = m_values.keys();
    result.sort();
    return result;
}

} // namespace kivo

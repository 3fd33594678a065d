/*
 * Maps a registry location onto an INI file and reads one value from it. The location is split
 * into a key path and a value name, and the root picks the user or system file. The remaining
 * levels plus the value name then form a QSettings key.
 */
#include "engine/RegistryStore.h"

#include "functions/ValueSlot.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace kivo {

RegistryStore::RegistryStore(QString userFile, QString systemFile)
    : m_userFile(std::move(userFile)), m_systemFile(std::move(systemFile))
{}

std::optional<QString> RegistryStore::read(const QString& location) const
{
    const QString separator = QString::fromLatin1(kRegistryValueSeparator);
    const qsizetype split = location.indexOf(separator);
    const QString keyPath = split < 0 ? location : location.left(split);
    const QString valueName = split < 0 ? QString() : location.mid(split + separator.size());

    QStringList levels = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (levels.isEmpty())
        return std::nullopt;
    // The root is matched after trimming and upper-casing, so "hkey_current_user" also works. Any
    // other root leaves file empty, so nothing is read.
    const QString root = levels.takeFirst().trimmed().toUpper();
    QString file;
    if (root == QLatin1String("HKEY_CURRENT_USER"))
        file = m_userFile;
    else if (root == QLatin1String("HKEY_LOCAL_MACHINE"))
        file = m_systemFile;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return std::nullopt;

    const QSettings settings(file, QSettings::IniFormat);
    // Example: "HKEY_CURRENT_USER\Software\Quiz" with value name "Score" gives the key
    // "Software/Quiz/Score". Without a value name it gives "Software/Quiz", the key's unnamed
    // value. A bare root with no value name gives an empty key and nothing.
    QString key = levels.join(QLatin1Char('/'));
    if (!valueName.isEmpty())
        key = key.isEmpty() ? valueName : key + QLatin1Char('/') + valueName;
    if (key.isEmpty() || !settings.contains(key))
        return std::nullopt;
    const QVariant value = settings.value(key);
    // Lists (a value with commas unquoted) read back as several texts; the registry had one.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace kivo

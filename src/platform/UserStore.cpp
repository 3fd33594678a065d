/*
 * Keeps per-user values in an INI file through one QSettings object per store. Each key is placed
 * under kRootKey, so callers pass only the part below it. Every write or removal is synced to disk
 * at once. The default store's file is the process-wide override when one is set, otherwise the
 * generic config location; because the path is read only when a store is built, setDefaultPath
 * must come before that.
 */
#include "platform/UserStore.h"

#include <QSettings>
#include <QStandardPaths>

namespace kivo {

namespace {

QString& defaultPathOverride()
{
    static QString path;
    return path;
}

// Example: key "Recent/1" becomes kRootKey + "/Recent/1"; QSettings reads each slash as a group
// separator.
QString keyPath(const QString& key)
{
    return QString::fromLatin1(UserStore::kRootKey) + QLatin1Char('/') + key;
}

} // namespace

UserStore::UserStore() : UserStore(defaultPath()) {}

UserStore::UserStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{}

UserStore::~UserStore() = default;

QVariant UserStore::value(const QString& key, const QVariant& fallback) const
{
    return m_settings->value(keyPath(key), fallback);
}

void UserStore::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(keyPath(key), value);
    // Syncing at once puts the value on disk even if the process ends without destroying the
    // store.
    m_settings->sync();
}

void UserStore::remove(const QString& key)
{
    m_settings->remove(keyPath(key));
    m_settings->sync();
}

QString UserStore::fileName() const
{
    return m_settings->fileName();
}

void UserStore::setDefaultPath(const QString& iniPath)
{
    defaultPathOverride() = iniPath;
}

QString UserStore::defaultPath()
{
    // An empty override falls through to the config location, so setDefaultPath with an empty path
    // restores the default.
    if (!defaultPathOverride().isEmpty())
        return defaultPathOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kivo/registry.ini");
}

} // namespace kivo

#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The registry as built programs see it on this platform. HKEY_CURRENT_USER is the per-user
// INI file the builder's UserStore writes, HKEY_LOCAL_MACHINE a system-wide file that is only
// read; the other roots are empty. A key path becomes a group ("\" between levels becomes "/")
// and a value name a key inside it; a key's unnamed value is the entry named like the key
// itself in its parent group.
class RegistryStore
{
public:
    RegistryStore(QString userFile, QString systemFile);

    // A location as the value-source dialog stores it: "ROOT\key\path" or
    // "ROOT\key\path||||value name". Nothing when the root, key or value does not exist.
    std::optional<QString> read(const QString& location) const;

private:
    QString m_userFile;
    QString m_systemFile;
};

} // namespace kivo

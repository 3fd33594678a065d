#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace kivo {

// One value of a registry key as the registry browser lists it.
struct RegistryValue
{
    QString name;      // empty for the key's unnamed value
    QString shownName; // "(Default)" for the unnamed value
    QString shownValue;
    QString typeText; // "String", "ExString", "Integer", "Binary" or "Unknown"
};

// A registry location as value slots store it: a key path beginning with a root name, levels
// joined by "\", optionally followed by "||||" and the name of one value of that key.
struct RegistryLocation
{
    QString keyPath;
    QString valueName;
    bool namesValue = false;

    static RegistryLocation parse(const QString& text);
    QString text() const;
};

// Read-only view of the registry that built programs see. This platform has no registry, so
// HKEY_CURRENT_USER is the per-user store file (the builder's UserStore file) and
// HKEY_LOCAL_MACHINE a system-wide file; key paths map to INI groups, value names to keys.
// A key's unnamed value is the entry named like the key in its parent's group. The other roots
// exist but are always empty. This is the mapping built programs read values through (see
// engine/RegistryStore); this class lists it for the builder's registry browser.
class RegistryView
{
public:
    static constexpr const char* kLocationSeparator = "||||";
    static constexpr const char* kDefaultName = "(Default)";
    static constexpr const char* kValueNotSet = "(value not set)";

    // The roots in the order they are offered.
    static const QStringList& rootNames();
    // HKEY_LOCAL_MACHINE of this system.
    static QString systemStorePath();

    // The current user's store and the system store.
    RegistryView();
    RegistryView(const QString& userStoreFile, const QString& systemStoreFile);
    ~RegistryView();
    RegistryView(const RegistryView&) = delete;
    RegistryView& operator=(const RegistryView&) = delete;

    QString userStoreFile() const;

    bool keyExists(const QString& keyPath) const;
    // Names of the key's direct sub-keys, sorted; empty for a key that does not exist.
    QStringList subKeys(const QString& keyPath) const;
    bool hasSubKeys(const QString& keyPath) const;
    // The key's values sorted by shown name, always with the unnamed value's "(Default)" line
    // (its value "(value not set)" when it has none); empty for a key that does not exist.
    QList<RegistryValue> values(const QString& keyPath) const;

    // Why the store behind a root cannot be read, empty when it can (a missing file is simply
    // an empty store). One sentence per unreadable store.
    QString problem(const QString& rootName) const;
    QStringList problems() const;

private:
    struct Store;
    // The store a key path lives in and the INI group it maps to; nullptr for a path outside
    // every readable store.
    const Store* storeOf(const QString& keyPath, QString* group) const;

    std::unique_ptr<Store> m_user;
    std::unique_ptr<Store> m_system;
};

} // namespace kivo

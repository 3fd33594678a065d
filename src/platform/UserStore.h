#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace kivo {

// Per-user values that outlive a project (recent projects, custom function records, service
// addresses). An INI file in the user's config folder, grouped by key path the way the
// builder's other platforms keep them in a registry.
class UserStore
{
public:
    // The store of the current user: <config>/kivo/registry.ini.
    UserStore();
    // A store in a given file (tests).
    explicit UserStore(const QString& iniPath);
    ~UserStore();

    static constexpr const char* kRootKey = "Software/Microsoft K8 Data";

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    QString fileName() const;

    // Where the default store lives; tests point it at a temporary file.
    static void setDefaultPath(const QString& iniPath);
    static QString defaultPath();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace kivo

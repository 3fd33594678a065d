/*
 * Reports the host name and the kernel release as a major.minor version, and lets either be
 * replaced by a fixed value through the override setters. Both overrides live in one
 * function-local static guarded by its mutex.
 */
#include "platform/SystemInfo.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <mutex>

#include <sys/utsname.h>

namespace kivo {

namespace {

struct Overrides
{
    std::mutex mutex;
    std::optional<QString> computerName;
    std::optional<SystemVersion> systemVersion;
};

Overrides& overrides()
{
    static Overrides instance;
    return instance;
}

} // namespace

QString SystemInfo::computerName()
{
    {
        // The lock is held only while the override is read; the host name lookup and uname run
        // after it is released.
        std::lock_guard lock(overrides().mutex);
        if (overrides().computerName)
            return *overrides().computerName;
    }
    return QSysInfo::machineHostName();
}

SystemVersion SystemInfo::systemVersion()
{
    {
        std::lock_guard lock(overrides().mutex);
        if (overrides().systemVersion)
            return *overrides().systemVersion;
    }
    utsname names{};
    // A failing uname gives the default SystemVersion.
    if (uname(&names) != 0)
        return {};
    return parseRelease(QString::fromLocal8Bit(names.release));
}

SystemVersion SystemInfo::parseRelease(const QString& release)
{
    // "12.3-custom" gives {12, 3}, "5" gives {5, 0} and "abc" gives the default.
    static const QRegularExpression kLeadingVersion(QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?"));
    const QRegularExpressionMatch match = kLeadingVersion.match(release);
    if (!match.hasMatch())
        return {};
    bool majorOk = false;
    bool minorOk = false;
    const int major = match.captured(1).toInt(&majorOk);
    const int minor = match.hasCaptured(2) ? match.captured(2).toInt(&minorOk) : 0;
    // A number too large for int is no version we could show sensibly.
    if (!majorOk || (match.hasCaptured(2) && !minorOk))
        return {};
    return {major, minor};
}

void SystemInfo::setComputerNameOverride(std::optional<QString> name)
{
    std::lock_guard lock(overrides().mutex);
    // Passing std::nullopt clears the override, and the real value is reported again.
    overrides().computerName = std::move(name);
}

void SystemInfo::setSystemVersionOverride(std::optional<SystemVersion> version)
{
    std::lock_guard lock(overrides().mutex);
    overrides().systemVersion = version;
}

} // namespace kivo

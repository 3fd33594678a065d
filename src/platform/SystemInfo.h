#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The operating system's version as the reports show it: "major.minor".
struct SystemVersion
{
    int major = 0;
    int minor = 0;

    friend bool operator==(const SystemVersion&, const SystemVersion&) = default;
};

// Facts about the machine the builder runs on, for error reports and feedback.
class SystemInfo
{
public:
    // The machine's host name; empty when the system cannot tell.
    static QString computerName();
    // Major and minor number of the kernel release; (0, 0) when the system cannot tell.
    static SystemVersion systemVersion();

    // The leading "major.minor" of a kernel release text such as "6.1.0-18-amd64". A missing
    // minor number counts as 0; a text that does not start with a number gives (0, 0).
    static SystemVersion parseRelease(const QString& release);

    // Replaces what the two queries above answer, so that reports can be checked against a
    // known machine text. std::nullopt goes back to asking the system.
    static void setComputerNameOverride(std::optional<QString> name);
    static void setSystemVersionOverride(std::optional<SystemVersion> version);
};

} // namespace kivo

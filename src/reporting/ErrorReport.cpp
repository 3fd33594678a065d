/*
 * Builds and sends exception reports. ReportException first hands each report to an optional
 * observer; then, unless delivery is switched off, it sends a GET with the machine text, class
 * name, message, call site and a random value as query fields, and ignores the answer. The
 * observer sits in a mutex-guarded process-wide slot and the delivery switch in an atomic flag, so
 * either may be changed from any thread.
 */
#include "reporting/ErrorReport.h"

#include "model/GlobalFunctionsU.h"
#include "platform/SystemInfo.h"
#include "reporting/Downloads.h"
#include "reporting/ServiceAddresses.h"

#include <QRandomGenerator>

#include <atomic>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include <cxxabi.h>

namespace kivo {

namespace {

// A report is sent from whatever handler failed, usually on the GUI thread: an endpoint that
// cannot be reached must not freeze the window for long.
constexpr DownloadTimeouts kReportTimeouts{3, 10};
// The "r" value only keeps caches from answering a repeated report.
constexpr quint32 kRandomRange = 10000000;

// The observer and the mutex that guards it, kept together so both are created on first use.
struct ObserverSlot
{
    std::mutex mutex;
    ReportObserver observer;
};

ObserverSlot& observerSlot()
{
    static ObserverSlot slot;
    return slot;
}

// Only ASCII letters and digits and these ten marks pass unchanged; every other byte, including
// each 8-bit byte, is escaped by ReportEncode.
bool isCopiedAsIs(unsigned char byte)
{
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9'))
        return true;
    switch (byte) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '_':
    case '@':
        return true;
    default:
        return false;
    }
}

QString encodedField(const QString& text)
{
    // Converting to ANSI first gives one byte per character before escaping; the escaped result is
    // plain ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(ReportEncode(toAnsi(text)));
}

QString machineText()
{
    const SystemVersion version = SystemInfo::systemVersion();
    // Example: host "pc1" on version 6.1 gives "pc1 (6.1)"; when the system cannot tell, the text
    // is " (0.0)".
    return SystemInfo::computerName() + QStringLiteral(" (") + QString::number(version.major) +
           QLatin1Char('.') + QString::number(version.minor) + QLatin1Char(')');
}

void notifyObserver(const ExceptionReport& report)
{
    ReportObserver observer;
    {
        const std::lock_guard lock(observerSlot().mutex);
        observer = observerSlot().observer;
    }
    // Called outside the lock so that an observer may replace itself.
    if (observer)
        observer(report);
}

} // namespace

QByteArray ReportEncode(const QByteArray& ansiText)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    QByteArray encoded;
    encoded.reserve(ansiText.size() * 3);
    for (const char character : ansiText) {
        const auto byte = static_cast<unsigned char>(character);
        if (isCopiedAsIs(byte)) {
            encoded.append(character);
        } else if (byte == ' ') {
            encoded.append('+');
        } else {
            encoded.append('%');
            // High nibble first, in lowercase: byte 0xE9 gives "%e9" and a comma gives "%2c".
            encoded.append(kHexDigits[byte >> 4]);
            encoded.append(kHexDigits[byte & 0x0f]);
        }
    }
    return encoded;
}

QString ReportAddress(const QString& className, const QString& message, int callSite,
                      int randomValue)
{
    return ServiceAddresses::reportBase() + QStringLiteral("exceptionreport.php?pcname=") +
           encodedField(machineText()) + QStringLiteral("&classname=") + encodedField(className) +
           QStringLiteral("&message=") + encodedField(message) + QStringLiteral("&index=") +
           QString::number(callSite) + QStringLiteral("&r=") + QString::number(randomValue);
}

namespace {
std::atomic<bool> g_reportDelivery{true};
} // namespace

bool setReportDelivery(bool enabled)
{
    // exchange hands back the old setting, so a test can restore it afterwards.
    return g_reportDelivery.exchange(enabled);
}

void ReportException(const QString& className, const QString& message, int callSite) noexcept
{
    // Reporting runs inside catch blocks: nothing it does may raise again, and a report that
    // cannot be made is simply lost.
    try {
        // The observer sees every report, even when delivery is switched off.
        notifyObserver(ExceptionReport{className, message, callSite});
    } catch (...) {
    }
    if (!g_reportDelivery.load())
        return;
    try {
        const auto randomValue =
            static_cast<int>(QRandomGenerator::global()->bounded(kRandomRange));
        // The endpoint's answer carries nothing for us.
        downloadAsText(ReportAddress(className, message, callSite, randomValue), kReportTimeouts);
    } catch (...) {
    }
}

void ReportException(const std::exception& error, int callSite) noexcept
{
    try {
        // Building the class name or the message text may throw, for example when memory runs out;
        // it is caught here to keep the noexcept promise.
        ReportException(exceptionClassName(error), QString::fromUtf8(error.what()), callSite);
    } catch (...) {
    }
}

ReportObserver setReportObserver(ReportObserver observer)
{
    const std::lock_guard lock(observerSlot().mutex);
    // The swap leaves the previous observer in the parameter, which is then returned; doing it
    // under the lock keeps it from racing notifyObserver's copy.
    std::swap(observerSlot().observer, observer);
    return observer;
}

QString exceptionClassName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    // Status 0 means demangling succeeded. Otherwise the raw typeid name is returned as it stands.
    // The buffer from __cxa_demangle is released through std::free.
    if (status == 0 && demangled)
        return QString::fromUtf8(demangled.get());
    return QString::fromLatin1(mangled);
}

} // namespace kivo

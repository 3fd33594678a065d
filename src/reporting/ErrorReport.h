#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

namespace kivo {

// What one report carries.
struct ExceptionReport
{
    QString className;
    QString message;
    int callSite = 0;
};

// Reports an unexpected exception to the report endpoint: a silent GET of
// R + "exceptionreport.php?pcname=...&classname=...&message=...&index=...&r=...".
// Never raises; a report that cannot be delivered is lost.
void ReportException(const QString& className, const QString& message, int callSite) noexcept;
// Same, taking the class name (demangled) and message from the exception.
void ReportException(const std::exception& error, int callSite) noexcept;

// The report's query encoding of an 8-bit text.
QByteArray ReportEncode(const QByteArray& ansiText);

// The address a report is sent to, with randomValue as its "r" part.
QString ReportAddress(const QString& className, const QString& message, int callSite,
                      int randomValue);

// Lets a caller see each report as it is made (tests, diagnostics). Returns the previous one.
using ReportObserver = std::function<void(const ExceptionReport&)>;
ReportObserver setReportObserver(ReportObserver observer);

// Whether reports leave the process at all. Tests and fuzzing that only watch reports through
// an observer switch delivery off. Returns the previous setting.
bool setReportDelivery(bool enabled);

// Readable class name of an exception object ("kivo::TagFormatError", "std::out_of_range").
QString exceptionClassName(const std::exception& error);

} // namespace kivo

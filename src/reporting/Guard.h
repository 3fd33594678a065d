#pragma once

#include "reporting/ErrorReport.h"

#include <QString>

#include <exception>
#include <utility>

namespace kivo {

// The class name reported for a thrown object that is no std::exception.
inline constexpr const char* kUnknownExceptionClass = "unknown exception";

// Runs a handler body so that nothing it throws reaches Qt's event loop, which cannot unwind
// through our slots. What is caught is reported with the handler's call-site number, so that a
// report says where it came from; then the handler simply returns.
template <typename Body> void guarded(int callSite, Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& error) {
        ReportException(error, callSite);
    } catch (...) {
        ReportException(QString::fromLatin1(kUnknownExceptionClass), QString(), callSite);
    }
}

// For the few places where a failure is expected and means nothing to us (best-effort clean-up,
// optional look-ups): the exception is dropped without a report.
template <typename Body> void guardedSilently(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

} // namespace kivo

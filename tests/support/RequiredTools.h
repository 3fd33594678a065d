#pragma once
// A test that needs a program this machine lacks (a database server, Xvfb) is skipped on a
// developer's machine, and ctest shows it as skipped. Under CI (CI=true) the machine is meant to
// have everything the suite needs, so there a missing program fails the test instead of letting
// a hole in the checks pass unnoticed.
#include <QString>
#include <QtGlobal>

namespace kivo::testsupport {

inline bool missingToolsFail()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

} // namespace kivo::testsupport

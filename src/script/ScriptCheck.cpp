#include "script/ScriptCheck.h"

namespace kivo {

// Placeholder until the script language lands: every text is accepted.
std::optional<ScriptProblem> checkScript(const QString&)
{
    return std::nullopt;
}

QStringList scriptLibraryRoutines()
{
    return {};
}

} // namespace kivo

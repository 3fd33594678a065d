/*
 * Thin entry points to the script compiler for the editor: a host-less compile that reports only
 * the first problem, and the sorted names of the library routines.
 */
#include "script/ScriptCheck.h"

#include "script/ScriptLibrary.h"
#include "script/ScriptProgram.h"

namespace kivo {

std::optional<ScriptProblem> checkScript(const QString& source)
{
    ScriptProblem problem;
    if (ScriptProgram::compile(source, nullptr, problem))
        return std::nullopt;
    return problem;
}

QStringList scriptLibraryRoutines()
{
    QStringList names;
    for (const script::BuiltinInfo& info : script::builtinRoutines())
        names.append(QString::fromLatin1(info.name));
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace kivo

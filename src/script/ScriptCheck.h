#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kivo {

// The first problem the script parser finds in a source text, for marking it while typing.
struct ScriptProblem
{
    int line = 1;   // counted from 1
    int column = 1; // counted from 1
    QString message;
};

// Parses source as an event script would be parsed before running; nothing when it parses.
std::optional<ScriptProblem> checkScript(const QString& source);

// The names of the script library's routines, for completion in the editor.
QStringList scriptLibraryRoutines();

} // namespace kivo

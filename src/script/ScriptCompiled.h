#pragma once

#include "script/ScriptNodes.h"

#include <memory>
#include <vector>

namespace kivo::script {

// Everything a compiled script owns.
struct Compiled
{
    std::vector<std::unique_ptr<Type>> types;
    std::vector<std::unique_ptr<Routine>> routines;
    StmtPtr main;
    int globalSize = 0;
    std::vector<std::pair<int, const Type*>> globals; // slots with a fresh value of their type
    std::vector<int> globalLines;                     // where each of globals is declared
    std::vector<ScriptItemRef> items;
};

// Compiles source; throws ScriptError for the first problem.
std::unique_ptr<Compiled> compileSource(const QString& source, const ScriptHost* host);

// Where the stack of the calling thread ends, less a margin for the work between two checks.
const char* stackLimitOfThisThread();

inline bool stackNearlyFull(const char* limit)
{
    return limit && static_cast<const char*>(__builtin_frame_address(0)) < limit;
}

} // namespace kivo::script

#pragma once

#include "script/ScriptCheck.h"
#include "script/ScriptHost.h"
#include "script/ScriptValue.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kivo {

namespace script {
struct Compiled;
}

// How far a script may go before it is stopped; 0 for no limit.
struct ScriptLimits
{
    std::int64_t maxSteps = 0;
    qint64 maxMilliseconds = 0;
    // Calls inside calls; the thread's own stack is watched as well.
    int maxCallDepth = 10000;
    // Everything the script holds at once: texts, arrays, records, call frames. Passing it
    // ends the script with "the script needs more than N MB of memory.".
    std::int64_t maxMemoryBytes = script::kDefaultScriptMemory;
};

struct ScriptOutcome
{
    enum Kind { Finished, Halted, Failed, Stopped };
    Kind kind = Finished;
    int exitCode = 0; // Halt(n)
    int line = 0;     // Failed: where
    QString message;  // Failed: why; Stopped: why, when a limit stopped it

    bool failed() const { return kind == Failed; }
};

// A script prepared to run: parsed, its names resolved (variables to slots, calls to routines,
// items to their references through the host), its types checked. It can run any number of
// times, on one thread at a time.
class ScriptProgram
{
public:
    // host answers the names of windows and items; without one (the editor's check) item
    // references are accepted as written. Nothing when the script does not compile: problem
    // then says where and why.
    static std::unique_ptr<ScriptProgram> compile(const QString& source, const ScriptHost* host,
                                                  ScriptProblem& problem);
    ~ScriptProgram();
    ScriptProgram(const ScriptProgram&) = delete;
    ScriptProgram& operator=(const ScriptProgram&) = delete;

    // Runs the script to its end. Never throws: errors, Halt and stops are in the outcome.
    ScriptOutcome run(ScriptHost& host, const ScriptLimits& limits = {}) const;

private:
    explicit ScriptProgram(std::unique_ptr<script::Compiled> compiled);
    std::unique_ptr<script::Compiled> m_compiled;
};

// "Line 3: Unknown name "x"." style text for a problem or failure.
QString describeScriptProblem(int line, const QString& message);

} // namespace kivo

#pragma once

namespace kivo {

class TKivoAction;
struct StepContext;

// Runs a script step (the whole event written as a Pascal script): prepares it against the
// program's windows and items, runs it with the program as its host, and stops it when the
// program ends. A syntax or run-time error fails the step with one reason naming the line.
void runScriptStep(const TKivoAction& action, StepContext& context);

} // namespace kivo

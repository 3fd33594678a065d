#pragma once

#include <QStringList>

namespace kivo {

class TKivoAction;
class ValueResolver;
struct StepContext;

// What each kind of step does. A step either completes or raises StepError.
class StepActions
{
public:
    // Performs the step; usedValues receives the values it worked with, slot by slot and then
    // its text, for the trace (passwords masked).
    static void perform(const TKivoAction& action, StepContext& context, ValueResolver& values,
                        QStringList& usedValues);

    // Whether the step may wait for the network or another program.
    static bool waits(const TKivoAction& action);
};

} // namespace kivo

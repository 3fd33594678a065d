#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <set>

namespace kivo {

class TKivoAction;
class Tpdm;
class ValueResolver;
struct ActionInfo;
struct StepContext;

// The program's databases: one data module, made when the first database step runs, that
// keeps one connection per database open for the program's life.
class ProgramDatabases
{
public:
    ProgramDatabases();
    ~ProgramDatabases();
    Tpdm& module();
    // True the first time it is asked about something (a table on a database), false after.
    bool firstUse(const QString& what);

private:
    std::set<QString> m_used;
    std::mutex m_mutex;
    std::unique_ptr<Tpdm> m_module;
};

// Performs a database step (add, update, delete, SQL, text grid, the value of one item).
// Every failure, the database's own included, raises StepError with the reason.
void performDatabaseStep(const TKivoAction& action, const ActionInfo& info, StepContext& context,
                         ValueResolver& values, QStringList& usedValues);

// "A database value is equal to...": the step's database value compared with a component's
// value or a literal.
bool isDatabaseCondition(const TKivoAction& action);
// A database condition whose ConditionParam1 (which the database condition has no other use
// for) reads "not": the step runs when the condition does not hold.
inline constexpr const char* kNegatedCondition = "not";
bool isNegatedDatabaseCondition(const TKivoAction& action);
bool databaseConditionHolds(const TKivoAction& action, StepContext& context, ValueResolver& values);

} // namespace kivo

/*
 * Runs a compiled script and supports its execution. It builds the basic types once, sizes and
 * builds default values, copies values that are copied on store, and signals errors, stops and
 * halts as C++ exceptions. It also executes try/except/finally and raise, calls routines and
 * reads, writes and calls host items. A call takes one of two frame paths, chosen by the flags
 * prepareFrame sets on the routine, so prepareFrame has to run on a routine before it is called.
 * ScriptProgram::run builds a fresh Ctx for each run and installs a thread-local memory budget
 * while the script runs. It turns every exception that reaches it into a ScriptOutcome, and
 * compile turns failures into a ScriptProblem.
 */
#include "script/ScriptCompiled.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptProgram.h"

#include <QDate>

#include <pthread.h>

#include <alloca.h>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace kivo::script {

namespace {

// Each BasicTypes accessor below keeps this result in a function-local static. Each basic type is
// therefore built once, on first use, and the same pointer comes back on every later call.
const Type* makeBasic(TypeKind kind, const char* name)
{
    auto* type = new Type;
    type->kind = kind;
    type->name = QLatin1String(name);
    return type;
}

// A check every so many steps is cheap enough for the tightest loop and still stops an endless
// one within a millisecond or so.
constexpr std::size_t kStackMargin = std::size_t(512) << 10;

} // namespace

const Type* BasicTypes::integer()
{
    static const Type* t = makeBasic(TypeKind::Integer, "Integer");
    return t;
}
const Type* BasicTypes::real()
{
    static const Type* t = makeBasic(TypeKind::Real, "Double");
    return t;
}
const Type* BasicTypes::boolean()
{
    static const Type* t = makeBasic(TypeKind::Boolean, "Boolean");
    return t;
}
const Type* BasicTypes::character()
{
    static const Type* t = makeBasic(TypeKind::Char, "Char");
    return t;
}
const Type* BasicTypes::string()
{
    static const Type* t = makeBasic(TypeKind::String, "String");
    return t;
}
const Type* BasicTypes::set()
{
    static const Type* t = makeBasic(TypeKind::Set, "set");
    return t;
}
const Type* BasicTypes::exception()
{
    static const Type* t = makeBasic(TypeKind::Exception, "Exception");
    return t;
}
const Type* BasicTypes::voidType()
{
    static const Type* t = makeBasic(TypeKind::Void, "nothing");
    return t;
}

// The shift converts bytes to whole megabytes, rounding down: a limit of 1572864 bytes (1.5 MB)
// reads as "1 MB".
QString scriptMemoryMessage(std::int64_t limitBytes)
{
    return QStringLiteral("the script needs more than %1 MB of memory.").arg(limitBytes >> 20);
}

// Returns a reference to the thread-local pointer, so callers can both read it and replace it. It
// stays null on a thread until run installs its budget.
MemoryBudget*& memoryBudgetOfThisThread()
{
    thread_local MemoryBudget* budget = nullptr;
    return budget;
}

namespace {

// Clamps to the largest int64 instead of wrapping. A huge array size then stays larger than any
// memory limit rather than turning negative.
std::int64_t saturatedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::int64_t>::max() : sum;
}

std::int64_t saturatedMul(std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::int64_t>::max()
                                                  : product;
}

// Estimated cost of one array or record object: its struct plus a fixed 16 bytes. kCellBytes is
// the cost of each element slot.
constexpr std::int64_t kArrObjBytes = std::int64_t(sizeof(ArrObj)) + 16;
constexpr std::int64_t kCellBytes = std::int64_t(sizeof(Value));

} // namespace

// Estimates what defaultValue(type) will allocate, before anything is built. It recurses once per
// type, not once per element, so even an enormous declared array costs little to measure. Example:
// an array of 3 arrays of 4 Integers gives inner = A + 4C, and outer = A + 3·(C + inner), where A
// is kArrObjBytes and C is kCellBytes. Scalars, strings and dynamic arrays count as 0.
std::int64_t freshValueBytes(const Type* type)
{
    switch (type->kind) {
    case TypeKind::Array: {
        const std::int64_t each = saturatedAdd(kCellBytes, freshValueBytes(type->element));
        return saturatedAdd(kArrObjBytes, saturatedMul(type->count(), each));
    }
    case TypeKind::Record: {
        std::int64_t total = kArrObjBytes;
        for (const auto& field : type->fields)
            total = saturatedAdd(total, saturatedAdd(kCellBytes, freshValueBytes(field.second)));
        return total;
    }
    default:
        return 0;
    }
}

Value defaultValue(const Type* type)
{
    switch (type->kind) {
    case TypeKind::Integer:
        return Value::fromInt(0);
    case TypeKind::Real:
        return Value::fromReal(0);
    case TypeKind::Boolean:
        return Value::fromBool(false);
    case TypeKind::Char:
        return Value::fromChar(0);
    case TypeKind::String:
    case TypeKind::Exception:
        return Value::fromString(QString());
    case TypeKind::Array: {
        // The whole nested size is checked up front. An array too big for the budget therefore
        // fails before any element is allocated.
        requireMemory(freshValueBytes(type));
        auto* a = new ArrObj;
        Value array = Value::fromObj(a);
        a->chargeElements(type->count());
        a->items.reserve(size_t(type->count()));
        for (std::int64_t i = 0; i < type->count(); ++i)
            a->items.push_back(defaultValue(type->element));
        return array;
    }
    case TypeKind::Record: {
        auto* a = new ArrObj;
        Value record = Value::fromObj(a);
        a->chargeElements(std::int64_t(type->fields.size()));
        for (const auto& field : type->fields)
            a->items.push_back(defaultValue(field.second));
        return record;
    }
    // A dynamic array starts with no object at all, not with an empty one.
    case TypeKind::DynArray:
        return Value::fromObj(nullptr);
    default:
        return Value();
    }
}

// Only types that are copied on store get a new object. Their elements are copied recursively,
// taking each element's type from element for an Array and from fields[i] otherwise. Every other
// value, and a null object, is returned as is, so it is shared.
Value deepCopy(const Value& value, const Type* type)
{
    if (!type->copiedOnStore() || !value.arr())
        return value;
    auto* a = new ArrObj;
    Value copy = Value::fromObj(a);
    const ArrObj* from = value.arr();
    a->chargeElements(std::int64_t(from->items.size()));
    a->items.reserve(from->items.size());
    for (size_t i = 0; i < from->items.size(); ++i) {
        const Type* element =
            type->kind == TypeKind::Array ? type->element : type->fields[i].second;
        a->items.push_back(deepCopy(from->items[i], element));
    }
    return copy;
}

// Always throws, with column 0; callers rely on it never returning.
void runError(int line, const QString& message)
{
    throw ScriptError{line, 0, message};
}

// An empty range has high < low, for example 1..0. Otherwise the range is named: index 5 against
// 1..3 gives "Index 5 is out of range (1..3)."
void indexError(int line, std::int64_t index, std::int64_t low, std::int64_t high)
{
    if (high < low)
        runError(
            line,
            QStringLiteral("Index %1 is out of range: the array or text is empty.").arg(index));
    runError(line,
             QStringLiteral("Index %1 is out of range (%2..%3).").arg(index).arg(low).arg(high));
}

// c.budget counts steps down within a slice. Only when a slice is spent does this charge the used
// steps to stepsLeft and check the deadline and the host's stop request, so the clock and the host
// are consulted once per slice. Each of the three stops throws ScriptStopped. run then works out
// which limit caused the stop by checking again.
void refillBudget(Ctx& c, int line)
{
    std::int64_t used = kBudgetSlice - c.budget;
    c.budget = kBudgetSlice;
    c.stepsLeft -= used;
    if (c.stepsLeft <= 0)
        throw ScriptStopped{};
    if (c.deadlineMs > 0 && c.clock.elapsed() > c.deadlineMs)
        throw ScriptStopped{};
    if (c.host && c.host->shouldStop())
        throw ScriptStopped{};
    (void)line;
}

// pthread_attr_getstack gives the lowest address of the stack. The limit sits min(512 KiB, half
// the size) above it: 512 KiB above the bottom for an 8 MiB stack, 128 KiB above it for a 256 KiB
// stack. Returns null when the attributes cannot be read.
const char* stackLimitOfThisThread()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return nullptr;
    void* address = nullptr;
    std::size_t size = 0;
    const int got = pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_destroy(&attributes);
    if (got != 0 || !address)
        return nullptr;
    return static_cast<const char*>(address) + std::min(kStackMargin, size / 2);
}

// Only ScriptError and std::bad_alloc are caught here; other exceptions pass through untouched.
// The message is pushed onto c.handling so that a bare raise in the handler can raise it again.
// Pop trims the stack back to its depth on entry, whether the handler finishes normally or throws.
Flow TryExceptStmt::exec(Ctx& c)
{
    const std::size_t handling = c.handling.size();
    try {
        return body->run(c);
    } catch (const ScriptError& error) {
        c.handling.resize(handling);
        c.handling.push_back(error.message);
    } catch (const std::bad_alloc&) {
        c.handling.resize(handling);
        c.handling.push_back(QStringLiteral("Out of memory."));
    }
    struct Pop
    {
        Ctx& c;
        std::size_t size;
        ~Pop() { c.handling.resize(size); }
    } pop{c, handling};
    // The handler's exception variable receives the message as a String.
    if (exceptionVar)
        *exceptionVar->place(c, nullptr) = Value::fromString(c.handling.back());
    return handler ? handler->run(c) : Flow::Next;
}

// The cleanup runs after a normal finish, and also on ScriptError or ScriptHalt before the
// exception is rethrown. Any other exception skips it. When the cleanup itself ends with a Flow
// other than Next, that Flow replaces the body's.
Flow TryFinallyStmt::exec(Ctx& c)
{
    Flow flow;
    try {
        flow = body->run(c);
    } catch (const ScriptError&) {
        cleanup->run(c);
        throw;
    } catch (const ScriptHalt&) {
        cleanup->run(c);
        throw;
    }
    const Flow after = cleanup->run(c);
    return after != Flow::Next ? after : flow;
}

// With a message, raises that message. Without one, raises again the innermost message being
// handled, and outside any handler this is itself an error.
Flow RaiseStmt::exec(Ctx& c)
{
    if (message)
        runError(line, message->eval(c).str());
    if (c.handling.empty())
        runError(line, QStringLiteral("raise without an exception to raise again."));
    runError(line, c.handling.back());
}

namespace {

// Frames of up to this many cells live on the stack (which is watched); larger ones are counted
// against the script's memory.
constexpr int kCellsOnStack = 64;

bool isScalar(const Type* type)
{
    return type->kind == TypeKind::Integer || type->kind == TypeKind::Real ||
           type->kind == TypeKind::Boolean || type->kind == TypeKind::Char;
}

} // namespace

// Marks a routine for the fast scalar path only if it meets four conditions. Its frame holds at
// most kCellsOnStack cells, no parameter is passed ByVar, and every parameter and every local is
// Integer, Real, Boolean or Char. Any early return leaves scalarFrame false, and the call then
// takes callGeneral.
void prepareFrame(Routine& routine)
{
    routine.scalarFrame = false;
    routine.freshCells.clear();
    routine.argumentTags.clear();
    if (routine.frameSize > kCellsOnStack)
        return;
    for (const Param& p : routine.params) {
        if (p.mode == Param::ByVar || !isScalar(p.type))
            return;
    }
    for (const auto& [slot, type] : routine.locals) {
        if (!isScalar(type))
            return;
    }
    // freshCells is the ready-made frame with locals at their defaults. callScalar copies it byte
    // for byte into each new frame.
    routine.freshCells.resize(size_t(routine.frameSize));
    for (const auto& [slot, type] : routine.locals)
        routine.freshCells[size_t(slot)] = defaultValue(type);
    for (const Param& p : routine.params)
        routine.argumentTags.push_back(defaultValue(p.type).tag);
    routine.scalarFrame = true;
}

// Counts a step, then refuses the call before any frame is built if either the depth limit or the
// stack limit is reached.
[[gnu::always_inline]] inline void CallExpr::enter(Ctx& c)
{
    tick(c, line);
    if (c.depth >= c.maxDepth || stackNearlyFull(c.stackLimit)) [[unlikely]]
        runError(line, QStringLiteral("Too many calls inside calls (endless recursion?) in %1.")
                           .arg(routine->name));
}

// hops is how many static levels up the callee's enclosing frame lies. A negative value means the
// global frame. With 0 the caller's own frame is used, and with 1 its up frame.
[[gnu::always_inline]] inline Frame* CallExpr::enclosingFrame(Ctx& c) const
{
    if (hops < 0)
        return c.global;
    Frame* up = c.frame;
    for (int i = 0; i < hops; ++i)
        up = up->up;
    return up;
}

namespace {

// Puts the caller's frame back however the callee ends.
struct RestoreFrame
{
    Ctx& c;
    Frame* saved;
    // Runs on a normal return and on an exception alike, undoing both the frame switch and the
    // ++c.depth in the call.
    ~RestoreFrame()
    {
        c.frame = saved;
        --c.depth;
    }
};

} // namespace

// The frame lives in alloca memory, with at least one cell so the allocation is never of size
// zero. Arguments are evaluated while c.frame is still the caller's, and only then is the callee's
// frame made current. read takes the result from the cell before the frame memory goes away.
template <class Read> [[gnu::always_inline]] inline auto CallExpr::callScalar(Ctx& c, Read read)
{
    enter(c);
    const Routine& r = *routine;
    auto* cells = static_cast<Value*>(alloca(sizeof(Value) * size_t(std::max(r.frameSize, 1))));
    // The cells hold no heap values: copying their bytes is copying them.
    const Value* fresh = r.freshCells.data();
    for (int i = 0; i < r.frameSize; ++i)
        std::memcpy(static_cast<void*>(cells + i), static_cast<const void*>(fresh + i),
                    sizeof(Value));
    for (size_t i = 0; i < args.size(); ++i) {
        Value& cell = cells[r.params[i].slot];
        const Value::Tag tag = r.argumentTags[i];
        if (tag == Value::Real)
            cell.d = realOf(c, *args[i]);
        else
            cell.i = intOf(c, *args[i]);
        cell.tag = tag;
    }
    Frame frame{cells, enclosingFrame(c)};
    RestoreFrame restore{c, c.frame};
    c.frame = &frame;
    ++c.depth;
    r.body->run(c);
    return read(r.resultSlot >= 0 ? &cells[r.resultSlot] : nullptr);
}

// Frames larger than kCellsOnStack cells go on the heap and are charged to the memory budget for
// the length of the call. Smaller frames are alloca'd and constructed in place. Cells destroys
// them afterwards only in the stack case, with count 0 for the heap case, because the unique_ptr
// destroys heap cells itself.
Value CallExpr::callGeneral(Ctx& c)
{
    enter(c);
    const Routine& r = *routine;
    std::unique_ptr<Value[]> heapCells;
    std::optional<MemoryCharge> heapCharge;
    Value* cells = nullptr;
    if (r.frameSize > kCellsOnStack) {
        heapCharge.emplace(std::int64_t(r.frameSize) * kCellBytes);
        heapCells.reset(new Value[size_t(r.frameSize)]);
        cells = heapCells.get();
    } else {
        cells = static_cast<Value*>(alloca(sizeof(Value) * size_t(std::max(r.frameSize, 1))));
        for (int i = 0; i < r.frameSize; ++i)
            new (&cells[i]) Value();
    }
    struct Cells
    {
        Value* cells;
        int count;
        ~Cells()
        {
            for (int i = 0; i < count; ++i)
                cells[i].~Value();
        }
    } onStack{cells, heapCells ? 0 : r.frameSize};
    for (size_t i = 0; i < args.size(); ++i) {
        const Param& p = r.params[i];
        // A ByVar parameter holds a reference into the caller's storage. When that storage belongs
        // to an array or record, the owning object is stored in ownerSlot alongside the reference.
        if (p.mode == Param::ByVar) {
            Obj* owner = nullptr;
            cells[p.slot] = Value::fromRef(args[i]->place(c, &owner));
            if (owner) {
                ArrObj* holder = static_cast<ArrObj*>(owner);
                cells[p.ownerSlot] = Value::fromObj(holder);
            }
        } else if (p.type->copiedOnStore()) {
            cells[p.slot] = deepCopy(args[i]->eval(c), p.type);
        } else {
            cells[p.slot] = args[i]->eval(c);
        }
    }
    // Locals get their defaults only after all arguments have been evaluated, each argument still
    // in the caller's frame.
    for (const auto& [slot, type] : r.locals)
        cells[slot] = defaultValue(type);
    Frame frame{cells, enclosingFrame(c)};
    RestoreFrame restore{c, c.frame};
    c.frame = &frame;
    ++c.depth;
    r.body->run(c);
    if (r.resultSlot < 0)
        return Value();
    return std::move(cells[r.resultSlot]);
}

// The scalar result copies only the tag and the i field. A routine without a result slot yields an
// empty Value.
Value CallExpr::eval(Ctx& c)
{
    if (!routine->scalarFrame)
        return callGeneral(c);
    return callScalar(c, [](const Value* cell) {
        Value result;
        if (cell) {
            result.tag = cell->tag;
            result.i = cell->i;
        }
        return result;
    });
}

std::int64_t CallExpr::evalInt(Ctx& c)
{
    if (!routine->scalarFrame)
        return callGeneral(c).i;
    return callScalar(c, [](const Value* cell) { return cell ? cell->i : 0; });
}

// An integer-tagged result is widened to double, so a routine returning Integer can be used where
// a Real is needed.
double CallExpr::evalReal(Ctx& c)
{
    if (!routine->scalarFrame) {
        const Value v = callGeneral(c);
        return v.tag == Value::Real ? v.d : double(v.i);
    }
    return callScalar(c, [](const Value* cell) {
        return !cell ? 0.0 : cell->tag == Value::Real ? cell->d : double(cell->i);
    });
}

// A boolean travels in the i field, so any non-zero result counts as true.
bool CallExpr::evalBool(Ctx& c)
{
    return evalInt(c) != 0;
}

namespace {

// ref indexes the compiled program's table of item references, which compile resolved through the
// host.
const ScriptItemRef& itemRef(Ctx& c, int ref)
{
    return (*c.items)[size_t(ref)];
}

// The property decides the Value kind. Flags become Boolean, geometry, indexes and counts become
// Integer, Date becomes Real through dateTimeToValue, and every other property becomes String.
Value fromVariant(const QVariant& value, ScriptProperty property)
{
    switch (property) {
    case ScriptProperty::Visible:
    case ScriptProperty::Enabled:
    case ScriptProperty::Checked:
        return Value::fromBool(value.toBool());
    case ScriptProperty::Left:
    case ScriptProperty::Top:
    case ScriptProperty::Width:
    case ScriptProperty::Height:
    case ScriptProperty::ItemIndex:
    case ScriptProperty::Value:
    case ScriptProperty::ItemsCount:
        return Value::fromInt(value.toLongLong());
    case ScriptProperty::Date:
        return Value::fromReal(dateTimeToValue(value.toDateTime()));
    default:
        return Value::fromString(value.toString());
    }
}

// The reverse of fromVariant. For text properties a Char value becomes a one-character string.
QVariant toVariant(const Value& value, ScriptProperty property)
{
    switch (property) {
    case ScriptProperty::Visible:
    case ScriptProperty::Enabled:
    case ScriptProperty::Checked:
        return value.i != 0;
    case ScriptProperty::Left:
    case ScriptProperty::Top:
    case ScriptProperty::Width:
    case ScriptProperty::Height:
    case ScriptProperty::ItemIndex:
    case ScriptProperty::Value:
    case ScriptProperty::ItemsCount:
        return qlonglong(value.i);
    case ScriptProperty::Date:
        return valueToDateTime(value.d);
    default:
        return value.tag == Value::Char ? QString(QChar(char16_t(value.i))) : value.str();
    }
}

// No index expression means 0. An index outside ±1,000,000,000 becomes -1 so that it fits an int,
// so 5,000,000,000 is passed to the host as -1.
int indexArgument(Ctx& c, const ExprPtr& index)
{
    if (!index)
        return 0;
    const std::int64_t i = index->evalInt(c);
    return i < -1000000000 || i > 1000000000 ? -1 : int(i);
}

} // namespace

// A host error becomes a ScriptError at this expression's line, which an enclosing try/except in
// the script can catch.
Value ItemGetExpr::eval(Ctx& c)
{
    const int i = indexArgument(c, index);
    try {
        return fromVariant(c.host->property(itemRef(c, ref), property, i), property);
    } catch (const ScriptHostError& error) {
        runError(line, error.message());
    }
}

Flow ItemSetStmt::exec(Ctx& c)
{
    const int i = indexArgument(c, index);
    // The index and the value are evaluated before the host is called. An error in either
    // therefore stops the statement before any property changes.
    const QVariant v = toVariant(value->eval(c), property);
    try {
        c.host->setProperty(itemRef(c, ref), property, i, v);
    } catch (const ScriptHostError& error) {
        runError(line, error.message());
    }
    return Flow::Next;
}

// A String or Char argument is passed as text, and any other type as an integer from evalInt.
// Without an argument the host receives an invalid QVariant.
Flow ItemCallStmt::exec(Ctx& c)
{
    QVariant v;
    if (argument)
        v = argument->type->kind == TypeKind::String || argument->type->kind == TypeKind::Char
                ? toVariant(argument->eval(c), ScriptProperty::Text)
                : QVariant(qlonglong(argument->evalInt(c)));
    try {
        c.host->callMethod(itemRef(c, ref), method, v);
    } catch (const ScriptHostError& error) {
        runError(line, error.message());
    }
    return Flow::Next;
}

} // namespace kivo::script

namespace kivo {

using namespace script;

ScriptProgram::ScriptProgram(std::unique_ptr<Compiled> compiled) : m_compiled(std::move(compiled))
{}

ScriptProgram::~ScriptProgram() = default;

// A ScriptError's line and column are raised to at least 1, so a problem always points at a real
// position. Running out of memory while preparing is reported at 1:1.
std::unique_ptr<ScriptProgram> ScriptProgram::compile(const QString& source, const ScriptHost* host,
                                                      ScriptProblem& problem)
{
    try {
        return std::unique_ptr<ScriptProgram>(new ScriptProgram(compileSource(source, host)));
    } catch (const ScriptError& error) {
        problem = {std::max(error.line, 1), std::max(error.column, 1), error.message};
    } catch (const std::bad_alloc&) {
        problem = {1, 1, QStringLiteral("The script is too large to prepare.")};
    }
    return nullptr;
}

// Every piece of per-run state lives in this call, which keeps run const and lets the same program
// run again. maxSteps 0 leaves stepsLeft at the Ctx default, and a maxCallDepth of 0 or below
// falls back to 10000. UseBudget puts back whatever budget pointer was installed before, when the
// run ends.
ScriptOutcome ScriptProgram::run(ScriptHost& host, const ScriptLimits& limits) const
{
    ScriptOutcome outcome;
    Ctx c;
    c.host = &host;
    c.items = &m_compiled->items;
    c.budget = kBudgetSlice;
    if (limits.maxSteps > 0)
        c.stepsLeft = limits.maxSteps;
    c.deadlineMs = limits.maxMilliseconds;
    c.clock.start();
    c.maxDepth = limits.maxCallDepth > 0 ? limits.maxCallDepth : 10000;
    c.stackLimit = stackLimitOfThisThread();
    // Every value of this run is counted against this budget and dies before it.
    MemoryBudget budget;
    budget.limit = limits.maxMemoryBytes > 0 ? limits.maxMemoryBytes
                                             : std::numeric_limits<std::int64_t>::max();
    struct UseBudget
    {
        MemoryBudget* saved;
        explicit UseBudget(MemoryBudget* budget) : saved(memoryBudgetOfThisThread())
        {
            memoryBudgetOfThisThread() = budget;
        }
        ~UseBudget() { memoryBudgetOfThisThread() = saved; }
    } useBudget(&budget);
    std::vector<Value> globals;
    Frame global{nullptr, nullptr};
    c.frame = &global;
    c.global = &global;
    try {
        // The global cells stay charged to the budget until the try block ends.
        const MemoryCharge globalCells(std::int64_t(m_compiled->globalSize) * kCellBytes);
        globals.resize(size_t(m_compiled->globalSize));
        global.cells = globals.data();
        for (size_t i = 0; i < m_compiled->globals.size(); ++i) {
            const auto& [slot, type] = m_compiled->globals[i];
            try {
                globals[size_t(slot)] = defaultValue(type);
            } catch (ScriptOutOfMemory& full) {
                full.line = m_compiled->globalLines[i];
                throw;
            }
        }
        m_compiled->main->run(c);
    } catch (const ScriptOutOfMemory& full) {
        outcome.kind = ScriptOutcome::Failed;
        outcome.line = std::max(full.line, 1);
        outcome.message = scriptMemoryMessage(budget.limit);
    } catch (const ScriptError& error) {
        outcome.kind = ScriptOutcome::Failed;
        outcome.line = error.line;
        outcome.message = error.message;
    } catch (const ScriptHalt& halt) {
        outcome.kind = ScriptOutcome::Halted;
        outcome.exitCode = halt.code;
    } catch (const ScriptStopped&) {
        outcome.kind = ScriptOutcome::Stopped;
        if (c.stepsLeft <= 0)
            outcome.message = QStringLiteral("The script took more steps than allowed.");
        else if (c.deadlineMs > 0 && c.clock.elapsed() > c.deadlineMs)
            outcome.message = QStringLiteral("The script ran longer than allowed.");
    } catch (const std::bad_alloc&) {
        outcome.kind = ScriptOutcome::Failed;
        outcome.message = QStringLiteral("Out of memory.");
    } catch (const ScriptHostError& error) {
        outcome.kind = ScriptOutcome::Failed;
        outcome.message = error.message();
    }
    return outcome;
}

QString describeScriptProblem(int line, const QString& message)
{
    return QStringLiteral("Line %1: %2").arg(line).arg(message);
}

} // namespace kivo

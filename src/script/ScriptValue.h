#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kivo::script {

// --- types --------------------------------------------------------------------------------

enum class TypeKind : std::uint8_t {
    Integer,
    Real,
    Boolean,
    Char,
    String,
    Array,    // static: low .. high
    DynArray, // counted from 0, a reference
    Record,
    Set,       // only as a literal: the right side of `in`, routine flags
    Exception, // the E of `on E: Exception do`
    Void,
};

struct Type
{
    TypeKind kind = TypeKind::Void;
    QString name;
    const Type* element = nullptr; // arrays
    std::int64_t low = 0;          // static arrays
    std::int64_t high = -1;
    std::vector<std::pair<QString, const Type*>> fields; // records

    bool isOrdinal() const
    {
        return kind == TypeKind::Integer || kind == TypeKind::Char || kind == TypeKind::Boolean;
    }
    bool isNumber() const { return kind == TypeKind::Integer || kind == TypeKind::Real; }
    // Static arrays and records are copied when stored; the rest is shared or immediate.
    bool copiedOnStore() const { return kind == TypeKind::Array || kind == TypeKind::Record; }
    std::int64_t count() const { return high - low + 1; }
};

struct BasicTypes
{
    static const Type* integer();
    static const Type* real();
    static const Type* boolean();
    static const Type* character();
    static const Type* string();
    static const Type* set();
    static const Type* exception();
    static const Type* voidType();
};

// --- memory ---------------------------------------------------------------------------------

// Texts may hold up to 64 Mi characters; longer ones are refused where they would be made.
constexpr qsizetype kMaxTextLength = qsizetype(64) << 20;

// The budget of a script's run unless its host sets another: 1 GiB.
constexpr std::int64_t kDefaultScriptMemory = std::int64_t(1) << 30;

// What one run of a script may hold in total: its texts, arrays, records and call frames. The
// interpreter counts every value it makes for the script against it, so that many modest values
// cannot together take the machine's memory.
struct MemoryBudget
{
    std::int64_t limit = 0;
    std::int64_t used = 0;
};

// Passing the budget ends the script; try/except cannot catch it, as a stop cannot be caught.
// line is filled in by the innermost statement the exception leaves.
struct ScriptOutOfMemory
{
    int line = 0;
};

// The budget of the script running on this thread; nothing while no script runs (values made
// while a script is prepared are not counted).
MemoryBudget*& memoryBudgetOfThisThread();

// "the script needs more than N MB of memory."
QString scriptMemoryMessage(std::int64_t limitBytes);

// Throws ScriptOutOfMemory when bytes more would pass the running script's budget.
inline void requireMemory(std::int64_t bytes)
{
    const MemoryBudget* budget = memoryBudgetOfThisThread();
    if (budget && bytes > budget->limit - budget->used)
        throw ScriptOutOfMemory{};
}

// Memory taken for the running script outside any value (a large call frame), given back when
// the guard ends.
class MemoryCharge
{
public:
    explicit MemoryCharge(std::int64_t bytes) : m_budget(memoryBudgetOfThisThread())
    {
        if (!m_budget)
            return;
        requireMemory(bytes);
        m_bytes = bytes;
        m_budget->used += bytes;
    }
    ~MemoryCharge()
    {
        if (m_budget)
            m_budget->used -= m_bytes;
    }
    MemoryCharge(const MemoryCharge&) = delete;
    MemoryCharge& operator=(const MemoryCharge&) = delete;

private:
    MemoryBudget* m_budget;
    std::int64_t m_bytes = 0;
};

// --- values -------------------------------------------------------------------------------

// Heap values are counted by hand: a script runs on one thread, and integers must stay free of
// any allocation. Each heap value also carries what it costs the budget of the script that
// made it, and gives that back when it goes.
struct Obj
{
    int refs = 0;
    std::int64_t charged = 0;
    MemoryBudget* budget = nullptr;

    virtual ~Obj()
    {
        if (budget)
            budget->used -= charged;
    }
    // Brings the charge to bytes; throws ScriptOutOfMemory (changing nothing) when the growth
    // does not fit. The owner must already hold the object, so that a throw frees it.
    void charge(std::int64_t bytes)
    {
        MemoryBudget* to = budget ? budget : memoryBudgetOfThisThread();
        if (!to)
            return;
        const std::int64_t growth = bytes - charged;
        if (growth > 0 && growth > to->limit - to->used)
            throw ScriptOutOfMemory{};
        to->used += growth;
        charged = bytes;
        budget = to;
    }
};

class Value;

struct StrObj final : Obj
{
    QString text;
    // What the text takes: its buffer as allocated, not only the characters in use.
    void chargeText()
    {
        charge(std::int64_t(sizeof(StrObj)) + 16 +
               std::int64_t(std::max(text.capacity(), text.size())) * 2);
    }
};

struct ArrObj;

class Value
{
public:
    enum Tag : std::uint8_t { Nil, Int, Real, Bool, Char, Str, Agg, Ref };

    Value() : i(0) {}
    static Value fromInt(std::int64_t v)
    {
        Value r;
        r.tag = Int;
        r.i = v;
        return r;
    }
    static Value fromReal(double v)
    {
        Value r;
        r.tag = Real;
        r.d = v;
        return r;
    }
    static Value fromBool(bool v)
    {
        Value r;
        r.tag = Bool;
        r.i = v ? 1 : 0;
        return r;
    }
    static Value fromChar(std::int64_t code)
    {
        Value r;
        r.tag = Char;
        r.i = code;
        return r;
    }
    static Value fromString(const QString& text)
    {
        Value r;
        r.tag = Str;
        if (!text.isEmpty()) {
            auto* s = new StrObj;
            s->text = text;
            r.attach(s);
            s->chargeText();
        }
        return r;
    }
    static Value fromString(QString&& text)
    {
        Value r;
        r.tag = Str;
        if (!text.isEmpty()) {
            auto* s = new StrObj;
            s->text = std::move(text);
            r.attach(s);
            s->chargeText();
        }
        return r;
    }
    static Value fromObj(ArrObj* a);
    static Value fromRef(Value* target)
    {
        Value r;
        r.tag = Ref;
        r.ref = target;
        return r;
    }

    Value(const Value& other) : tag(other.tag), i(other.i)
    {
        if (holdsObj() && o)
            ++o->refs;
    }
    Value(Value&& other) noexcept : tag(other.tag), i(other.i)
    {
        other.tag = Nil;
        other.i = 0;
    }
    Value& operator=(const Value& other)
    {
        if (this != &other) {
            Value copy(other);
            swap(copy);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other) {
            release();
            tag = other.tag;
            i = other.i;
            other.tag = Nil;
            other.i = 0;
        }
        return *this;
    }
    ~Value() { release(); }

    void swap(Value& other) noexcept
    {
        std::swap(tag, other.tag);
        std::swap(i, other.i);
    }

    const QString& str() const
    {
        static const QString empty;
        return (tag == Str && o) ? static_cast<StrObj*>(o)->text : empty;
    }
    // The string to change in place: unshared first. After changing its length, call
    // strChanged() so that the budget sees the new size.
    QString& mutableStr()
    {
        if (tag != Str || !o) {
            release();
            tag = Str;
            attach(new StrObj);
        } else if (o->refs > 1) {
            Value copy;
            copy.tag = Str;
            copy.attach(new StrObj);
            static_cast<StrObj*>(copy.o)->text = static_cast<StrObj*>(o)->text;
            static_cast<StrObj*>(copy.o)->chargeText();
            swap(copy);
        }
        return static_cast<StrObj*>(o)->text;
    }
    void strChanged()
    {
        if (tag == Str && o)
            static_cast<StrObj*>(o)->chargeText();
    }
    ArrObj* arr() const;

    Tag tag = Nil;
    union {
        std::int64_t i;
        double d;
        Obj* o;
        Value* ref;
    };

private:
    bool holdsObj() const { return tag == Str || tag == Agg; }
    void attach(Obj* obj)
    {
        o = obj;
        ++o->refs;
    }
    void release()
    {
        if (holdsObj() && o && --o->refs == 0)
            delete o;
        tag = Nil;
        i = 0;
    }
};

// A static or dynamic array, or a record (its fields in order).
struct ArrObj final : Obj
{
    std::vector<Value> items;
    // Charged before the elements are made, so that a refused size allocates nothing.
    void chargeElements(std::int64_t count)
    {
        charge(std::int64_t(sizeof(ArrObj)) + 16 + count * std::int64_t(sizeof(Value)));
    }
};

inline Value Value::fromObj(ArrObj* a)
{
    Value r;
    r.tag = Agg;
    if (a)
        r.attach(a);
    return r;
}

inline ArrObj* Value::arr() const
{
    return tag == Agg ? static_cast<ArrObj*>(o) : nullptr;
}

// A fresh value of the type: zero, empty, or an array or record of fresh values.
Value defaultValue(const Type* type);
// The bytes a fresh value of the type takes beyond its own cell (saturating, never overflowing).
std::int64_t freshValueBytes(const Type* type);
// A copy that shares nothing that assignment must not share (static arrays, records).
Value deepCopy(const Value& value, const Type* type);

// --- errors and signals ---------------------------------------------------------------------

// A script error: a syntax error before running, or a run-time error a script may catch with
// try/except.
struct ScriptError
{
    int line = 0;
    int column = 0;
    QString message;
};

// Not catchable by the script: Halt(n), CloseProgram, and a stop asked for by the host.
struct ScriptHalt
{
    int code = 0;
};
struct ScriptStopped
{};

} // namespace kivo::script

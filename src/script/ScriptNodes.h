#pragma once

// The executable tree a script is compiled into. Names are already resolved (variables are
// cells in frames, calls point at their routine, items at their reference) and every node knows
// its static type, so integer and real arithmetic runs on plain machine values with no lookup
// and no allocation.

#include "script/ScriptHost.h"
#include "script/ScriptValue.h"

#include <QElapsedTimer>

#include <limits>
#include <memory>
#include <vector>

namespace kivo::script {

struct Frame
{
    Value* cells = nullptr;
    Frame* up = nullptr; // the frame of the routine this one is nested in
};

struct Ctx
{
    Frame* frame = nullptr;
    Frame* global = nullptr;
    ScriptHost* host = nullptr;
    const std::vector<ScriptItemRef>* items = nullptr;

    // Steps left until the next look at the host and the limits.
    int budget = 0;
    std::int64_t stepsLeft = std::numeric_limits<std::int64_t>::max();
    qint64 deadlineMs = 0; // 0: none
    QElapsedTimer clock;
    int depth = 0;
    int maxDepth = 0;
    const char* stackLimit = nullptr;
    // The messages of the exceptions being handled, innermost last (for a bare `raise`).
    std::vector<QString> handling;
};

enum class Flow : std::uint8_t { Next, Break, Continue, Exit };

constexpr int kBudgetSlice = 4096;

[[noreturn]] void runError(int line, const QString& message);
// Called when the budget runs out: asks the host, counts steps, watches the clock.
void refillBudget(Ctx& c, int line);

inline void tick(Ctx& c, int line)
{
    if (--c.budget <= 0)
        refillBudget(c, line);
}

// --- expressions -------------------------------------------------------------------------------

struct Expr
{
    const Type* type = nullptr;
    int line = 0;
    int depth = 1;
    // Which variable a plain variable expression reads (-1 for anything else): lets
    // s := s + x append in place.
    std::int64_t varKey = -1;
    // Leaves that the nodes above them read inline, with no call: a plain variable of the
    // running routine or of the script, or a constant. Other for every other node.
    enum class Shape : std::uint8_t { Other, Local, Global, Const };
    Shape shape = Shape::Other;

    virtual ~Expr() = default;
    virtual Value eval(Ctx& c) = 0;
    // Integer, Char and Boolean values all live in Value::i.
    virtual std::int64_t evalInt(Ctx& c) { return eval(c).i; }
    virtual double evalReal(Ctx& c)
    {
        const Value v = eval(c);
        return v.tag == Value::Real ? v.d : double(v.i);
    }
    virtual bool evalBool(Ctx& c) { return eval(c).i != 0; }
    // Where an assignable expression keeps its value; owner receives the array or record that
    // holds it (nothing for a variable), so a var parameter can keep it alive.
    virtual Value* place(Ctx&, Obj** /*owner*/) { return nullptr; }
    virtual bool assignable() const { return false; }
    // Whether place() gives where the value is kept (variables, their elements and fields).
    virtual bool hasPlace() const { return false; }
    virtual bool isConst() const { return false; }
};

using ExprPtr = std::unique_ptr<Expr>;

struct ConstExpr final : Expr
{
    ConstExpr() { shape = Shape::Const; }
    Value value;
    Value eval(Ctx&) override { return value; }
    std::int64_t evalInt(Ctx&) override { return value.i; }
    double evalReal(Ctx&) override { return value.tag == Value::Real ? value.d : double(value.i); }
    bool evalBool(Ctx&) override { return value.i != 0; }
    bool isConst() const override { return true; }
};

enum class Where : std::uint8_t { Local, Global, Outer };

// A variable or parameter. ByRef: the slot holds a reference (a var parameter).
template <Where W, bool ByRef> struct VarExpr final : Expr
{
    int slot = 0;
    int levels = 0; // Outer: how many frames up
    bool writable = true;

    VarExpr()
    {
        if constexpr (!ByRef && W == Where::Local)
            shape = Shape::Local;
        else if constexpr (!ByRef && W == Where::Global)
            shape = Shape::Global;
    }

    Value& cell(Ctx& c) const
    {
        Value* v;
        if constexpr (W == Where::Local) {
            v = &c.frame->cells[slot];
        } else if constexpr (W == Where::Global) {
            v = &c.global->cells[slot];
        } else {
            Frame* f = c.frame;
            for (int i = 0; i < levels; ++i)
                f = f->up;
            v = &f->cells[slot];
        }
        if constexpr (ByRef)
            v = v->ref;
        return *v;
    }
    Value eval(Ctx& c) override { return cell(c); }
    std::int64_t evalInt(Ctx& c) override { return cell(c).i; }
    double evalReal(Ctx& c) override { return cell(c).d; }
    bool evalBool(Ctx& c) override { return cell(c).i != 0; }
    Value* place(Ctx& c, Obj**) override { return &cell(c); }
    bool assignable() const override { return writable; }
    bool hasPlace() const override { return true; }
};

// The cell of a leaf whose shape is Local or Global.
[[gnu::always_inline]] inline Value& plainCell(Ctx& c, const Expr& e)
{
    if (e.shape == Expr::Shape::Local)
        return c.frame->cells[static_cast<const VarExpr<Where::Local, false>&>(e).slot];
    return c.global->cells[static_cast<const VarExpr<Where::Global, false>&>(e).slot];
}

[[gnu::always_inline]] inline bool isPlainVariable(const Expr& e)
{
    return e.shape == Expr::Shape::Local || e.shape == Expr::Shape::Global;
}

// What evalInt, evalReal, evalBool and place give, without a call for the leaves above.
[[gnu::always_inline]] inline std::int64_t intOf(Ctx& c, Expr& e)
{
    switch (e.shape) {
    case Expr::Shape::Local:
        return c.frame->cells[static_cast<const VarExpr<Where::Local, false>&>(e).slot].i;
    case Expr::Shape::Global:
        return c.global->cells[static_cast<const VarExpr<Where::Global, false>&>(e).slot].i;
    case Expr::Shape::Const:
        return static_cast<const ConstExpr&>(e).value.i;
    default:
        return e.evalInt(c);
    }
}

[[gnu::always_inline]] inline double realOf(Ctx& c, Expr& e)
{
    switch (e.shape) {
    case Expr::Shape::Local:
    case Expr::Shape::Global:
        return plainCell(c, e).d;
    case Expr::Shape::Const: {
        const Value& v = static_cast<const ConstExpr&>(e).value;
        return v.tag == Value::Real ? v.d : double(v.i);
    }
    default:
        return e.evalReal(c);
    }
}

[[gnu::always_inline]] inline bool boolOf(Ctx& c, Expr& e)
{
    return e.shape == Expr::Shape::Other ? e.evalBool(c) : intOf(c, e) != 0;
}

[[gnu::always_inline]] inline Value* placeOf(Ctx& c, Expr& e, Obj** owner)
{
    return isPlainVariable(e) ? &plainCell(c, e) : e.place(c, owner);
}

// The same for a leaf whose shape the node knows when the script is compiled (Other: any node).
template <Expr::Shape S> [[gnu::always_inline]] inline Value* placeAs(Ctx& c, Expr& e, Obj** owner)
{
    if constexpr (S == Expr::Shape::Local)
        return &c.frame->cells[static_cast<const VarExpr<Where::Local, false>&>(e).slot];
    else if constexpr (S == Expr::Shape::Global)
        return &c.global->cells[static_cast<const VarExpr<Where::Global, false>&>(e).slot];
    else
        return placeOf(c, e, owner);
}

template <Expr::Shape S> [[gnu::always_inline]] inline std::int64_t intAs(Ctx& c, Expr& e)
{
    if constexpr (S == Expr::Shape::Other)
        return intOf(c, e);
    else
        return placeAs<S>(c, e, nullptr)->i;
}

// --- integer, real, boolean and text operators --------------------------------------------------

enum class Op : std::uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
};

template <Op O> inline std::int64_t intOp(std::int64_t a, std::int64_t b, int line)
{
    using U = std::uint64_t;
    if constexpr (O == Op::Add)
        return std::int64_t(U(a) + U(b));
    else if constexpr (O == Op::Sub)
        return std::int64_t(U(a) - U(b));
    else if constexpr (O == Op::Mul)
        return std::int64_t(U(a) * U(b));
    else if constexpr (O == Op::IntDiv || O == Op::Mod) {
        if (b == 0)
            runError(line, QStringLiteral("Division by zero."));
        if (b == -1)
            return O == Op::IntDiv ? std::int64_t(U(0) - U(a)) : 0;
        // Both sides from 0 to 2^32 - 1: the same answer from a division that takes a fraction
        // of the time of a 64-bit one.
        if ((U(a) | U(b)) >> 32 == 0)
            return O == Op::IntDiv ? std::int64_t(std::uint32_t(a) / std::uint32_t(b))
                                   : std::int64_t(std::uint32_t(a) % std::uint32_t(b));
        return O == Op::IntDiv ? a / b : a % b;
    } else if constexpr (O == Op::And)
        return a & b;
    else if constexpr (O == Op::Or)
        return a | b;
    else if constexpr (O == Op::Xor)
        return a ^ b;
    else if constexpr (O == Op::Shl)
        return std::int64_t(U(a) << (b & 63));
    else if constexpr (O == Op::Shr)
        return std::int64_t(U(a) >> (b & 63));
    else
        static_assert(O == Op::Add, "not an integer operator");
}

template <Op O> inline bool compare(auto a, auto b)
{
    if constexpr (O == Op::Eq)
        return a == b;
    else if constexpr (O == Op::Ne)
        return a != b;
    else if constexpr (O == Op::Lt)
        return a < b;
    else if constexpr (O == Op::Le)
        return a <= b;
    else if constexpr (O == Op::Gt)
        return a > b;
    else
        return a >= b;
}

struct BinaryExpr : Expr
{
    ExprPtr l, r;
};

template <Op O> struct IntBinary final : BinaryExpr
{
    std::int64_t evalInt(Ctx& c) override
    {
        const std::int64_t a = intOf(c, *l);
        return intOp<O>(a, intOf(c, *r), line);
    }
    Value eval(Ctx& c) override
    {
        Value v = Value::fromInt(evalInt(c));
        v.tag = type->kind == TypeKind::Boolean ? Value::Bool : Value::Int;
        return v;
    }
    bool evalBool(Ctx& c) override { return evalInt(c) != 0; }
};

// The right side a constant: i + 1, n - 2, x mod 3. L: the shape of the left side.
template <Op O, Expr::Shape L = Expr::Shape::Other> struct IntBinaryConst final : Expr
{
    ExprPtr l;
    std::int64_t k = 0;
    std::int64_t evalInt(Ctx& c) override { return intOp<O>(intAs<L>(c, *l), k, line); }
    Value eval(Ctx& c) override { return Value::fromInt(evalInt(c)); }
};

template <Op O> struct RealBinary final : BinaryExpr
{
    double evalReal(Ctx& c) override
    {
        const double a = realOf(c, *l);
        const double b = realOf(c, *r);
        if constexpr (O == Op::Add)
            return a + b;
        else if constexpr (O == Op::Sub)
            return a - b;
        else if constexpr (O == Op::Mul)
            return a * b;
        else {
            if (b == 0)
                runError(line, QStringLiteral("Division by zero."));
            return a / b;
        }
    }
    Value eval(Ctx& c) override { return Value::fromReal(evalReal(c)); }
};

// Integers, chars and booleans compare as integers. L, R: the shapes of the two sides.
template <Op O, Expr::Shape L, Expr::Shape R> struct IntCompareOf final : BinaryExpr
{
    bool evalBool(Ctx& c) override
    {
        const std::int64_t a = intAs<L>(c, *l);
        return compare<O>(a, intAs<R>(c, *r));
    }
    std::int64_t evalInt(Ctx& c) override { return evalBool(c); }
    Value eval(Ctx& c) override { return Value::fromBool(evalBool(c)); }
};

template <Op O> using IntCompare = IntCompareOf<O, Expr::Shape::Other, Expr::Shape::Other>;

template <Op O, Expr::Shape L = Expr::Shape::Other> struct IntCompareConst final : Expr
{
    ExprPtr l;
    std::int64_t k = 0;
    bool evalBool(Ctx& c) override { return compare<O>(intAs<L>(c, *l), k); }
    std::int64_t evalInt(Ctx& c) override { return evalBool(c); }
    Value eval(Ctx& c) override { return Value::fromBool(evalBool(c)); }
};

template <Op O> struct RealCompare final : BinaryExpr
{
    bool evalBool(Ctx& c) override
    {
        const double a = realOf(c, *l);
        return compare<O>(a, realOf(c, *r));
    }
    std::int64_t evalInt(Ctx& c) override { return evalBool(c); }
    Value eval(Ctx& c) override { return Value::fromBool(evalBool(c)); }
};

template <Op O> struct StrCompare final : BinaryExpr
{
    bool evalBool(Ctx& c) override
    {
        const Value a = l->eval(c);
        const Value b = r->eval(c);
        return compare<O>(QString::compare(a.str(), b.str(), Qt::CaseSensitive), 0);
    }
    std::int64_t evalInt(Ctx& c) override { return evalBool(c); }
    Value eval(Ctx& c) override { return Value::fromBool(evalBool(c)); }
};

// Boolean and/or stop as soon as the answer is known.
struct AndExpr final : BinaryExpr
{
    bool evalBool(Ctx& c) override { return boolOf(c, *l) && boolOf(c, *r); }
    std::int64_t evalInt(Ctx& c) override { return evalBool(c); }
    Value eval(Ctx& c) override { return Value::fromBool(evalBool(c)); }
};

struct OrExpr final : BinaryExpr
{
    bool evalBool(Ctx& c) override { return boolOf(c, *l) || boolOf(c, *r); }
    std::int64_t evalInt(Ctx& c) override { return evalBool(c); }
    Value eval(Ctx& c) override { return Value::fromBool(evalBool(c)); }
};

struct NotExpr final : Expr
{
    ExprPtr operand;
    bool boolean = true;
    std::int64_t evalInt(Ctx& c) override
    {
        return boolean ? std::int64_t(!boolOf(c, *operand)) : ~intOf(c, *operand);
    }
    bool evalBool(Ctx& c) override { return evalInt(c) != 0; }
    Value eval(Ctx& c) override
    {
        return boolean ? Value::fromBool(evalInt(c) != 0) : Value::fromInt(evalInt(c));
    }
};

struct NegExpr final : Expr
{
    ExprPtr operand;
    std::int64_t evalInt(Ctx& c) override
    {
        return std::int64_t(std::uint64_t(0) - std::uint64_t(intOf(c, *operand)));
    }
    double evalReal(Ctx& c) override { return -realOf(c, *operand); }
    Value eval(Ctx& c) override
    {
        return type->kind == TypeKind::Real ? Value::fromReal(evalReal(c))
                                            : Value::fromInt(evalInt(c));
    }
};

struct IntToRealExpr final : Expr
{
    ExprPtr operand;
    double evalReal(Ctx& c) override { return double(intOf(c, *operand)); }
    Value eval(Ctx& c) override { return Value::fromReal(evalReal(c)); }
};

struct CharToStrExpr final : Expr
{
    ExprPtr operand;
    Value eval(Ctx& c) override
    {
        return Value::fromString(QString(QChar(char16_t(operand->evalInt(c)))));
    }
};

// The text of a String or Char expression.
inline void appendText(QString& out, Expr& e, Ctx& c)
{
    if (e.type->kind == TypeKind::Char)
        out += QChar(char16_t(e.evalInt(c)));
    else
        out += e.eval(c).str();
}

inline void checkTextLength(const QString& text, int line)
{
    if (text.size() > kMaxTextLength)
        runError(line,
                 QStringLiteral("The text grew longer than %1 characters.").arg(kMaxTextLength));
}

// a + b + c on texts: one result, no intermediate strings.
struct ConcatExpr final : Expr
{
    std::vector<ExprPtr> parts;
    Value eval(Ctx& c) override
    {
        QString out;
        for (const ExprPtr& part : parts) {
            appendText(out, *part, c);
            checkTextLength(out, line);
            requireMemory(std::int64_t(out.size()) * 2);
        }
        return Value::fromString(std::move(out));
    }
};

// A set constructor [a, b..c]: the right side of `in`, or flags and values given to a routine.
struct SetExpr final : Expr
{
    std::vector<std::pair<ExprPtr, ExprPtr>> ranges; // second is empty for a single value
    Value eval(Ctx&) override { runError(line, QStringLiteral("A set cannot be used here.")); }
    bool contains(Ctx& c, std::int64_t v)
    {
        for (auto& [low, high] : ranges) {
            if (high ? (v >= low->evalInt(c) && v <= high->evalInt(c)) : v == low->evalInt(c))
                return true;
        }
        return false;
    }
};

struct InExpr final : Expr
{
    ExprPtr value;
    std::unique_ptr<SetExpr> set;
    bool evalBool(Ctx& c) override { return set->contains(c, value->evalInt(c)); }
    std::int64_t evalInt(Ctx& c) override { return evalBool(c); }
    Value eval(Ctx& c) override { return Value::fromBool(evalBool(c)); }
};

// --- arrays, records and strings --------------------------------------------------------------

[[noreturn]] void indexError(int line, std::int64_t index, std::int64_t low, std::int64_t high);

// B, I: the shapes of the array and of the index (Other: any expression).
template <Expr::Shape B, Expr::Shape I = Expr::Shape::Other> struct IndexExprOf final : Expr
{
    ExprPtr base, index;
    std::int64_t low = 0; // the array's first index

    [[gnu::always_inline]] Value* element(Ctx& c, Obj** owner)
    {
        // The index first: a call in it may resize the array, which must not happen between
        // finding the array and using it.
        const std::int64_t i = intAs<I>(c, *index);
        ArrObj* a = placeAs<B>(c, *base, owner)->arr();
        const std::int64_t size = a ? std::int64_t(a->items.size()) : 0;
        if (i < low || i - low >= size)
            indexError(line, i, low, low + size - 1);
        if (owner)
            *owner = a;
        return &a->items[size_t(i - low)];
    }
    Value eval(Ctx& c) override
    {
        Value holder = base->eval(c);
        ArrObj* a = holder.arr();
        const std::int64_t i = index->evalInt(c);
        const std::int64_t size = a ? std::int64_t(a->items.size()) : 0;
        if (i < low || i - low >= size)
            indexError(line, i, low, low + size - 1);
        return a->items[size_t(i - low)];
    }
    std::int64_t evalInt(Ctx& c) override
    {
        if (B != Expr::Shape::Other || base->hasPlace())
            return element(c, nullptr)->i;
        return eval(c).i;
    }
    double evalReal(Ctx& c) override
    {
        if (B != Expr::Shape::Other || base->hasPlace())
            return element(c, nullptr)->d;
        return eval(c).d;
    }
    bool evalBool(Ctx& c) override { return evalInt(c) != 0; }
    Value* place(Ctx& c, Obj** owner) override { return element(c, owner); }
    bool assignable() const override { return base->assignable(); }
    bool hasPlace() const override { return base->hasPlace(); }
};

using IndexExpr = IndexExprOf<Expr::Shape::Other>;

// a[i] compared with a value, a and i plain variables: the element is read with no call, as in
// the inner loops of sorting and searching.
template <Op O, Expr::Shape B, Expr::Shape I> struct ElementCompare final : BinaryExpr
{
    bool evalBool(Ctx& c) override
    {
        const std::int64_t a = static_cast<IndexExprOf<B, I>&>(*l).element(c, nullptr)->i;
        return compare<O>(a, intOf(c, *r));
    }
    std::int64_t evalInt(Ctx& c) override { return evalBool(c); }
    Value eval(Ctx& c) override { return Value::fromBool(evalBool(c)); }
};

struct FieldExpr final : Expr
{
    ExprPtr base;
    int field = 0;

    Value eval(Ctx& c) override
    {
        const Value b = base->eval(c);
        return b.arr()->items[size_t(field)];
    }
    std::int64_t evalInt(Ctx& c) override { return read(c).i; }
    double evalReal(Ctx& c) override { return read(c).d; }
    Value* place(Ctx& c, Obj** owner) override
    {
        Value* b = base->place(c, owner);
        ArrObj* a = b->arr();
        if (owner)
            *owner = a;
        return &a->items[size_t(field)];
    }
    bool assignable() const override { return base->assignable(); }
    bool hasPlace() const override { return base->hasPlace(); }

private:
    Value read(Ctx& c)
    {
        if (base->hasPlace())
            return *place(c, nullptr);
        return eval(c);
    }
};

struct StrIndexExpr final : Expr
{
    ExprPtr base, index;
    std::int64_t evalInt(Ctx& c) override
    {
        const Value s = base->eval(c);
        const std::int64_t i = index->evalInt(c);
        if (i < 1 || i > s.str().size())
            indexError(line, i, 1, s.str().size());
        return s.str()[qsizetype(i - 1)].unicode();
    }
    Value eval(Ctx& c) override { return Value::fromChar(evalInt(c)); }
    bool assignable() const override { return base->assignable(); }
};

// --- statements ---------------------------------------------------------------------------------

struct Stmt
{
    int line = 0;
    virtual ~Stmt() = default;
    virtual Flow exec(Ctx& c) = 0;
    // exec, naming this statement's line when the script's memory runs out inside it (unless a
    // statement nested in it named its own).
    [[gnu::always_inline]] Flow run(Ctx& c)
    {
        try {
            return exec(c);
        } catch (ScriptOutOfMemory& full) {
            if (full.line == 0)
                full.line = line;
            throw;
        }
    }
};

using StmtPtr = std::unique_ptr<Stmt>;

struct BlockStmt final : Stmt
{
    std::vector<StmtPtr> list;
    Flow exec(Ctx& c) override
    {
        for (const StmtPtr& s : list) {
            const Flow f = s->run(c);
            if (f != Flow::Next)
                return f;
        }
        return Flow::Next;
    }
};

struct ExprStmt final : Stmt
{
    ExprPtr expr;
    Flow exec(Ctx& c) override
    {
        expr->eval(c);
        return Flow::Next;
    }
};

struct AssignStmt final : Stmt
{
    ExprPtr target, value;
    bool copy = false;
    Flow exec(Ctx& c) override
    {
        Value v = value->eval(c);
        if (copy)
            v = deepCopy(v, value->type);
        *target->place(c, nullptr) = std::move(v);
        return Flow::Next;
    }
};

// Integer, Char and Boolean places always hold a value of their kind, so only the number moves.
// T: the shape of the target.
template <Expr::Shape T> struct AssignIntTo final : Stmt
{
    ExprPtr target, value;
    Flow exec(Ctx& c) override
    {
        const std::int64_t v = intOf(c, *value);
        placeAs<T>(c, *target, nullptr)->i = v;
        return Flow::Next;
    }
};

// x := x + k and x := x - k on a plain Integer variable, k a constant (k negated for a
// subtraction, wrapping as the subtraction does).
template <Expr::Shape T> struct AddConstTo final : Stmt
{
    ExprPtr target;
    std::uint64_t k = 0;
    Flow exec(Ctx& c) override
    {
        Value* x = placeAs<T>(c, *target, nullptr);
        x->i = std::int64_t(std::uint64_t(x->i) + k);
        return Flow::Next;
    }
};

// x := x + y and x := x - y on a plain Integer variable, y a constant or a plain variable: one
// step with no call, wrapping as the addition and the subtraction do.
template <Expr::Shape T> struct AddTo final : Stmt
{
    ExprPtr target, amount;
    bool subtract = false;
    Flow exec(Ctx& c) override
    {
        const auto y = std::uint64_t(intOf(c, *amount));
        Value* x = placeAs<T>(c, *target, nullptr);
        x->i = std::int64_t(subtract ? std::uint64_t(x->i) - y : std::uint64_t(x->i) + y);
        return Flow::Next;
    }
};

struct AssignRealStmt final : Stmt
{
    ExprPtr target, value;
    Flow exec(Ctx& c) override
    {
        const double v = realOf(c, *value);
        placeOf(c, *target, nullptr)->d = v;
        return Flow::Next;
    }
};

// s := s + a + b: appended in place, so building a text piece by piece stays linear.
struct AppendStmt final : Stmt
{
    ExprPtr target;
    std::vector<ExprPtr> parts;
    Flow exec(Ctx& c) override
    {
        QString tail;
        if (parts.size() == 1 && parts[0]->type->kind == TypeKind::String) {
            const Value piece = parts[0]->eval(c);
            Value* place = target->place(c, nullptr);
            QString& text = place->mutableStr();
            text += piece.str();
            checkTextLength(text, line);
            place->strChanged();
            return Flow::Next;
        }
        for (const ExprPtr& part : parts)
            appendText(tail, *part, c);
        Value* place = target->place(c, nullptr);
        QString& text = place->mutableStr();
        text += tail;
        checkTextLength(text, line);
        place->strChanged();
        return Flow::Next;
    }
};

// s[i] := 'x'
struct StrCharAssignStmt final : Stmt
{
    ExprPtr target, index, value;
    Flow exec(Ctx& c) override
    {
        const std::int64_t ch = value->evalInt(c);
        const std::int64_t i = index->evalInt(c);
        Value* s = target->place(c, nullptr);
        if (i < 1 || i > s->str().size())
            indexError(line, i, 1, s->str().size());
        s->mutableStr()[qsizetype(i - 1)] = QChar(char16_t(ch));
        return Flow::Next;
    }
};

struct IfStmt final : Stmt
{
    ExprPtr cond;
    StmtPtr then, otherwise;
    Flow exec(Ctx& c) override
    {
        if (boolOf(c, *cond))
            return then ? then->run(c) : Flow::Next;
        return otherwise ? otherwise->run(c) : Flow::Next;
    }
};

struct WhileStmt final : Stmt
{
    ExprPtr cond;
    StmtPtr body;
    Flow exec(Ctx& c) override
    {
        while (boolOf(c, *cond)) {
            tick(c, line);
            const Flow f = body ? body->run(c) : Flow::Next;
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
        }
        return Flow::Next;
    }
};

struct RepeatStmt final : Stmt
{
    ExprPtr cond;
    StmtPtr body;
    Flow exec(Ctx& c) override
    {
        do {
            tick(c, line);
            const Flow f = body->run(c);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
        } while (!cond->evalBool(c));
        return Flow::Next;
    }
};

struct ForStmt final : Stmt
{
    ExprPtr var, from, to;
    StmtPtr body;
    bool down = false;
    Flow exec(Ctx& c) override
    {
        const std::int64_t first = intOf(c, *from);
        const std::int64_t last = intOf(c, *to);
        Value* v = placeOf(c, *var, nullptr);
        if (down ? first < last : first > last)
            return Flow::Next;
        for (std::int64_t i = first;; down ? --i : ++i) {
            v->i = i;
            tick(c, line);
            const Flow f = body ? body->run(c) : Flow::Next;
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
            if (i == last)
                break;
        }
        return Flow::Next;
    }
};

struct CaseStmt final : Stmt
{
    struct Branch
    {
        std::vector<std::pair<Value, Value>> labels; // low and high (equal for one value)
        StmtPtr body;
    };
    ExprPtr selector;
    bool text = false;
    std::vector<Branch> branches;
    StmtPtr otherwise;
    Flow exec(Ctx& c) override
    {
        if (text) {
            const Value s = selector->eval(c);
            for (Branch& b : branches) {
                for (auto& [low, high] : b.labels) {
                    if (QString::compare(s.str(), low.str()) >= 0 &&
                        QString::compare(s.str(), high.str()) <= 0)
                        return b.body ? b.body->run(c) : Flow::Next;
                }
            }
        } else {
            const std::int64_t v = selector->evalInt(c);
            for (Branch& b : branches) {
                for (auto& [low, high] : b.labels) {
                    if (v >= low.i && v <= high.i)
                        return b.body ? b.body->run(c) : Flow::Next;
                }
            }
        }
        return otherwise ? otherwise->run(c) : Flow::Next;
    }
};

struct FlowStmt final : Stmt
{
    Flow flow = Flow::Break;
    Flow exec(Ctx&) override { return flow; }
};

struct TryExceptStmt final : Stmt
{
    StmtPtr body, handler;
    ExprPtr exceptionVar; // the E of `on E: Exception do`; may be empty
    Flow exec(Ctx& c) override;
};

struct TryFinallyStmt final : Stmt
{
    StmtPtr body, cleanup;
    Flow exec(Ctx& c) override;
};

struct RaiseStmt final : Stmt
{
    ExprPtr message; // empty: raise the exception being handled again
    Flow exec(Ctx& c) override;
};

// --- routines -----------------------------------------------------------------------------------

struct Param
{
    QString name;
    const Type* type = nullptr;
    enum Mode : std::uint8_t { ByValue, ByVar, ByConst } mode = ByValue;
    int slot = 0;
    int ownerSlot = -1; // ByVar: keeps the array or record holding the target alive
};

struct Routine
{
    QString name;
    int line = 0;
    int level = 1; // 1 for routines of the script itself, deeper for nested ones
    std::vector<Param> params;
    const Type* result = nullptr; // nothing for a procedure
    int resultSlot = -1;
    int frameSize = 0;
    // Slots that start with a fresh value of their type (locals and the result).
    std::vector<std::pair<int, const Type*>> locals;
    StmtPtr body;
    bool defined = false;
    // Set by prepareFrame: every cell of a small frame holds a number, a character or a
    // boolean, so a call copies its fresh cells at once, passes its arguments as plain numbers
    // and has nothing to clean up.
    bool scalarFrame = false;
    std::vector<Value> freshCells;        // scalarFrame: the frame before the arguments
    std::vector<Value::Tag> argumentTags; // scalarFrame: the kind of value each parameter holds
};

// Decides how calls of a defined routine make their frame.
void prepareFrame(Routine& routine);

struct CallExpr final : Expr
{
    Routine* routine = nullptr;
    std::vector<ExprPtr> args;
    int hops = 0; // frames up from the caller to the callee's enclosing frame; -1: global
    Value eval(Ctx& c) override;
    std::int64_t evalInt(Ctx& c) override;
    double evalReal(Ctx& c) override;
    bool evalBool(Ctx& c) override;

private:
    void enter(Ctx& c);
    Frame* enclosingFrame(Ctx& c) const;
    // Runs a routine with a scalar frame; read takes the result's cell before the frame goes.
    template <class Read> auto callScalar(Ctx& c, Read read);
    Value callGeneral(Ctx& c);
};

// A routine of the library; it evaluates its own arguments.
struct BuiltinCall;
using BuiltinFn = Value (*)(Ctx&, BuiltinCall&);
struct BuiltinCall final : Expr
{
    BuiltinFn fn = nullptr;
    std::vector<ExprPtr> args;
    Value eval(Ctx& c) override { return fn(c, *this); }
};

// --- items and windows ------------------------------------------------------------------------

struct ItemGetExpr final : Expr
{
    int ref = 0;
    ScriptProperty property = ScriptProperty::Text;
    ExprPtr index;
    Value eval(Ctx& c) override;
};

struct ItemSetStmt final : Stmt
{
    int ref = 0;
    ScriptProperty property = ScriptProperty::Text;
    ExprPtr index, value;
    Flow exec(Ctx& c) override;
};

struct ItemCallStmt final : Stmt
{
    int ref = 0;
    ScriptItemMethod method = ScriptItemMethod::Show;
    ExprPtr argument;
    Flow exec(Ctx& c) override;
};

} // namespace kivo::script

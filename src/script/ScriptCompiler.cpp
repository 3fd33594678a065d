// The parser: reads the tokens once and builds the executable tree directly. Pascal declares
// every name before it is used, so names are resolved, types checked and slots given while
// parsing; nothing is looked up by name when the script runs.

#include "script/ScriptCompiled.h"
#include "script/ScriptLexer.h"
#include "script/ScriptLibrary.h"

#include <QHash>
#include <QSet>

namespace kivo::script {

namespace {

// Deeper nesting is refused with a message rather than risking the stack of the thread that
// prepares or runs the script.
constexpr int kMaxNesting = 200;
// Compared with the depth each expression node carries, which is one more than its deepest child.
// finish refuses any node deeper than this.
constexpr int kMaxExpressionDepth = 400;
// Caps both the span of one array dimension and the product of all dimensions of a static array.
// parseType checks both before any type is made.
constexpr std::int64_t kMaxStaticElements = 10'000'000;

// Holds lower-case keys, matched against token keys. isName refuses every word here, so none can
// be declared. Words such as break, continue, exit, forward, on, out and otherwise are not listed:
// they are recognised only where they appear, so a script may still declare them as names.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("and"),     QStringLiteral("array"),    QStringLiteral("begin"),
        QStringLiteral("case"),    QStringLiteral("const"),    QStringLiteral("div"),
        QStringLiteral("do"),      QStringLiteral("downto"),   QStringLiteral("else"),
        QStringLiteral("end"),     QStringLiteral("except"),   QStringLiteral("finally"),
        QStringLiteral("for"),     QStringLiteral("function"), QStringLiteral("if"),
        QStringLiteral("in"),      QStringLiteral("mod"),      QStringLiteral("not"),
        QStringLiteral("of"),      QStringLiteral("or"),       QStringLiteral("procedure"),
        QStringLiteral("program"), QStringLiteral("raise"),    QStringLiteral("record"),
        QStringLiteral("repeat"),  QStringLiteral("shl"),      QStringLiteral("shr"),
        QStringLiteral("then"),    QStringLiteral("to"),       QStringLiteral("try"),
        QStringLiteral("type"),    QStringLiteral("until"),    QStringLiteral("var"),
        QStringLiteral("while"),   QStringLiteral("xor"),      QStringLiteral("uses"),
        QStringLiteral("nil"),     QStringLiteral("set"),      QStringLiteral("with"),
    };
    return words;
}

// Maps every predeclared type name, by lower-case key, onto one of a few shared basic types. All
// integer widths become the one Integer type, and all floating and date names become Real. An
// unknown name gives nullptr, and parseType then reports it as an unknown type.
const Type* basicTypeNamed(const QString& key)
{
    static const QHash<QString, const Type*> names = [] {
        QHash<QString, const Type*> map;
        for (const char* n : {"integer", "int64", "longint", "cardinal", "byte", "word", "smallint",
                              "shortint", "nativeint", "longword", "uint64"})
            map.insert(QLatin1String(n), BasicTypes::integer());
        for (const char* n :
             {"double", "real", "extended", "single", "currency", "tdatetime", "tdate", "ttime"})
            map.insert(QLatin1String(n), BasicTypes::real());
        for (const char* n : {"string", "ansistring", "widestring", "unicodestring", "shortstring"})
            map.insert(QLatin1String(n), BasicTypes::string());
        for (const char* n : {"char", "ansichar", "widechar"})
            map.insert(QLatin1String(n), BasicTypes::character());
        map.insert(QStringLiteral("boolean"), BasicTypes::boolean());
        map.insert(QStringLiteral("exception"), BasicTypes::exception());
        return map;
    }();
    return names.value(key);
}

// One name in a scope. kind decides which fields count. Var uses type, level, slot, byRef and
// writable. Const uses type and value. TypeName uses type. RoutineName uses routine, and type is
// the result type or void.
struct Symbol
{
    enum Kind { Var, Const, TypeName, RoutineName } kind = Var;
    const Type* type = nullptr;
    // The level of the scope that declared it: 0 for the script's own names, 1 for names in a
    // routine declared at script level, and so on. variableExpr compares it with the current
    // level.
    int level = 0;
    // Index in the frame of that level, handed out by the declaring scope's counter.
    int slot = 0;
    // Set only for var parameters. The reference they receive lives in the slot, with ownerSlot
    // taken right after it.
    bool byRef = false;
    // Cleared for const parameters, so assignments and for loops refuse them.
    bool writable = true;
    Value value;
    Routine* routine = nullptr;
};

// One level of name lookup. A routine scope brings its own frame counter, fresh list and prologue.
// An exception handler's scope copies its enclosing scope's pointers, so it adds names without
// adding a frame.
struct Scope
{
    QHash<QString, Symbol> names;
    Routine* routine = nullptr; // nothing for the script's own level
    int level = 0;
    // Points at the frame size being filled: the Compiled's globalSize, or the routine's
    // frameSize. newSlot increments it.
    int* counter = nullptr;
    // Receives slot and type for each variable declared in this scope, so the frame can give it a
    // fresh value of its type.
    std::vector<std::pair<int, const Type*>>* fresh = nullptr;
    // Collects assignments made from variable initialisers, such as var n: Integer = 5. They are
    // placed ahead of the statements of the block they belong to.
    std::vector<StmtPtr>* prologue = nullptr;
};

// Structural for arrays. Two separately written array[1..3] of Integer are the same type, and any
// two dynamic arrays match when their elements do. A record matches only itself, by pointer. Any
// other kind matches by kind alone, since each is one shared basic type.
bool sameType(const Type* a, const Type* b)
{
    if (a == b)
        return true;
    if (a->kind != b->kind)
        return false;
    switch (a->kind) {
    case TypeKind::Array:
        return a->low == b->low && a->high == b->high && sameType(a->element, b->element);
    case TypeKind::DynArray:
        return sameType(a->element, b->element);
    case TypeKind::Record:
        return false;
    default:
        return true;
    }
}

// Used only in error messages. Named types print their name, while anonymous ones are spelled out,
// for example array [1..3] of Integer or array of String.
QString typeName(const Type* type)
{
    switch (type->kind) {
    case TypeKind::Array:
        return type->name.isEmpty() ? QStringLiteral("array [%1..%2] of %3")
                                          .arg(type->low)
                                          .arg(type->high)
                                          .arg(typeName(type->element))
                                    : type->name;
    case TypeKind::DynArray:
        return type->name.isEmpty() ? QStringLiteral("array of %1").arg(typeName(type->element))
                                    : type->name;
    case TypeKind::Record:
        return type->name.isEmpty() ? QStringLiteral("record") : type->name;
    default:
        return type->name;
    }
}

// One pass over the token vector that builds the executable tree as it goes. Each parse method
// leaves m_pos on the first token it did not use. The first error throws a ScriptError and ends
// the whole compilation.
class Compiler
{
public:
    Compiler(const QString& source, const ScriptHost* host)
        : m_tokens(tokenize(source)), m_host(host)
    {}

    std::unique_ptr<Compiled> run();

private:
    // Guards every recursive entry: parseType, parseStatement, parseExpression and parseFactor.
    // Each takes one level on construction, and the destructor gives it back, so m_nesting follows
    // the C++ call depth of the parser.
    struct Nest
    {
        Compiler& c;
        explicit Nest(Compiler& compiler) : c(compiler)
        {
            if (++c.m_nesting > kMaxNesting)
                c.error(QStringLiteral("The script is nested too deeply here (more than %1 "
                                       "levels).")
                            .arg(kMaxNesting));
        }
        ~Nest() { --c.m_nesting; }
    };

    // --- tokens ---------------------------------------------------------------------------------
    const Token& tok() const { return m_tokens[m_pos]; }
    // Clamped to the last token, so looking ahead never reads outside the vector.
    const Token& peek(size_t n = 1) const
    {
        return m_tokens[std::min(m_pos + n, m_tokens.size() - 1)];
    }
    // Never moves past the last token, so once there, tok() keeps returning it and the loops that
    // test for Tok::End can stop.
    void next()
    {
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
    }
    bool isWord(const char* w) const { return tok().kind == Tok::Ident && tok().is(w); }
    bool isSym(const char* s) const { return tok().kind == Tok::Symbol && tok().is(s); }
    bool acceptWord(const char* w)
    {
        if (!isWord(w))
            return false;
        next();
        return true;
    }
    bool acceptSym(const char* s)
    {
        if (!isSym(s))
            return false;
        next();
        return true;
    }
    // Renders the offending token for the "X expected but Y found" messages. Strings are cut to 20
    // characters and names to 40, and symbols print their key.
    QString describe(const Token& t) const
    {
        switch (t.kind) {
        case Tok::End:
            return QStringLiteral("the end of the script");
        case Tok::String:
            return QStringLiteral("'%1'").arg(t.text.left(20));
        case Tok::Integer:
            return QString::number(t.number);
        case Tok::Real:
            return realText(t.real);
        case Tok::Ident:
            return QStringLiteral("\"%1\"").arg(t.text.left(40));
        default:
            return QStringLiteral("\"%1\"").arg(t.key);
        }
    }
    // Reports at the current token's line and column. Nothing in the compiler catches it except
    // the constant folding in binary and compareOp, so the first error ends compilation.
    [[noreturn]] void error(const QString& message) const
    {
        throw ScriptError{tok().line, tok().column, message};
    }
    // For problems found after the parser has moved past the cause. The column is always 1, since
    // only the line was kept.
    [[noreturn]] void errorAt(int line, const QString& message) const
    {
        throw ScriptError{line, 1, message};
    }
    [[noreturn]] void expected(const QString& what) const
    {
        error(QStringLiteral("%1 expected but %2 found.").arg(what, describe(tok())));
    }
    void expectSym(const char* s)
    {
        if (!acceptSym(s))
            expected(QStringLiteral("\"%1\"").arg(QLatin1String(s)));
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w))
            expected(QStringLiteral("\"%1\"").arg(QLatin1String(w)));
    }
    // A name is any identifier that is not reserved, so words such as Integer, Result, Exit or
    // Break pass here.
    bool isName() const { return tok().kind == Tok::Ident && !reservedWords().contains(tok().key); }
    Token expectName()
    {
        if (!isName())
            expected(QStringLiteral("A name"));
        Token t = tok();
        next();
        return t;
    }

    // --- scopes -------------------------------------------------------------------------------
    Scope& scope() { return m_scopes.back(); }
    int level() const { return m_scopes.back().level; }
    // Searches from the innermost scope outwards, so a routine's local hides a global of the same
    // key.
    const Symbol* lookup(const QString& key) const
    {
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
            const auto found = it->names.constFind(key);
            if (found != it->names.constEnd())
                return &found.value();
        }
        return nullptr;
    }
    // Checks only the innermost scope, so a routine may reuse a global's name, but two
    // declarations in one scope are refused.
    void declare(const Token& name, Symbol symbol)
    {
        if (scope().names.contains(name.key))
            throw ScriptError{name.line, name.column,
                              QStringLiteral("\"%1\" is declared twice.").arg(name.text)};
        scope().names.insert(name.key, std::move(symbol));
    }
    // Slots are numbered from 0 in the order of declaration within each frame.
    int newSlot() { return (*scope().counter)++; }
    // Returns the symbol as stored in the scope's hash. The reference holds only until that hash
    // is next changed, so callers use it at once.
    Symbol& declareVar(const Token& name, const Type* type)
    {
        // A variable larger than any budget could hold is refused before the script runs.
        if (freshValueBytes(type) > kDefaultScriptMemory)
            throw ScriptError{name.line, name.column, scriptMemoryMessage(kDefaultScriptMemory)};
        Symbol s;
        s.kind = Symbol::Var;
        s.type = type;
        s.level = level();
        s.slot = newSlot();
        scope().fresh->push_back({s.slot, type});
        // Only the global scope's fresh list is the Compiled's globals, so only script-level
        // variables record a declaring line. globalLines then runs parallel to globals.
        if (scope().fresh == &m_compiled->globals)
            m_compiled->globalLines.push_back(name.line);
        declare(name, s);
        return scope().names[name.key];
    }
    // Types are owned by the Compiled, so the const Type pointers spread through the tree stay
    // valid as long as it does.
    Type* newType()
    {
        m_compiled->types.push_back(std::make_unique<Type>());
        return m_compiled->types.back().get();
    }

    // --- declarations -------------------------------------------------------------------------
    void parseDeclarations();
    void parseConstSection();
    void parseVarSection();
    void parseTypeSection();
    const Type* parseType();
    std::int64_t parseOrdinalConstant(const char* what);
    void parseRoutine(bool isFunction);

    // --- statements ---------------------------------------------------------------------------
    StmtPtr parseStatement();
    void parseStatementList(BlockStmt& block, std::initializer_list<const char*> ends);
    std::unique_ptr<BlockStmt> parseCompound();
    StmtPtr parseIf();
    StmtPtr parseWhile();
    StmtPtr parseRepeat();
    StmtPtr parseFor();
    StmtPtr parseCase();
    StmtPtr parseTry();
    StmtPtr parseRaise();
    StmtPtr parseExit();
    StmtPtr parseSimpleStatement();
    StmtPtr makeAssignment(ExprPtr target, ExprPtr value, int line);
    StmtPtr loopBody();

    // --- expressions --------------------------------------------------------------------------
    ExprPtr parseExpression();
    ExprPtr parseSimple();
    ExprPtr parseTerm();
    ExprPtr parseFactor();
    std::unique_ptr<SetExpr> parseSet();
    ExprPtr parseBoolean(const char* where);
    ExprPtr parseDesignator(bool statement, StmtPtr* itemStatement);
    ExprPtr variableExpr(const Symbol& symbol, int line);
    ExprPtr resultExpr(Routine* routine, int line);
    ExprPtr parseSelectors(ExprPtr base);
    ExprPtr parseCall(Routine* routine, const Token& name);
    ExprPtr parseBuiltin(const BuiltinInfo& info, const Token& name);
    ExprPtr parseItem(const Token& window, bool statement, StmtPtr* itemStatement);
    std::vector<ExprPtr> parseArguments(bool widths);

    ExprPtr coerce(ExprPtr e, const Type* to, const QString& what);
    ExprPtr binary(const Token& op, ExprPtr l, ExprPtr r);
    ExprPtr compareOp(Op op, ExprPtr l, ExprPtr r, int line);
    ExprPtr finish(ExprPtr e);
    ExprPtr constant(Value v, const Type* type, int line)
    {
        auto c = std::make_unique<ConstExpr>();
        c->value = std::move(v);
        c->type = type;
        c->line = line;
        return c;
    }
    void requireValue(const Expr& e) const
    {
        if (e.type->kind == TypeKind::Void)
            errorAt(e.line, QStringLiteral("This routine gives no value."));
        if (e.type->kind == TypeKind::Set)
            errorAt(e.line, QStringLiteral("A set [...] cannot be used here."));
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    const ScriptHost* m_host;
    std::unique_ptr<Compiled> m_compiled;
    std::vector<Scope> m_scopes;
    std::vector<StmtPtr> m_globalPrologue;
    int m_nesting = 0;
    int m_loops = 0;
    QHash<QString, int> m_itemRefs;
};

// Builds the global scope over the Compiled's own counters, then reads an optional program heading
// and uses clause, the declarations, and the main statements. Anything left before the end is then
// an error. Finally, every routine declared forward must have been defined.
std::unique_ptr<Compiled> Compiler::run()
{
    m_compiled = std::make_unique<Compiled>();
    Scope global;
    global.counter = &m_compiled->globalSize;
    global.fresh = &m_compiled->globals;
    global.prologue = &m_globalPrologue;
    m_scopes.push_back(std::move(global));
    if (acceptWord("program")) {
        expectName();
        expectSym(";");
    }
    // The unit list is skipped token by token up to the semicolon, and none of it is checked.
    if (acceptWord("uses")) {
        while (tok().kind != Tok::End && !isSym(";"))
            next();
        expectSym(";");
    }
    parseDeclarations();
    // Global initialisers were collected during the declarations, so they run ahead of the first
    // written statement, in declaration order.
    auto main = std::make_unique<BlockStmt>();
    for (StmtPtr& s : m_globalPrologue)
        main->list.push_back(std::move(s));
    parseStatementList(*main, {});
    // The closing "." is optional. When it is present, only the end of the script may follow it.
    if (acceptSym(".")) {
        if (tok().kind != Tok::End)
            error(QStringLiteral("Nothing may follow the final \".\"."));
    }
    if (tok().kind != Tok::End) {
        if (isWord("var") || isWord("const") || isWord("procedure") || isWord("function") ||
            isWord("type"))
            error(QStringLiteral("Declarations must come before the statements."));
        expected(QStringLiteral("\";\""));
    }
    // Only now is every definition known, so a forward routine never completed is reported here,
    // at the line of its declaration.
    for (const auto& routine : m_compiled->routines) {
        if (!routine->defined)
            errorAt(routine->line,
                    QStringLiteral("%1 is declared forward but never defined.").arg(routine->name));
    }
    m_compiled->main = std::move(main);
    return std::move(m_compiled);
}

// Sections may come in any order and may repeat, for example var, then a procedure, then var
// again. The first token that starts none of them ends the declarations.
void Compiler::parseDeclarations()
{
    for (;;) {
        if (acceptWord("const"))
            parseConstSection();
        else if (acceptWord("var"))
            parseVarSection();
        else if (acceptWord("type"))
            parseTypeSection();
        else if (acceptWord("procedure"))
            parseRoutine(false);
        else if (acceptWord("function"))
            parseRoutine(true);
        else
            return;
    }
}

// Each value must fold to a constant after an optional typed coercion. For example, const N = 2 *
// 3; is folded by binary into the constant 6. The section goes on while the next token is a name.
void Compiler::parseConstSection()
{
    do {
        const Token name = expectName();
        const Type* declared = nullptr;
        if (acceptSym(":"))
            declared = parseType();
        expectSym("=");
        ExprPtr value = parseExpression();
        requireValue(*value);
        if (declared)
            value = coerce(std::move(value), declared, QStringLiteral("The constant"));
        if (!value->isConst())
            errorAt(name.line, QStringLiteral("The value of %1 must be known before the script "
                                              "runs.")
                                   .arg(name.text));
        Symbol s;
        s.kind = Symbol::Const;
        s.type = value->type;
        // isConst is taken here to mean the node is a ConstExpr, which the cast relies on. The
        // stored value is later copied into a fresh ConstExpr at each use.
        s.value = static_cast<ConstExpr*>(value.get())->value;
        declare(name, s);
        expectSym(";");
    } while (isName());
}

// a, b: Integer declares both with one type. A starting value is allowed for a single name only,
// and it becomes an assignment in the scope's prologue. A variable of a routine therefore gets it
// on each call, before the body runs.
void Compiler::parseVarSection()
{
    do {
        std::vector<Token> names{expectName()};
        while (acceptSym(","))
            names.push_back(expectName());
        expectSym(":");
        const Type* type = parseType();
        ExprPtr init;
        if (acceptSym("=")) {
            if (names.size() != 1)
                error(QStringLiteral("Only one variable at a time can have a starting value."));
            init = parseExpression();
            requireValue(*init);
        }
        // init is moved into the assignment for the first name. The check above guarantees there
        // is only one name whenever init is set.
        for (const Token& name : names) {
            const Symbol& s = declareVar(name, type);
            if (init)
                scope().prologue->push_back(
                    makeAssignment(variableExpr(s, name.line), std::move(init), name.line));
        }
        expectSym(";");
    } while (isName());
}

// A type that has no name yet takes the first name given to it. In type A = array[1..3] of
// Integer; B = A; both names refer to one type, and messages call it A.
void Compiler::parseTypeSection()
{
    do {
        const Token name = expectName();
        expectSym("=");
        const Type* type = parseType();
        if (type->name.isEmpty())
            const_cast<Type*>(type)->name = name.text;
        Symbol s;
        s.kind = Symbol::TypeName;
        s.type = type;
        declare(name, s);
        expectSym(";");
    } while (isName());
}

// Both whole numbers and characters come back as their integer value, so 'a'..'z' gives the
// character codes as bounds.
std::int64_t Compiler::parseOrdinalConstant(const char* what)
{
    ExprPtr e = parseExpression();
    if (!e->isConst() || !e->type->isOrdinal())
        errorAt(e->line, QStringLiteral("%1 must be a whole number or a character known before "
                                        "the script runs.")
                             .arg(QLatin1String(what)));
    return static_cast<ConstExpr*>(e.get())->value.i;
}

// Forms accepted: array [ranges] of T, array of T, record fields end, or a type name.
const Type* Compiler::parseType()
{
    Nest nest(*this);
    if (acceptWord("array")) {
        if (acceptSym("[")) {
            std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
            do {
                const std::int64_t low = parseOrdinalConstant("An array bound");
                expectSym("..");
                const std::int64_t high = parseOrdinalConstant("An array bound");
                // The span in unsigned arithmetic: high - low may not fit a signed 64-bit number.
                if (high < low ||
                    std::uint64_t(high) - std::uint64_t(low) >= std::uint64_t(kMaxStaticElements))
                    error(QStringLiteral("The array bounds %1..%2 are not usable.")
                              .arg(low)
                              .arg(high));
                // For example, [1..3] gives a span of 2 and is kept, while [5..1] is refused
                // above.
                ranges.push_back({low, high});
            } while (acceptSym(","));
            expectSym("]");
            expectWord("of");
            const Type* element = parseType();
            // Dimensions are built from the innermost outwards, so array[1..2, 1..3] of T becomes
            // array[1..2] of array[1..3] of T. total is the running product, 3 then 6, and is
            // checked after each step.
            std::int64_t total = 1;
            for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
                total *= it->second - it->first + 1;
                if (total > kMaxStaticElements)
                    error(QStringLiteral("The array is too large (more than %1 elements).")
                              .arg(kMaxStaticElements));
                Type* t = newType();
                t->kind = TypeKind::Array;
                t->low = it->first;
                t->high = it->second;
                t->element = element;
                element = t;
            }
            return element;
        }
        // A dynamic array has no bounds in its type. Indexing treats its low bound as 0.
        expectWord("of");
        Type* t = newType();
        t->kind = TypeKind::DynArray;
        t->element = parseType();
        return t;
    }
    // Fields keep their declaration order and written spelling, and duplicates are found
    // case-insensitively. A record may be empty, and a semicolon before end is optional.
    if (acceptWord("record")) {
        Type* t = newType();
        t->kind = TypeKind::Record;
        while (!isWord("end")) {
            std::vector<Token> names{expectName()};
            while (acceptSym(","))
                names.push_back(expectName());
            expectSym(":");
            const Type* fieldType = parseType();
            for (const Token& name : names) {
                for (const auto& field : t->fields) {
                    if (field.first.compare(name.text, Qt::CaseInsensitive) == 0)
                        throw ScriptError{
                            name.line, name.column,
                            QStringLiteral("The field \"%1\" is declared twice.").arg(name.text)};
                }
                t->fields.push_back({name.text, fieldType});
            }
            // A field list without a semicolon after it must be followed by end.
            if (!acceptSym(";"))
                break;
        }
        expectWord("end");
        return t;
    }
    // Script types are looked up before the built-in names, so a type the script declares as
    // Integer hides the basic one.
    if (tok().kind != Tok::Ident)
        expected(QStringLiteral("A type"));
    const Token name = tok();
    next();
    if (const Symbol* s = lookup(name.key); s && s->kind == Symbol::TypeName)
        return s->type;
    if (const Type* basic = basicTypeNamed(name.key))
        return basic;
    throw ScriptError{name.line, name.column,
                      QStringLiteral("Unknown type \"%1\".").arg(name.text)};
}

// Parses a heading, declares the routine, and then, unless it is forward, parses its body in a new
// scope. Parameters take the first slots of that scope's frame, then Result, then the routine's
// own variables.
void Compiler::parseRoutine(bool isFunction)
{
    const Token name = expectName();
    std::vector<Param> params;
    std::vector<Token> paramNames;
    if (acceptSym("(")) {
        if (!isSym(")")) {
            do {
                Param::Mode mode = Param::ByValue;
                if (acceptWord("var") || acceptWord("out"))
                    mode = Param::ByVar;
                else if (acceptWord("const"))
                    mode = Param::ByConst;
                std::vector<Token> names{expectName()};
                while (acceptSym(","))
                    names.push_back(expectName());
                expectSym(":");
                const Type* type = parseType();
                for (const Token& n : names) {
                    Param p;
                    p.name = n.text;
                    p.type = type;
                    p.mode = mode;
                    params.push_back(p);
                    paramNames.push_back(n);
                }
            } while (acceptSym(";"));
        }
        expectSym(")");
    }
    const Type* result = nullptr;
    if (isFunction) {
        expectSym(":");
        result = parseType();
    }
    expectSym(";");

    // Only an undefined forward declaration in this same scope is completed. Any other existing
    // name goes to declare below and is refused as declared twice.
    Routine* routine = nullptr;
    const auto existing = scope().names.constFind(name.key);
    if (existing != scope().names.constEnd() && existing->kind == Symbol::RoutineName &&
        !existing->routine->defined) {
        routine = existing->routine;
        // The definition may repeat the parameter list or leave it out. Either way, the forward
        // declaration's parameters, names and types are the ones kept, and only a different count
        // is refused.
        if (!params.empty() && params.size() != routine->params.size())
            errorAt(name.line,
                    QStringLiteral("%1 does not match its forward declaration.").arg(name.text));
        params = routine->params;
        paramNames.clear();
        for (const Param& p : params) {
            // These tokens carry the forward declaration's parameter names with the definition's
            // line, so the parameters can be declared below as if written here.
            Token t;
            t.text = p.name;
            t.key = p.name.toLower();
            t.line = name.line;
            paramNames.push_back(t);
        }
    } else {
        m_compiled->routines.push_back(std::make_unique<Routine>());
        routine = m_compiled->routines.back().get();
        routine->name = name.text;
        routine->line = name.line;
        // One deeper than the scope it is declared in. Routines declared at script level are level
        // 1, and one declared inside those is level 2.
        routine->level = level() + 1;
        routine->result = result;
        routine->params = params;
        Symbol s;
        s.kind = Symbol::RoutineName;
        s.routine = routine;
        // A procedure's symbol carries the void type, so requireValue refuses to use a call to it
        // as a value.
        s.type = result ? result : BasicTypes::voidType();
        declare(name, s);
    }
    // Stops without a body. A later definition in the same scope completes the routine, and run
    // reports any that never is.
    if (acceptWord("forward")) {
        expectSym(";");
        return;
    }

    std::vector<StmtPtr> prologue;
    Scope inner;
    inner.routine = routine;
    inner.level = routine->level;
    // Slot numbering restarts at 0 for each routine's frame.
    routine->frameSize = 0;
    routine->locals.clear();
    inner.counter = &routine->frameSize;
    inner.fresh = &routine->locals;
    inner.prologue = &prologue;
    m_scopes.push_back(std::move(inner));
    // Each parameter takes one slot, and a var parameter takes a second, ownerSlot, right after
    // it. For (a: Integer; var b: Integer), a gets slot 0, b gets slot 1, and b's ownerSlot is 2.
    for (size_t i = 0; i < routine->params.size(); ++i) {
        Param& p = routine->params[i];
        Symbol s;
        s.kind = Symbol::Var;
        s.type = p.type;
        s.level = routine->level;
        s.slot = newSlot();
        p.slot = s.slot;
        if (p.mode == Param::ByVar) {
            s.byRef = true;
            p.ownerSlot = newSlot();
        }
        s.writable = p.mode != Param::ByConst;
        declare(paramNames[i], s);
    }
    // Result is an ordinary local declared after the parameters, so in the example above it gets
    // slot 3. Being in the fresh list, it starts with a fresh value of its type.
    if (routine->result) {
        Token resultName;
        resultName.text = QStringLiteral("Result");
        resultName.key = QStringLiteral("result");
        resultName.line = name.line;
        routine->resultSlot = declareVar(resultName, routine->result).slot;
    }
    parseDeclarations();
    // Saved and cleared so that break and continue in this body count only the loops of this body.
    const int loops = m_loops;
    m_loops = 0;
    auto body = parseCompound();
    m_loops = loops;
    expectSym(";");
    // The initialisers of the routine's variables are inserted at the front, walking back to
    // front, so they run in declaration order before the body's first statement.
    for (auto it = prologue.rbegin(); it != prologue.rend(); ++it)
        body->list.insert(body->list.begin(), std::move(*it));
    // A body of one statement runs that statement, one level less on every call.
    if (body->list.size() == 1 && body->list.front()->line != 0)
        routine->body = std::move(body->list.front());
    else
        routine->body = std::move(body);
    routine->defined = true;
    // Called only after the body and every local are known, since the frame is complete only now.
    prepareFrame(*routine);
    // Leaving the scope drops the parameter and local names. The routine's own name stays declared
    // in the enclosing scope.
    m_scopes.pop_back();
}

// --- statements ---------------------------------------------------------------------------------

void Compiler::parseStatementList(BlockStmt& block, std::initializer_list<const char*> ends)
{
    // The list stops at the end of the tokens, at a ".", or at any of the given words. Semicolons
    // separate statements rather than end them, and empty statements come back as nullptr and are
    // not stored, so "a; b;" before end is accepted.
    const auto atEnd = [&] {
        if (tok().kind == Tok::End || isSym("."))
            return true;
        for (const char* e : ends) {
            if (isWord(e))
                return true;
        }
        return false;
    };
    for (;;) {
        if (atEnd())
            return;
        if (StmtPtr s = parseStatement())
            block.list.push_back(std::move(s));
        if (atEnd())
            return;
        if (!acceptSym(";")) {
            // ends is empty only for the main statements. Only there is a declaration keyword
            // after a statement given the more helpful message.
            if (ends.size() == 0 &&
                (isWord("var") || isWord("procedure") || isWord("function") || isWord("const")))
                error(QStringLiteral("Declarations must come before the statements."));
            expected(QStringLiteral("\";\""));
        }
    }
}

std::unique_ptr<BlockStmt> Compiler::parseCompound()
{
    auto block = std::make_unique<BlockStmt>();
    block->line = tok().line;
    expectWord("begin");
    parseStatementList(*block, {"end"});
    expectWord("end");
    return block;
}

// Dispatches on the first word. break, continue and exit are recognised here by spelling, since
// they are not reserved. A position where a statement may be empty gives nullptr.
StmtPtr Compiler::parseStatement()
{
    Nest nest(*this);
    if (isWord("begin"))
        return parseCompound();
    if (acceptWord("if"))
        return parseIf();
    if (acceptWord("while"))
        return parseWhile();
    if (acceptWord("repeat"))
        return parseRepeat();
    if (acceptWord("for"))
        return parseFor();
    if (acceptWord("case"))
        return parseCase();
    if (acceptWord("try"))
        return parseTry();
    if (acceptWord("raise"))
        return parseRaise();
    // For example, break in a procedure body outside any loop is refused, because m_loops was
    // cleared for the body.
    if (isWord("break") || isWord("continue")) {
        if (m_loops == 0)
            error(QStringLiteral("%1 is only allowed inside a loop.").arg(tok().text));
        auto s = std::make_unique<FlowStmt>();
        s->line = tok().line;
        s->flow = isWord("break") ? Flow::Break : Flow::Continue;
        next();
        return s;
    }
    if (acceptWord("exit"))
        return parseExit();
    if (isSym(";") || isWord("end") || isWord("until") || isWord("else") || isWord("except") ||
        isWord("finally") || tok().kind == Tok::End)
        return nullptr;
    if (isName())
        return parseSimpleStatement();
    if (isWord("var") || isWord("const") || isWord("type") || isWord("procedure") ||
        isWord("function"))
        error(QStringLiteral("Declarations must come before the statements."));
    expected(QStringLiteral("A statement"));
}

ExprPtr Compiler::parseBoolean(const char* where)
{
    ExprPtr cond = parseExpression();
    if (cond->type->kind != TypeKind::Boolean)
        errorAt(cond->line, QStringLiteral("The condition after \"%1\" must be a Boolean, not %2.")
                                .arg(QLatin1String(where), typeName(cond->type)));
    return cond;
}

// The inner parseStatement takes an else first, so else belongs to the nearest if that has none.
StmtPtr Compiler::parseIf()
{
    auto s = std::make_unique<IfStmt>();
    s->line = tok().line;
    s->cond = parseBoolean("if");
    expectWord("then");
    s->then = parseStatement();
    if (acceptWord("else"))
        s->otherwise = parseStatement();
    return s;
}

StmtPtr Compiler::loopBody()
{
    ++m_loops;
    StmtPtr body = parseStatement();
    --m_loops;
    return body;
}

StmtPtr Compiler::parseWhile()
{
    auto s = std::make_unique<WhileStmt>();
    s->line = tok().line;
    s->cond = parseBoolean("while");
    expectWord("do");
    s->body = loopBody();
    return s;
}

// The body is a statement list up to until, so it needs no begin..end. The condition is parsed
// only after the loop count is restored.
StmtPtr Compiler::parseRepeat()
{
    auto s = std::make_unique<RepeatStmt>();
    s->line = tok().line;
    auto body = std::make_unique<BlockStmt>();
    ++m_loops;
    parseStatementList(*body, {"until"});
    --m_loops;
    expectWord("until");
    s->body = std::move(body);
    s->cond = parseBoolean("until");
    return s;
}

// The variable may belong to any enclosing scope. Both bounds are coerced to its type, and coerce
// has no Integer-to-Char conversion, so for c := 1 to 5 with c a Char is refused.
StmtPtr Compiler::parseFor()
{
    auto s = std::make_unique<ForStmt>();
    s->line = tok().line;
    const Token name = expectName();
    const Symbol* sym = lookup(name.key);
    if (!sym || sym->kind != Symbol::Var)
        throw ScriptError{
            name.line, name.column,
            QStringLiteral("The for loop needs a variable, \"%1\" is none.").arg(name.text)};
    if (!sym->type->isOrdinal())
        throw ScriptError{name.line, name.column,
                          QStringLiteral("The for loop variable must be an Integer, Char or "
                                         "Boolean.")};
    s->var = variableExpr(*sym, name.line);
    // A const parameter is a Var symbol that is not writable, so it is refused here.
    if (!s->var->assignable())
        errorAt(name.line, QStringLiteral("%1 cannot be changed.").arg(name.text));
    expectSym(":=");
    s->from = coerce(parseExpression(), sym->type, QStringLiteral("The start value"));
    if (acceptWord("downto"))
        s->down = true;
    else
        expectWord("to");
    s->to = coerce(parseExpression(), sym->type, QStringLiteral("The end value"));
    expectWord("do");
    s->body = loopBody();
    return s;
}

// A String selector compares as text, and each label is coerced to String, so a one-letter label
// such as 'a', which parses as a Char, still works. Any other selector needs labels of exactly its
// type, so an Integer selector refuses a Char label.
StmtPtr Compiler::parseCase()
{
    auto s = std::make_unique<CaseStmt>();
    s->line = tok().line;
    s->selector = parseExpression();
    const Type* type = s->selector->type;
    s->text = type->kind == TypeKind::String;
    if (!s->text && !type->isOrdinal())
        errorAt(s->line, QStringLiteral("case needs a whole number, a character, a Boolean or a "
                                        "text, not %1.")
                             .arg(typeName(type)));
    expectWord("of");
    // Every label must fold to a constant, for example 3 or 2 + 1.
    const auto label = [&]() -> Value {
        ExprPtr e = parseExpression();
        if (s->text)
            e = coerce(std::move(e), BasicTypes::string(), QStringLiteral("The case label"));
        else if (!sameType(e->type, type))
            errorAt(e->line, QStringLiteral("The case label must be %1.").arg(typeName(type)));
        if (!e->isConst())
            errorAt(e->line, QStringLiteral("A case label must be known before the script runs."));
        return static_cast<ConstExpr*>(e.get())->value;
    };
    // else and otherwise are both accepted for the default branch. A branch without a semicolon
    // after it ends the list of branches.
    while (!isWord("end") && !isWord("else") && !isWord("otherwise")) {
        CaseStmt::Branch branch;
        do {
            Value low = label();
            Value high = low;
            // A single label is stored as the range low..low, so 5 becomes {5, 5} and 1..3 becomes
            // {1, 3}.
            if (acceptSym(".."))
                high = label();
            branch.labels.push_back({low, high});
        } while (acceptSym(","));
        expectSym(":");
        branch.body = parseStatement();
        s->branches.push_back(std::move(branch));
        if (!acceptSym(";"))
            break;
    }
    if (acceptWord("else") || acceptWord("otherwise")) {
        auto otherwise = std::make_unique<BlockStmt>();
        parseStatementList(*otherwise, {"end"});
        s->otherwise = std::move(otherwise);
    }
    expectWord("end");
    return s;
}

// The protected statements run up to except or finally. finally gives a TryFinallyStmt. except
// gives a TryExceptStmt with either an "on ... do" handler or a plain statement list.
StmtPtr Compiler::parseTry()
{
    const int line = tok().line;
    auto body = std::make_unique<BlockStmt>();
    parseStatementList(*body, {"except", "finally"});
    if (acceptWord("finally")) {
        auto s = std::make_unique<TryFinallyStmt>();
        s->line = line;
        s->body = std::move(body);
        auto cleanup = std::make_unique<BlockStmt>();
        parseStatementList(*cleanup, {"end"});
        expectWord("end");
        s->cleanup = std::move(cleanup);
        return s;
    }
    expectWord("except");
    auto s = std::make_unique<TryExceptStmt>();
    s->line = line;
    s->body = std::move(body);
    // The handler scope shares the frame of the enclosing scope, so an exception variable takes a
    // slot there, but its name is visible only inside the handler.
    if (acceptWord("on")) {
        // on E: Exception do ...: every error is an Exception here.
        Scope handlerScope;
        handlerScope.routine = scope().routine;
        handlerScope.level = scope().level;
        handlerScope.counter = scope().counter;
        handlerScope.fresh = scope().fresh;
        handlerScope.prologue = scope().prologue;
        m_scopes.push_back(std::move(handlerScope));
        // A ":" after the next name marks the form on E: Exception do. Without it, the form is on
        // Exception do and declares no variable.
        if (peek().kind == Tok::Symbol && peek().is(":")) {
            const Token name = expectName();
            expectSym(":");
            const Symbol& e = declareVar(name, BasicTypes::exception());
            s->exceptionVar = variableExpr(e, name.line);
        }
        // The type name is read but not checked, so any name is accepted.
        const Token typeName = expectName();
        (void)typeName;
        expectWord("do");
        auto handler = std::make_unique<BlockStmt>();
        if (StmtPtr h = parseStatement())
            handler->list.push_back(std::move(h));
        // The exception variable's name leaves scope here, before any else part.
        m_scopes.pop_back();
        acceptSym(";");
        // An else part is parsed into the same handler block, after the statement following do.
        if (acceptWord("else"))
            parseStatementList(*handler, {"end"});
        s->handler = std::move(handler);
    } else {
        auto handler = std::make_unique<BlockStmt>();
        parseStatementList(*handler, {"end"});
        s->handler = std::move(handler);
    }
    expectWord("end");
    return s;
}

// Three forms: raise alone, raise Exception.Create(text), and raise followed by any text
// expression. The message is coerced to String, and an exception value is allowed since coerce
// turns it into String.
StmtPtr Compiler::parseRaise()
{
    auto s = std::make_unique<RaiseStmt>();
    s->line = tok().line;
    if (isSym(";") || isWord("end") || tok().kind == Tok::End || isWord("else"))
        return s;
    // The peek for "." lets a variable called Exception still be raised as raise Exception.
    if (isWord("exception") && peek().is(".")) {
        next();
        next();
        expectWord("create");
        expectSym("(");
        s->message = coerce(parseExpression(), BasicTypes::string(), QStringLiteral("The message"));
        expectSym(")");
        return s;
    }
    s->message = coerce(parseExpression(), BasicTypes::string(), QStringLiteral("The message"));
    return s;
}

// exit alone is a plain FlowStmt. exit(v) becomes a block of Result := v followed by the exit, so
// exit(5) in a function returns 5.
StmtPtr Compiler::parseExit()
{
    const int line = tok().line;
    auto exit = std::make_unique<FlowStmt>();
    exit->line = line;
    exit->flow = Flow::Exit;
    if (!acceptSym("("))
        return exit;
    Routine* routine = scope().routine;
    // A handler scope copies its routine, so exit(v) inside try..except still finds the function.
    if (!routine || !routine->result)
        errorAt(line, QStringLiteral("Exit with a value is only allowed in a function."));
    ExprPtr value = parseExpression();
    expectSym(")");
    auto block = std::make_unique<BlockStmt>();
    block->line = line;
    block->list.push_back(makeAssignment(resultExpr(routine, line), std::move(value), line));
    block->list.push_back(std::move(exit));
    return block;
}

// A statement that names a window or item comes back through itemStatement. The expression
// parseDesignator returns is then only a placeholder and is dropped.
StmtPtr Compiler::parseSimpleStatement()
{
    const int line = tok().line;
    StmtPtr itemStatement;
    ExprPtr target = parseDesignator(true, &itemStatement);
    // Item calls and property assignments have already consumed their own ":=" and value.
    if (itemStatement)
        return itemStatement;
    if (acceptSym(":=")) {
        if (!target->assignable())
            errorAt(line, QStringLiteral("This cannot be assigned to."));
        ExprPtr value = parseExpression();
        return makeAssignment(std::move(target), std::move(value), line);
    }
    // A common slip gets its own message. For example, x = 5 as a statement is refused here.
    if (isSym("="))
        error(QStringLiteral("\":=\" expected but \"=\" found (= compares, := assigns)."));
    // Only routine and library calls may stand alone, so a statement such as x + 1 is refused.
    if (!dynamic_cast<CallExpr*>(target.get()) && !dynamic_cast<BuiltinCall*>(target.get()))
        errorAt(line, QStringLiteral("A statement is expected here, not a value."));
    auto s = std::make_unique<ExprStmt>();
    s->line = line;
    s->expr = std::move(target);
    return s;
}

namespace {

// x := x + y or x := x - y, x a plain Integer variable and y a constant or a plain variable, as
// one step; nothing for any other assignment.
template <Expr::Shape T> StmtPtr addTo(ExprPtr& target, ExprPtr& value, int line)
{
    // varKey identifies a variable by level and slot, so two separate reads of x compare equal.
    const auto sameVariable = [&](const Expr& e) { return e.varKey == target->varKey; };
    const auto addConstant = [&](std::uint64_t k) -> StmtPtr {
        auto s = std::make_unique<AddConstTo<T>>();
        s->line = line;
        s->target = std::move(target);
        s->k = k;
        return s;
    };
    if (auto* n = dynamic_cast<IntBinaryConst<Op::Add, T>*>(value.get()); n && sameVariable(*n->l))
        return addConstant(std::uint64_t(n->k));
    // x := x - 3 stores k as the unsigned negation of 3, so an addition that wraps modulo 2^64
    // takes 3 away.
    if (auto* n = dynamic_cast<IntBinaryConst<Op::Sub, T>*>(value.get()); n && sameVariable(*n->l))
        return addConstant(std::uint64_t(0) - std::uint64_t(n->k));
    auto* b = dynamic_cast<BinaryExpr*>(value.get());
    // The general form needs an Integer Add or Sub node whose left side is the target itself, read
    // with shape T, and whose right side's shape is not Other.
    if (!b || !(dynamic_cast<IntBinary<Op::Add>*>(b) || dynamic_cast<IntBinary<Op::Sub>*>(b)) ||
        b->l->shape != T || !sameVariable(*b->l) || b->r->shape == Expr::Shape::Other)
        return nullptr;
    auto s = std::make_unique<AddTo<T>>();
    s->line = line;
    s->subtract = dynamic_cast<IntBinary<Op::Sub>*>(b) != nullptr;
    // Takes the right operand out of the value's tree. The rest of value is not used after this.
    s->amount = std::move(b->r);
    s->target = std::move(target);
    return s;
}

} // namespace

// Picks the most specific node for the assignment. A string character gets its own node, and
// ordinal targets prefer x := x ± y as one step. s := s + ... becomes an append. Everything else
// is a general AssignStmt.
StmtPtr Compiler::makeAssignment(ExprPtr target, ExprPtr value, int line)
{
    requireValue(*value);
    // s[i] := c writes one character into the string variable itself, so the string's base, not
    // the character, must be assignable. The value is coerced to Char.
    if (auto* charTarget = dynamic_cast<StrIndexExpr*>(target.get())) {
        if (!charTarget->base->assignable())
            errorAt(line, QStringLiteral("This cannot be assigned to."));
        auto s = std::make_unique<StrCharAssignStmt>();
        s->line = line;
        s->value = coerce(std::move(value), BasicTypes::character(), QStringLiteral("The value"));
        s->index = std::move(charTarget->index);
        s->target = std::move(charTarget->base);
        return s;
    }
    const Type* type = target->type;
    value = coerce(std::move(value), type, QStringLiteral("The value"));
    // Integer, Char and Boolean targets all use the integer assignment. Only Integer tries the
    // add-to forms, since those do integer arithmetic.
    if (type->isOrdinal()) {
        const auto make = [&](auto s) -> StmtPtr {
            s->line = line;
            s->target = std::move(target);
            s->value = std::move(value);
            return s;
        };
        if (type->kind == TypeKind::Integer) {
            StmtPtr add;
            if (target->shape == Expr::Shape::Local)
                add = addTo<Expr::Shape::Local>(target, value, line);
            else if (target->shape == Expr::Shape::Global)
                add = addTo<Expr::Shape::Global>(target, value, line);
            if (add)
                return add;
        }
        switch (target->shape) {
        case Expr::Shape::Local:
            return make(std::make_unique<AssignIntTo<Expr::Shape::Local>>());
        case Expr::Shape::Global:
            return make(std::make_unique<AssignIntTo<Expr::Shape::Global>>());
        default:
            return make(std::make_unique<AssignIntTo<Expr::Shape::Other>>());
        }
    }
    if (type->kind == TypeKind::Real) {
        auto s = std::make_unique<AssignRealStmt>();
        s->line = line;
        s->target = std::move(target);
        s->value = std::move(value);
        return s;
    }
    // s := s + a + b appends a and b to s. binary flattens left-nested concatenations, so the
    // first part is s only when the expression starts with s. s := a + s takes the general path.
    if (type->kind == TypeKind::String && target->varKey >= 0) {
        if (auto* concat = dynamic_cast<ConcatExpr*>(value.get());
            concat && concat->parts.front()->varKey == target->varKey) {
            auto s = std::make_unique<AppendStmt>();
            s->line = line;
            s->target = std::move(target);
            for (size_t i = 1; i < concat->parts.size(); ++i)
                s->parts.push_back(std::move(concat->parts[i]));
            return s;
        }
    }
    // copy comes from the type, so values of types that need copying on store are copied rather
    // than shared.
    auto s = std::make_unique<AssignStmt>();
    s->line = line;
    s->copy = type->copiedOnStore();
    s->target = std::move(target);
    s->value = std::move(value);
    return s;
}

// --- expressions --------------------------------------------------------------------------------

ExprPtr Compiler::finish(ExprPtr e)
{
    // Depth grows by one per level of nesting, so a + b * (c - d) has depth 3 over its leaves. Any
    // node past 400 is refused before it could deepen the recursion at run time.
    if (e->depth > kMaxExpressionDepth)
        errorAt(e->line, QStringLiteral("The expression is too long or nested too deeply."));
    return e;
}

// The only implicit conversions: Integer to Real, Char to String, String to Exception, and
// Exception to String. Constants are converted at once, so 3 becomes 3.0 and 'a' becomes the
// one-character String. Any other pair of unequal types is an error naming what.
ExprPtr Compiler::coerce(ExprPtr e, const Type* to, const QString& what)
{
    requireValue(*e);
    const Type* from = e->type;
    if (sameType(from, to))
        return e;
    const int line = e->line;
    if (to->kind == TypeKind::Real && from->kind == TypeKind::Integer) {
        if (e->isConst())
            return constant(Value::fromReal(double(static_cast<ConstExpr*>(e.get())->value.i)), to,
                            line);
        auto c = std::make_unique<IntToRealExpr>();
        c->type = to;
        c->line = line;
        c->depth = e->depth + 1;
        c->operand = std::move(e);
        return finish(std::move(c));
    }
    if (to->kind == TypeKind::String && from->kind == TypeKind::Char) {
        if (e->isConst())
            return constant(Value::fromString(QString(
                                QChar(char16_t(static_cast<ConstExpr*>(e.get())->value.i)))),
                            to, line);
        auto c = std::make_unique<CharToStrExpr>();
        c->type = to;
        c->line = line;
        c->depth = e->depth + 1;
        c->operand = std::move(e);
        return finish(std::move(c));
    }
    // A string is accepted where an exception is expected with no node added.
    if (to->kind == TypeKind::Exception && from->kind == TypeKind::String)
        return e;
    // The exception node is only retyped, which is how E.Message and exception values read as
    // text.
    if (to->kind == TypeKind::String && from->kind == TypeKind::Exception) {
        e->type = to;
        return e;
    }
    errorAt(line, QStringLiteral("%1 must be %2, not %3.").arg(what, typeName(to), typeName(from)));
}

// As in Pascal, a relation joins two simple expressions, and and/or bind tighter than comparisons.
// x > 0 and y > 0 parses as x > (0 and y), and the second ">" is left over, so such conditions
// need parentheses.
ExprPtr Compiler::parseExpression()
{
    Nest nest(*this);
    ExprPtr l = parseSimple();
    static const QHash<QString, Op> relations = {
        {QStringLiteral("="), Op::Eq}, {QStringLiteral("<>"), Op::Ne},
        {QStringLiteral("<"), Op::Lt}, {QStringLiteral("<="), Op::Le},
        {QStringLiteral(">"), Op::Gt}, {QStringLiteral(">="), Op::Ge},
    };
    // Only one relation is taken. a < b < c leaves the second "<" for the caller to report.
    if (tok().kind == Tok::Symbol && relations.contains(tok().key)) {
        const Op op = relations.value(tok().key);
        const int line = tok().line;
        next();
        ExprPtr r = parseSimple();
        return compareOp(op, std::move(l), std::move(r), line);
    }
    // x in [1, 3..5] needs every set value and bound to have exactly x's type.
    if (isWord("in")) {
        const int line = tok().line;
        next();
        requireValue(*l);
        if (!l->type->isOrdinal())
            errorAt(line, QStringLiteral("\"in\" needs a whole number, a character or a Boolean on "
                                         "its left."));
        if (!isSym("["))
            expected(QStringLiteral("A set [...]"));
        auto set = parseSet();
        for (auto& [low, high] : set->ranges) {
            if (!sameType(low->type, l->type) || (high && !sameType(high->type, l->type)))
                errorAt(line,
                        QStringLiteral("The set's values must be %1.").arg(typeName(l->type)));
        }
        auto in = std::make_unique<InExpr>();
        in->type = BasicTypes::boolean();
        in->line = line;
        in->depth = std::max(l->depth, set->depth) + 1;
        in->value = std::move(l);
        in->set = std::move(set);
        return finish(std::move(in));
    }
    return l;
}

// Left-associative, so 1 - 2 - 3 is (1 - 2) - 3, which folds to -4.
ExprPtr Compiler::parseSimple()
{
    ExprPtr l = parseTerm();
    while (isSym("+") || isSym("-") || isWord("or") || isWord("xor")) {
        const Token op = tok();
        next();
        ExprPtr r = parseTerm();
        l = binary(op, std::move(l), std::move(r));
    }
    return l;
}

// Multiplying operators bind tighter, so 1 + 2 * 3 is 1 + (2 * 3).
ExprPtr Compiler::parseTerm()
{
    ExprPtr l = parseFactor();
    while (isSym("*") || isSym("/") || isWord("div") || isWord("mod") || isWord("and") ||
           isWord("shl") || isWord("shr")) {
        const Token op = tok();
        next();
        ExprPtr r = parseFactor();
        l = binary(op, std::move(l), std::move(r));
    }
    return l;
}

// Shared shape for binary nodes: the line is taken from the left operand, and the depth is one
// more than the deeper side.
template <template <Op> class Node, Op O> ExprPtr makeBinary(ExprPtr l, ExprPtr r, const Type* t)
{
    auto n = std::make_unique<Node<O>>();
    n->type = t;
    n->line = l->line;
    n->depth = std::max(l->depth, r->depth) + 1;
    n->l = std::move(l);
    n->r = std::move(r);
    return n;
}

// A node whose left side is read inline when it is a plain variable.
template <template <Op, Expr::Shape> class Node, Op O>
std::unique_ptr<Expr> withConstRight(ExprPtr l, std::int64_t k, const Type* t)
{
    // The plain-variable shape of the left side chooses the template, so a local or global is read
    // without a call.
    const auto make = [&](auto n) -> std::unique_ptr<Expr> {
        n->type = t;
        n->line = l->line;
        n->depth = l->depth + 1;
        n->k = k;
        n->l = std::move(l);
        return n;
    };
    switch (l->shape) {
    case Expr::Shape::Local:
        return make(std::make_unique<Node<O, Expr::Shape::Local>>());
    case Expr::Shape::Global:
        return make(std::make_unique<Node<O, Expr::Shape::Global>>());
    default:
        return make(std::make_unique<Node<O, Expr::Shape::Other>>());
    }
}

// Only a constant right side gets the constant form. x * 2 keeps k = 2 in the node, while 2 * x
// uses the general node, and two constants also use the general node and are folded by binary.
template <Op O> ExprPtr intBinary(ExprPtr l, ExprPtr r, const Type* t)
{
    if (r->isConst() && !l->isConst() && t->kind == TypeKind::Integer)
        return withConstRight<IntBinaryConst, O>(std::move(l),
                                                 static_cast<ConstExpr*>(r.get())->value.i, t);
    return makeBinary<IntBinary, O>(std::move(l), std::move(r), t);
}

// Comparison nodes are always Boolean, whatever their operands.
template <class Node> ExprPtr makeComparison(ExprPtr l, ExprPtr r)
{
    auto n = std::make_unique<Node>();
    n->type = BasicTypes::boolean();
    n->line = l->line;
    n->depth = std::max(l->depth, r->depth) + 1;
    n->l = std::move(l);
    n->r = std::move(r);
    return n;
}

// A comparison that reads plain variables on either side inline.
template <Op O, Expr::Shape L> ExprPtr intCompareWithLeft(ExprPtr l, ExprPtr r)
{
    using S = Expr::Shape;
    switch (r->shape) {
    case S::Local:
        return makeComparison<IntCompareOf<O, L, S::Local>>(std::move(l), std::move(r));
    case S::Global:
        return makeComparison<IntCompareOf<O, L, S::Global>>(std::move(l), std::move(r));
    default:
        return makeComparison<IntCompareOf<O, L, S::Other>>(std::move(l), std::move(r));
    }
}

// Order of preference: a constant right side, then an element of an array indexed by a plain
// variable, then the plain-variable shapes of both sides.
template <Op O> ExprPtr intCompare(ExprPtr l, ExprPtr r)
{
    if (r->isConst() && !l->isConst())
        return withConstRight<IntCompareConst, O>(
            std::move(l), static_cast<ConstExpr*>(r.get())->value.i, BasicTypes::boolean());
    using S = Expr::Shape;
    // Covers a[i] < x, where both the array and the index are plain locals or globals.
    if (dynamic_cast<IndexExprOf<S::Local, S::Local>*>(l.get()))
        return makeComparison<ElementCompare<O, S::Local, S::Local>>(std::move(l), std::move(r));
    if (dynamic_cast<IndexExprOf<S::Local, S::Global>*>(l.get()))
        return makeComparison<ElementCompare<O, S::Local, S::Global>>(std::move(l), std::move(r));
    if (dynamic_cast<IndexExprOf<S::Global, S::Local>*>(l.get()))
        return makeComparison<ElementCompare<O, S::Global, S::Local>>(std::move(l), std::move(r));
    if (dynamic_cast<IndexExprOf<S::Global, S::Global>*>(l.get()))
        return makeComparison<ElementCompare<O, S::Global, S::Global>>(std::move(l), std::move(r));
    switch (l->shape) {
    case Expr::Shape::Local:
        return intCompareWithLeft<O, Expr::Shape::Local>(std::move(l), std::move(r));
    case Expr::Shape::Global:
        return intCompareWithLeft<O, Expr::Shape::Global>(std::move(l), std::move(r));
    default:
        return intCompareWithLeft<O, Expr::Shape::Other>(std::move(l), std::move(r));
    }
}

// Used for Real, text, Char and Boolean comparisons, which have no shape-specialised nodes.
template <template <Op> class Node> ExprPtr byComparison(Op op, ExprPtr l, ExprPtr r)
{
    const Type* b = BasicTypes::boolean();
    switch (op) {
    case Op::Eq:
        return makeBinary<Node, Op::Eq>(std::move(l), std::move(r), b);
    case Op::Ne:
        return makeBinary<Node, Op::Ne>(std::move(l), std::move(r), b);
    case Op::Lt:
        return makeBinary<Node, Op::Lt>(std::move(l), std::move(r), b);
    case Op::Le:
        return makeBinary<Node, Op::Le>(std::move(l), std::move(r), b);
    case Op::Gt:
        return makeBinary<Node, Op::Gt>(std::move(l), std::move(r), b);
    default:
        return makeBinary<Node, Op::Ge>(std::move(l), std::move(r), b);
    }
}

ExprPtr Compiler::compareOp(Op op, ExprPtr l, ExprPtr r, int line)
{
    requireValue(*l);
    requireValue(*r);
    const TypeKind a = l->type->kind;
    const TypeKind b = r->type->kind;
    ExprPtr result;
    // Char is text only when paired with a String or an exception. Two Chars were matched above as
    // ordinals.
    const auto isText = [](TypeKind k) {
        return k == TypeKind::String || k == TypeKind::Char || k == TypeKind::Exception;
    };
    if (l->type->isNumber() && r->type->isNumber()) {
        if (a == TypeKind::Integer && b == TypeKind::Integer) {
            switch (op) {
            case Op::Eq:
                result = intCompare<Op::Eq>(std::move(l), std::move(r));
                break;
            case Op::Ne:
                result = intCompare<Op::Ne>(std::move(l), std::move(r));
                break;
            case Op::Lt:
                result = intCompare<Op::Lt>(std::move(l), std::move(r));
                break;
            case Op::Le:
                result = intCompare<Op::Le>(std::move(l), std::move(r));
                break;
            case Op::Gt:
                result = intCompare<Op::Gt>(std::move(l), std::move(r));
                break;
            default:
                result = intCompare<Op::Ge>(std::move(l), std::move(r));
                break;
            }
        } else {
            // Both sides are numbers here, so the conversion cannot fail and the empty description
            // is never shown.
            l = coerce(std::move(l), BasicTypes::real(), QString());
            r = coerce(std::move(r), BasicTypes::real(), QString());
            result = byComparison<RealCompare>(op, std::move(l), std::move(r));
        }
    } else if ((a == TypeKind::Char && b == TypeKind::Char) ||
               (a == TypeKind::Boolean && b == TypeKind::Boolean)) {
        result = byComparison<IntCompare>(op, std::move(l), std::move(r));
    } else if (isText(a) && isText(b)) {
        // String, Char and Exception all convert to String, so these cannot fail either.
        l = coerce(std::move(l), BasicTypes::string(), QString());
        r = coerce(std::move(r), BasicTypes::string(), QString());
        result = byComparison<StrCompare>(op, std::move(l), std::move(r));
    } else {
        errorAt(line, QStringLiteral("%1 and %2 cannot be compared.")
                          .arg(typeName(l->type), typeName(r->type)));
    }
    result->line = line;
    ExprPtr done = finish(std::move(result));
    // Both sides known: the answer is too.
    if (auto* bin = dynamic_cast<BinaryExpr*>(done.get());
        bin && bin->l->isConst() && bin->r->isConst()) {
        // Evaluated with an empty context, since constants need no variables. If evaluation
        // throws, the node is kept, so the error comes when the script runs.
        Ctx c;
        try {
            return constant(Value::fromBool(done->evalBool(c)), BasicTypes::boolean(), line);
        } catch (const ScriptError&) {
        }
    }
    return done;
}

// Checks operand types per operator, builds the node, and folds it when both sides were constant.
// For example, 2 * 3 becomes the constant 6.
ExprPtr Compiler::binary(const Token& op, ExprPtr l, ExprPtr r)
{
    requireValue(*l);
    requireValue(*r);
    const int line = op.line;
    const TypeKind a = l->type->kind;
    const TypeKind b = r->type->kind;
    const bool ints = a == TypeKind::Integer && b == TypeKind::Integer;
    const bool numbers = l->type->isNumber() && r->type->isNumber();
    const bool bools = a == TypeKind::Boolean && b == TypeKind::Boolean;
    // Taken before the operands are moved away or converted.
    const bool bothConst = l->isConst() && r->isConst();
    const Type* integer = BasicTypes::integer();
    const Type* real = BasicTypes::real();
    const auto bad = [&]() -> ExprPtr {
        errorAt(line, QStringLiteral("\"%1\" cannot work on %2 and %3.")
                          .arg(op.kind == Tok::Symbol ? op.key : op.text, typeName(l->type),
                               typeName(r->type)));
    };
    const auto toReal = [&] {
        l = coerce(std::move(l), real, QString());
        r = coerce(std::move(r), real, QString());
    };
    ExprPtr result;
    const QString& k = op.key;
    if (k == QLatin1String("+")) {
        const auto isText = [](TypeKind t) { return t == TypeKind::String || t == TypeKind::Char; };
        // A Char on either side still concatenates, so 'a' + 'b' gives a String. With both
        // constant, it folds to the constant 'ab'.
        if (isText(a) && isText(b)) {
            auto concat = std::make_unique<ConcatExpr>();
            concat->type = BasicTypes::string();
            concat->line = line;
            // a + b + c becomes one ConcatExpr with three parts rather than a chain, which
            // makeAssignment's append relies on.
            if (auto* left = dynamic_cast<ConcatExpr*>(l.get()))
                concat->parts = std::move(left->parts);
            else
                concat->parts.push_back(std::move(l));
            // The depth is one more than the deepest part, so a long chain of "+" on texts does
            // not grow deeper with each operand and hit the depth limit.
            concat->depth = 1;
            for (const ExprPtr& part : concat->parts)
                concat->depth = std::max(concat->depth, part->depth + 1);
            concat->depth = std::max(concat->depth, r->depth + 1);
            concat->parts.push_back(std::move(r));
            result = std::move(concat);
        } else if (ints) {
            result = intBinary<Op::Add>(std::move(l), std::move(r), integer);
        } else if (numbers) {
            toReal();
            result = makeBinary<RealBinary, Op::Add>(std::move(l), std::move(r), real);
        } else {
            return bad();
        }
    } else if (k == QLatin1String("-") || k == QLatin1String("*")) {
        const bool minus = k == QLatin1String("-");
        if (ints)
            result = minus ? intBinary<Op::Sub>(std::move(l), std::move(r), integer)
                           : intBinary<Op::Mul>(std::move(l), std::move(r), integer);
        else if (numbers) {
            toReal();
            result = minus ? makeBinary<RealBinary, Op::Sub>(std::move(l), std::move(r), real)
                           : makeBinary<RealBinary, Op::Mul>(std::move(l), std::move(r), real);
        } else
            return bad();
    } else if (k == QLatin1String("/")) {
        // "/" always gives a Real, so 7 / 2 is 3.5. div and mod need two Integers, so 7 div 2 is
        // 3.
        if (!numbers)
            return bad();
        toReal();
        result = makeBinary<RealBinary, Op::Div>(std::move(l), std::move(r), real);
    } else if (k == QLatin1String("div") || k == QLatin1String("mod") ||
               k == QLatin1String("shl") || k == QLatin1String("shr")) {
        if (!ints)
            return bad();
        if (k == QLatin1String("div"))
            result = intBinary<Op::IntDiv>(std::move(l), std::move(r), integer);
        else if (k == QLatin1String("mod"))
            result = intBinary<Op::Mod>(std::move(l), std::move(r), integer);
        else if (k == QLatin1String("shl"))
            result = intBinary<Op::Shl>(std::move(l), std::move(r), integer);
        else
            result = intBinary<Op::Shr>(std::move(l), std::move(r), integer);
    } else if (k == QLatin1String("and") || k == QLatin1String("or")) {
        const bool isAnd = k == QLatin1String("and");
        // On Booleans, and/or get their own nodes. On Integers, they are IntBinary And and Or
        // nodes of Integer type.
        if (bools) {
            if (isAnd) {
                auto n = std::make_unique<AndExpr>();
                n->depth = std::max(l->depth, r->depth) + 1;
                n->l = std::move(l);
                n->r = std::move(r);
                result = std::move(n);
            } else {
                auto n = std::make_unique<OrExpr>();
                n->depth = std::max(l->depth, r->depth) + 1;
                n->l = std::move(l);
                n->r = std::move(r);
                result = std::move(n);
            }
            result->type = BasicTypes::boolean();
        } else if (ints) {
            result = isAnd ? intBinary<Op::And>(std::move(l), std::move(r), integer)
                           : intBinary<Op::Or>(std::move(l), std::move(r), integer);
        } else {
            return bad();
        }
    } else if (k == QLatin1String("xor")) {
        // Boolean xor reuses the integer node with a Boolean result type.
        if (bools)
            result =
                makeBinary<IntBinary, Op::Xor>(std::move(l), std::move(r), BasicTypes::boolean());
        else if (ints)
            result = intBinary<Op::Xor>(std::move(l), std::move(r), integer);
        else
            return bad();
    } else {
        return bad();
    }
    result->line = line;
    result = finish(std::move(result));
    // For example, 1 div 0 is not folded, because evaluation throws, and it is reported when it
    // runs.
    if (bothConst) {
        Ctx c;
        try {
            return constant(result->eval(c), result->type, line);
        } catch (const ScriptError&) {
            // Found when it runs, with its line, like any other run-time error.
        }
    }
    return result;
}

// Each element is a value or a low..high range, and a single value leaves high empty. The set's
// type is Set, so requireValue refuses it anywhere but after in and as a set argument of a library
// routine.
std::unique_ptr<SetExpr> Compiler::parseSet()
{
    auto set = std::make_unique<SetExpr>();
    set->type = BasicTypes::set();
    set->line = tok().line;
    expectSym("[");
    if (!isSym("]")) {
        do {
            ExprPtr low = parseExpression();
            requireValue(*low);
            ExprPtr high;
            if (acceptSym("..")) {
                high = parseExpression();
                // Both ends of a range must be the same ordinal type, so 1..'z' is refused. A
                // single value is checked only where the set is used.
                if (!low->type->isOrdinal() || !sameType(low->type, high->type))
                    errorAt(low->line, QStringLiteral("A range in a set needs two values of the "
                                                      "same ordinal type."));
            }
            set->depth = std::max(set->depth, low->depth + 1);
            set->ranges.push_back({std::move(low), std::move(high)});
        } while (acceptSym(","));
    }
    expectSym("]");
    return set;
}

// Literals, parenthesised expressions, sets, unary operators and names. A string literal of
// exactly one character is a Char, so 'a' is a Char and 'ab' is a String.
ExprPtr Compiler::parseFactor()
{
    Nest nest(*this);
    const Token t = tok();
    switch (t.kind) {
    case Tok::Integer:
        next();
        return constant(Value::fromInt(t.number), BasicTypes::integer(), t.line);
    case Tok::Real:
        next();
        return constant(Value::fromReal(t.real), BasicTypes::real(), t.line);
    case Tok::String:
        next();
        // A string of any other length, including the empty one, is a String.
        if (t.text.size() == 1)
            return constant(Value::fromChar(t.text[0].unicode()), BasicTypes::character(), t.line);
        return constant(Value::fromString(t.text), BasicTypes::string(), t.line);
    case Tok::End:
        expected(QStringLiteral("A value"));
    default:
        break;
    }
    if (acceptSym("(")) {
        ExprPtr e = parseExpression();
        expectSym(")");
        return e;
    }
    if (isSym("["))
        return parseSet();
    // Unary operators apply to a factor, so not a = b is (not a) = b and -x * y is (-x) * y.
    if (isWord("not") || isSym("-") || isSym("+")) {
        const bool isNot = isWord("not");
        const bool plus = isSym("+");
        next();
        ExprPtr operand = parseFactor();
        requireValue(*operand);
        // Unary plus only checks that the operand is a number and adds no node.
        if (plus) {
            if (!operand->type->isNumber())
                errorAt(t.line, QStringLiteral("\"+\" needs a number."));
            return operand;
        }
        ExprPtr result;
        if (isNot) {
            const bool boolean = operand->type->kind == TypeKind::Boolean;
            if (!boolean && operand->type->kind != TypeKind::Integer)
                errorAt(t.line, QStringLiteral("\"not\" needs a Boolean or an Integer, not %1.")
                                    .arg(typeName(operand->type)));
            auto n = std::make_unique<NotExpr>();
            n->boolean = boolean;
            n->type = operand->type;
            n->depth = operand->depth + 1;
            n->operand = std::move(operand);
            result = std::move(n);
        } else {
            if (!operand->type->isNumber())
                errorAt(
                    t.line,
                    QStringLiteral("\"-\" needs a number, not %1.").arg(typeName(operand->type)));
            auto n = std::make_unique<NegExpr>();
            n->type = operand->type;
            n->depth = operand->depth + 1;
            n->operand = std::move(operand);
            result = std::move(n);
        }
        result->line = t.line;
        result = finish(std::move(result));
        Expr* inner = isNot ? static_cast<NotExpr*>(result.get())->operand.get()
                            : static_cast<NegExpr*>(result.get())->operand.get();
        // A constant operand is folded at once, so -5 becomes the constant -5.
        if (inner->isConst()) {
            Ctx c;
            return constant(result->eval(c), result->type, t.line);
        }
        return result;
    }
    // nil is reserved only to give this message.
    if (isWord("nil"))
        error(QStringLiteral("nil is not used in scripts: an empty array is SetLength(a, 0)."));
    if (isName()) {
        ExprPtr e = parseDesignator(false, nullptr);
        requireValue(*e);
        return e;
    }
    expected(QStringLiteral("A value"));
}

// Variables at level 0 are always read as globals, even from inside a routine. Variables of the
// current level are locals. Any other level is an outer frame reached levels steps up: a level-1
// variable read from a level-3 routine has levels 2.
ExprPtr Compiler::variableExpr(const Symbol& s, int line)
{
    ExprPtr e;
    const auto make = [&](auto node) {
        node->slot = s.slot;
        node->writable = s.writable;
        return node;
    };
    const int here = level();
    // A var parameter's node follows the reference in its slot, so reads and writes reach the
    // caller's variable.
    if (s.level == 0) {
        if (s.byRef)
            e = make(std::make_unique<VarExpr<Where::Global, true>>());
        else
            e = make(std::make_unique<VarExpr<Where::Global, false>>());
    } else if (s.level == here) {
        if (s.byRef)
            e = make(std::make_unique<VarExpr<Where::Local, true>>());
        else
            e = make(std::make_unique<VarExpr<Where::Local, false>>());
    } else {
        if (s.byRef) {
            auto n = make(std::make_unique<VarExpr<Where::Outer, true>>());
            n->levels = here - s.level;
            e = std::move(n);
        } else {
            auto n = make(std::make_unique<VarExpr<Where::Outer, false>>());
            n->levels = here - s.level;
            e = std::move(n);
        }
    }
    e->type = s.type;
    e->line = line;
    // Packs the level into the upper 32 bits and the slot into the lower. Level 1, slot 3 gives
    // 0x100000003, which addTo and the string append compare to recognise the same variable.
    e->varKey = (std::int64_t(s.level) << 32) | std::int64_t(s.slot);
    return e;
}

// Rebuilds the Result symbol from the routine, so code can reach Result without its name, as
// exit(v) and assignment to the function name do.
ExprPtr Compiler::resultExpr(Routine* routine, int line)
{
    Symbol s;
    s.kind = Symbol::Var;
    s.type = routine->result;
    s.level = routine->level;
    s.slot = routine->resultSlot;
    return variableExpr(s, line);
}

// Applies [..] and .field selectors in turn, left to right. a[i, j] is read exactly as a[i][j].
ExprPtr Compiler::parseSelectors(ExprPtr base)
{
    for (;;) {
        if (isSym("[")) {
            next();
            for (;;) {
                const int line = tok().line;
                ExprPtr index = parseExpression();
                requireValue(*index);
                const Type* t = base->type;
                // Indexing a String gives a Char, and the position is coerced to Integer.
                if (t->kind == TypeKind::String) {
                    auto n = std::make_unique<StrIndexExpr>();
                    n->index = coerce(std::move(index), BasicTypes::integer(),
                                      QStringLiteral("The position"));
                    n->type = BasicTypes::character();
                    n->line = line;
                    n->depth = std::max(base->depth, n->index->depth) + 1;
                    n->base = std::move(base);
                    base = finish(std::move(n));
                } else if (t->kind == TypeKind::Array || t->kind == TypeKind::DynArray) {
                    if (!index->type->isOrdinal())
                        errorAt(line, QStringLiteral("An index must be a whole number or a "
                                                     "character, not %1.")
                                          .arg(typeName(index->type)));
                    const auto make = [&](auto n) -> ExprPtr {
                        n->index = std::move(index);
                        // The element index is stored as written, with the type's low bound
                        // alongside. For array[5..9] of T that bound is 5, and for a dynamic array
                        // it is 0.
                        n->low = t->kind == TypeKind::Array ? t->low : 0;
                        n->type = t->element;
                        n->line = line;
                        n->depth = std::max(base->depth, n->index->depth) + 1;
                        n->base = std::move(base);
                        return n;
                    };
                    // An array or an index held in a plain variable is found with no call.
                    using S = Expr::Shape;
                    // The array's shape and the index's shape together choose the node, so a[i]
                    // with both plain variables needs no calls.
                    const auto withIndex = [&]<S B>() -> ExprPtr {
                        switch (index->shape) {
                        case S::Local:
                            return make(std::make_unique<IndexExprOf<B, S::Local>>());
                        case S::Global:
                            return make(std::make_unique<IndexExprOf<B, S::Global>>());
                        default:
                            return make(std::make_unique<IndexExprOf<B, S::Other>>());
                        }
                    };
                    if (base->shape == S::Local)
                        base = finish(withIndex.template operator()<S::Local>());
                    else if (base->shape == S::Global)
                        base = finish(withIndex.template operator()<S::Global>());
                    else
                        base = finish(withIndex.template operator()<S::Other>());
                } else {
                    errorAt(line, QStringLiteral("%1 has no elements to index.").arg(typeName(t)));
                }
                if (!acceptSym(","))
                    break;
            }
            expectSym("]");
        } else if (isSym(".") && (base->type->kind == TypeKind::Record ||
                                  base->type->kind == TypeKind::Exception)) {
            next();
            const Token field = expectName();
            // An exception has only Message. The same node is retyped to String, with no new node
            // added.
            if (base->type->kind == TypeKind::Exception) {
                if (field.key != QLatin1String("message"))
                    errorAt(field.line, QStringLiteral("An exception has only a Message."));
                base->type = BasicTypes::string();
                continue;
            }
            // Fields match case-insensitively, as they are declared.
            int index = -1;
            for (size_t i = 0; i < base->type->fields.size(); ++i) {
                if (base->type->fields[i].first.compare(field.text, Qt::CaseInsensitive) == 0)
                    index = int(i);
            }
            if (index < 0)
                errorAt(field.line, QStringLiteral("%1 has no field \"%2\".")
                                        .arg(typeName(base->type), field.text));
            auto n = std::make_unique<FieldExpr>();
            n->field = index;
            n->type = base->type->fields[size_t(index)].second;
            n->line = field.line;
            n->depth = base->depth + 1;
            n->base = std::move(base);
            base = finish(std::move(n));
        } else {
            return base;
        }
    }
}

// A call without parentheses has no arguments. widths is set only for Write and WriteLn, where
// x:8:2 wraps x in a WidthExpr that formats it as a String.
std::vector<ExprPtr> Compiler::parseArguments(bool widths)
{
    std::vector<ExprPtr> args;
    if (!acceptSym("("))
        return args;
    if (!isSym(")")) {
        do {
            ExprPtr arg = parseExpression();
            if (widths && acceptSym(":")) {
                requireValue(*arg);
                auto w = std::make_unique<WidthExpr>();
                w->type = BasicTypes::string();
                w->line = arg->line;
                w->width =
                    coerce(parseExpression(), BasicTypes::integer(), QStringLiteral("The width"));
                if (acceptSym(":"))
                    w->decimals = coerce(parseExpression(), BasicTypes::integer(),
                                         QStringLiteral("The number of decimals"));
                w->value = std::move(arg);
                arg = std::move(w);
            }
            args.push_back(std::move(arg));
        } while (acceptSym(","));
    }
    expectSym(")");
    return args;
}

// Arguments for var parameters must be variables of exactly the parameter's type, since no
// conversion can be written back. Other arguments are coerced, so an Integer may be passed to a
// Real parameter.
ExprPtr Compiler::parseCall(Routine* routine, const Token& name)
{
    std::vector<ExprPtr> args = parseArguments(false);
    if (args.size() != routine->params.size())
        throw ScriptError{name.line, name.column,
                          QStringLiteral("%1 takes %2 argument(s), not %3.")
                              .arg(routine->name)
                              .arg(routine->params.size())
                              .arg(args.size())};
    auto call = std::make_unique<CallExpr>();
    call->routine = routine;
    call->type = routine->result ? routine->result : BasicTypes::voidType();
    call->line = name.line;
    for (size_t i = 0; i < args.size(); ++i) {
        const Param& p = routine->params[i];
        const QString what = QStringLiteral("Argument %1 of %2").arg(i + 1).arg(routine->name);
        // A string character is refused as a var argument, since s[i] has no variable of its own
        // to refer to.
        if (p.mode == Param::ByVar) {
            if (!args[i]->assignable() || dynamic_cast<StrIndexExpr*>(args[i].get()))
                errorAt(args[i]->line, QStringLiteral("%1 must be a variable (it is a var "
                                                      "parameter).")
                                           .arg(what));
            if (!sameType(args[i]->type, p.type))
                errorAt(args[i]->line, QStringLiteral("%1 must be a variable of type %2, not %3.")
                                           .arg(what, typeName(p.type), typeName(args[i]->type)));
        } else {
            args[i] = coerce(std::move(args[i]), p.type, what);
        }
        call->depth = std::max(call->depth, args[i]->depth + 1);
        call->args.push_back(std::move(args[i]));
    }
    // hops tells the call how far up the enclosing frame is. A routine at level 1 has no enclosing
    // frame and gets -1. Calling a level-2 routine from its parent's body (level 1) gives 0, and
    // from inside itself (level 2) gives 1.
    const int enclosing = routine->level - 1;
    call->hops = enclosing == 0 ? -1 : level() - enclosing;
    return finish(std::move(call));
}

// info.params holds one letter per argument, with "|" marking where optional arguments begin and
// "*" meaning any number of arguments of any simple type. For example, "si|i" takes 2 or 3
// arguments: a String, an Integer, and an optional Integer.
ExprPtr Compiler::parseBuiltin(const BuiltinInfo& info, const Token& name)
{
    const QString routine = QString::fromLatin1(info.name);
    const bool write = routine == QLatin1String("Write") || routine == QLatin1String("WriteLn");
    std::vector<ExprPtr> args = parseArguments(write);
    const QLatin1String params(info.params);
    // For "si|i", bar is 2 and letters is "sii", so required is 2 and the maximum is 3.
    const bool variadic = params == QLatin1String("*");
    const qsizetype bar = params.indexOf(QLatin1Char('|'));
    const QString letters = QString(params).remove(QLatin1Char('|'));
    const qsizetype required = bar < 0 ? letters.size() : bar;
    if (!variadic && (qsizetype(args.size()) < required || qsizetype(args.size()) > letters.size()))
        throw ScriptError{name.line, name.column,
                          required == letters.size()
                              ? QStringLiteral("%1 takes %2 argument(s), not %3.")
                                    .arg(routine)
                                    .arg(required)
                                    .arg(args.size())
                              : QStringLiteral("%1 takes %2 to %3 arguments, not %4.")
                                    .arg(routine)
                                    .arg(required)
                                    .arg(letters.size())
                                    .arg(args.size())};
    auto call = std::make_unique<BuiltinCall>();
    call->fn = info.fn;
    call->line = name.line;
    for (size_t i = 0; i < args.size(); ++i) {
        ExprPtr arg = std::move(args[i]);
        const QString what = QStringLiteral("Argument %1 of %2").arg(i + 1).arg(routine);
        // Each argument of a variadic routine is checked as "a", a simple value.
        const char letter = variadic ? 'a' : letters[qsizetype(i)].toLatin1();
        const auto needVariable = [&] {
            if (!arg->assignable() || dynamic_cast<StrIndexExpr*>(arg.get()))
                errorAt(arg->line, QStringLiteral("%1 must be a variable.").arg(what));
        };
        const auto needKind = [&](bool ok, const char* expected) {
            if (!ok)
                errorAt(arg->line, QStringLiteral("%1 must be %2, not %3.")
                                       .arg(what, QLatin1String(expected), typeName(arg->type)));
        };
        // A set would fail requireValue, so the set letter checks the argument's kind itself.
        if (letter != 'z')
            requireValue(*arg);
        switch (letter) {
        case 'i':
            arg = coerce(std::move(arg), BasicTypes::integer(), what);
            break;
        case 'r':
            arg = coerce(std::move(arg), BasicTypes::real(), what);
            break;
        case 's':
            arg = coerce(std::move(arg), BasicTypes::string(), what);
            break;
        case 'b':
            arg = coerce(std::move(arg), BasicTypes::boolean(), what);
            break;
        case 'c':
            arg = coerce(std::move(arg), BasicTypes::character(), what);
            break;
        case 'o':
            needKind(arg->type->isOrdinal(), "a whole number, a character or a Boolean");
            break;
        case 'n':
            needKind(arg->type->isNumber(), "a number");
            break;
        case 'a':
            needKind(arg->type->kind != TypeKind::Array && arg->type->kind != TypeKind::DynArray &&
                         arg->type->kind != TypeKind::Record,
                     "a simple value");
            break;
        case 'z':
            needKind(arg->type->kind == TypeKind::Set, "a set [...]");
            break;
        case 'I':
            needVariable();
            needKind(arg->type->kind == TypeKind::Integer || arg->type->kind == TypeKind::Char,
                     "an Integer or Char variable");
            break;
        case 'S':
            needVariable();
            needKind(arg->type->kind == TypeKind::String, "a String variable");
            break;
        case 'D':
            needVariable();
            needKind(arg->type->kind == TypeKind::String || arg->type->kind == TypeKind::DynArray,
                     "a dynamic array or String variable");
            break;
        case 'L':
            needKind(arg->type->kind == TypeKind::String || arg->type->kind == TypeKind::Char ||
                         arg->type->kind == TypeKind::Array ||
                         arg->type->kind == TypeKind::DynArray,
                     "an array or a text");
            break;
        default:
            break;
        }
        call->depth = std::max(call->depth, arg->depth + 1);
        call->args.push_back(std::move(arg));
    }
    // The result letter: "=" gives the first argument's type, and "?" gives Real with no arguments
    // and Integer with some. Any letter not listed gives no value.
    switch (info.result) {
    case 'i':
        call->type = BasicTypes::integer();
        break;
    case 'r':
        call->type = BasicTypes::real();
        break;
    case 's':
        call->type = BasicTypes::string();
        break;
    case 'b':
        call->type = BasicTypes::boolean();
        break;
    case 'c':
        call->type = BasicTypes::character();
        break;
    case '=':
        call->type = call->args.front()->type;
        break;
    case '?':
        call->type = call->args.empty() ? BasicTypes::real() : BasicTypes::integer();
        break;
    default:
        call->type = BasicTypes::voidType();
        break;
    }
    return finish(std::move(call));
}

// Lookup order: declared names in any scope, then named constants, then library routines, then
// window.item. A script's own declarations therefore hide library names.
ExprPtr Compiler::parseDesignator(bool statement, StmtPtr* itemStatement)
{
    const Token name = tok();
    next();
    if (const Symbol* s = lookup(name.key)) {
        switch (s->kind) {
        case Symbol::Var:
            return parseSelectors(variableExpr(*s, name.line));
        case Symbol::Const:
            return parseSelectors(constant(s->value, s->type, name.line));
        case Symbol::TypeName:
            throw ScriptError{name.line, name.column,
                              QStringLiteral("%1 is a type, not a value.").arg(name.text)};
        case Symbol::RoutineName: {
            Routine* routine = s->routine;
            // Inside the function's own body or a routine nested in it, F := v writes F's Result.
            // Anywhere else, F is a call.
            if (statement && isSym(":=") && routine->result) {
                for (const Scope& sc : m_scopes) {
                    if (sc.routine == routine)
                        return resultExpr(routine, name.line);
                }
            }
            return parseSelectors(parseCall(routine, name));
        }
        }
    }
    // Built once, keyed in lower case, like token keys.
    static const QHash<QString, const NamedConstant*> constants = [] {
        QHash<QString, const NamedConstant*> map;
        for (const NamedConstant& c : namedConstants())
            map.insert(QString::fromLatin1(c.name).toLower(), &c);
        return map;
    }();
    // A named constant comes back as a fresh constant node, which can be folded like any literal.
    if (const NamedConstant* c = constants.value(name.key))
        return constant(c->value, c->type, name.line);
    if (const BuiltinInfo* info = findBuiltin(name.key))
        return parseSelectors(parseBuiltin(*info, name));
    // Any other name followed by "." is taken as a window.
    if (isSym("."))
        return parseItem(name, statement, itemStatement);
    throw ScriptError{name.line, name.column,
                      QStringLiteral("Unknown name \"%1\".").arg(name.text)};
}

// Parses Window.Member or Window.Item.Property, either as a value or as a statement. When the host
// lists windows, names are checked and take the host's spelling. Without a host, any name is
// accepted, and the reference is resolved only when the script runs.
ExprPtr Compiler::parseItem(const Token& window, bool statement, StmtPtr* itemStatement)
{
    // checkScript passes no host, so the editor's check accepts any window and item names.
    const bool checkNames = m_host && m_host->hasProgramWindows();
    QString windowName = window.text;
    if (checkNames) {
        const auto found = m_host->findWindow(window.text);
        if (!found)
            throw ScriptError{window.line, window.column,
                              QStringLiteral("Unknown name \"%1\": no variable, routine or window "
                                             "is called so.")
                                  .arg(window.text)};
        windowName = *found;
    }
    expectSym(".");
    const Token second = expectName();
    // Each window/item pair gets one index in the Compiled's item list, found case-insensitively.
    // A window alone is stored with an empty item name.
    const auto reference = [&](const ScriptItemRef& ref) {
        const QString key = (ref.window + QLatin1Char('.') + ref.item).toLower();
        if (const auto it = m_itemRefs.constFind(key); it != m_itemRefs.constEnd())
            return it.value();
        m_compiled->items.push_back(ref);
        m_itemRefs.insert(key, int(m_compiled->items.size() - 1));
        return int(m_compiled->items.size() - 1);
    };
    // Methods give no value, so they are allowed only in statement position. The constant returned
    // is a placeholder that parseSimpleStatement drops.
    const auto methodStatement = [&](int ref, ScriptItemMethod method, ExprPtr argument,
                                     int line) -> ExprPtr {
        if (!statement || !itemStatement)
            errorAt(line, QStringLiteral("%1 gives no value.").arg(second.text));
        auto s = std::make_unique<ItemCallStmt>();
        s->line = line;
        s->ref = ref;
        s->method = method;
        s->argument = std::move(argument);
        *itemStatement = std::move(s);
        // The statement itself was handed back through itemStatement above.
        auto placeholder = constant(Value(), BasicTypes::voidType(), line);
        return placeholder;
    };
    const auto propertyAccess = [&](int ref, ScriptProperty property, const Type* type,
                                    ExprPtr index, int line) -> ExprPtr {
        // In statement position, a following ":=" makes the access a set. Everything else reads
        // the property.
        if (statement && itemStatement && acceptSym(":=")) {
            auto s = std::make_unique<ItemSetStmt>();
            s->line = line;
            s->ref = ref;
            s->property = property;
            s->index = std::move(index);
            s->value = coerce(parseExpression(), type, QStringLiteral("The value"));
            *itemStatement = std::move(s);
            return constant(Value(), BasicTypes::voidType(), line);
        }
        auto get = std::make_unique<ItemGetExpr>();
        get->type = type;
        get->line = line;
        get->ref = ref;
        get->property = property;
        get->index = std::move(index);
        return get;
    };

    std::optional<ScriptItemRef> item;
    if (checkNames)
        item = m_host->findItem(windowName, second.text);
    // Window level applies when no second "." follows, as in Form1.Show, or when the host knows
    // the window but has no item by that name. In that case only Show, Hide and Title/Caption are
    // recognised.
    const bool windowLevel = !isSym(".") || (checkNames && !item);
    if (windowLevel) {
        ScriptItemRef ref{windowName, QString(), -1};
        if (second.key == QLatin1String("show") || second.key == QLatin1String("hide"))
            return methodStatement(reference(ref),
                                   second.key == QLatin1String("show") ? ScriptItemMethod::Show
                                                                       : ScriptItemMethod::Hide,
                                   nullptr, second.line);
        if (second.key == QLatin1String("title") || second.key == QLatin1String("caption"))
            return propertyAccess(reference(ref), ScriptProperty::Title, BasicTypes::string(),
                                  nullptr, second.line);
        if (checkNames && !item)
            throw ScriptError{second.line, second.column,
                              QStringLiteral("There is no item \"%1\" on the window \"%2\".")
                                  .arg(second.text, windowName)};
        throw ScriptError{second.line, second.column,
                          QStringLiteral("A window has Show, Hide and Title; \"%1\" is none of "
                                         "them.")
                              .arg(second.text)};
    }
    // Without a host, item is empty and the reference is built from the names as written.
    const int ref = reference(item ? *item : ScriptItemRef{windowName, second.text, -1});
    expectSym(".");
    const Token property = expectName();
    static const QHash<QString, std::pair<ScriptProperty, char>> properties = {
        {QStringLiteral("text"), {ScriptProperty::Text, 's'}},
        {QStringLiteral("caption"), {ScriptProperty::Text, 's'}},
        {QStringLiteral("visible"), {ScriptProperty::Visible, 'b'}},
        {QStringLiteral("enabled"), {ScriptProperty::Enabled, 'b'}},
        {QStringLiteral("left"), {ScriptProperty::Left, 'i'}},
        {QStringLiteral("top"), {ScriptProperty::Top, 'i'}},
        {QStringLiteral("width"), {ScriptProperty::Width, 'i'}},
        {QStringLiteral("height"), {ScriptProperty::Height, 'i'}},
        {QStringLiteral("checked"), {ScriptProperty::Checked, 'b'}},
        {QStringLiteral("itemindex"), {ScriptProperty::ItemIndex, 'i'}},
        {QStringLiteral("value"), {ScriptProperty::Value, 'i'}},
        {QStringLiteral("position"), {ScriptProperty::Value, 'i'}},
        {QStringLiteral("date"), {ScriptProperty::Date, 'r'}},
        {QStringLiteral("url"), {ScriptProperty::Url, 's'}},
    };
    // Items has its own members: Items[i] reads or sets one line, Count can only be read, and
    // Clear, Add(text) and Delete(index) are statements.
    if (property.key == QLatin1String("items")) {
        if (acceptSym("[")) {
            ExprPtr index =
                coerce(parseExpression(), BasicTypes::integer(), QStringLiteral("The line number"));
            expectSym("]");
            return propertyAccess(ref, ScriptProperty::Items, BasicTypes::string(),
                                  std::move(index), property.line);
        }
        expectSym(".");
        const Token what = expectName();
        if (what.key == QLatin1String("count")) {
            // Refused before propertyAccess, which would otherwise take the ":=" as a set.
            if (isSym(":="))
                error(QStringLiteral("Items.Count cannot be set: use Items.Add, Items.Delete and "
                                     "Items.Clear."));
            return propertyAccess(ref, ScriptProperty::ItemsCount, BasicTypes::integer(), nullptr,
                                  what.line);
        }
        if (what.key == QLatin1String("clear"))
            return methodStatement(ref, ScriptItemMethod::ItemsClear, nullptr, what.line);
        if (what.key == QLatin1String("add") || what.key == QLatin1String("delete")) {
            const bool add = what.key == QLatin1String("add");
            expectSym("(");
            ExprPtr argument = parseExpression();
            expectSym(")");
            argument =
                add ? coerce(std::move(argument), BasicTypes::string(), QStringLiteral("The line"))
                    : coerce(std::move(argument), BasicTypes::integer(),
                             QStringLiteral("The line number"));
            return methodStatement(ref,
                                   add ? ScriptItemMethod::ItemsAdd : ScriptItemMethod::ItemsDelete,
                                   std::move(argument), what.line);
        }
        throw ScriptError{what.line, what.column,
                          QStringLiteral("Items has Count, Add, Delete, Clear and [i]; \"%1\" is "
                                         "none of them.")
                              .arg(what.text)};
    }
    // Caption names Text on items, while at window level it names Title. Position is the same
    // property as Value.
    const auto found = properties.constFind(property.key);
    if (found == properties.constEnd())
        throw ScriptError{property.line, property.column,
                          QStringLiteral("Unknown property \"%1\" of %2.%3.")
                              .arg(property.text, windowName, second.text)};
    const char kind = found->second;
    const Type* type = kind == 's'   ? BasicTypes::string()
                       : kind == 'b' ? BasicTypes::boolean()
                       : kind == 'i' ? BasicTypes::integer()
                                     : BasicTypes::real();
    return propertyAccess(ref, found->first, type, nullptr, property.line);
}

} // namespace

// Each compilation uses a fresh Compiler, so no state carries over from one script to the next.
std::unique_ptr<Compiled> compileSource(const QString& source, const ScriptHost* host)
{
    return Compiler(source, host).run();
}

} // namespace kivo::script

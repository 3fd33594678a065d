#pragma once

#include "script/ScriptValue.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kivo::script {

enum class Tok : std::uint8_t {
    End,
    Ident,   // text holds the name as written; key its lower case
    Integer, // number
    Real,    // real
    String,  // text; a one-character literal is also a Char
    Symbol,  // key holds the symbol: + - * / = <> < <= > >= := ( ) [ ] , ; : . ..
};

struct Token
{
    Tok kind = Tok::End;
    QString text;
    QString key;
    std::int64_t number = 0;
    double real = 0;
    int line = 1;
    int column = 1;

    bool is(const char* symbolOrWord) const { return key == QLatin1String(symbolOrWord); }
};

// Splits a script into tokens. Throws ScriptError with the line of the first bad character,
// an unclosed string or comment.
std::vector<Token> tokenize(const QString& source);

} // namespace kivo::script

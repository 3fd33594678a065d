/*
 * Turns script source into a flat vector of tokens in one forward pass. run skips spaces and the
 * three comment forms, stamps each token with the line and column where it starts, then picks the
 * identifier, number, string or symbol reader from the first character. Each reader moves m_pos
 * past what it consumed and fills the token, while newLine keeps m_line and m_lineStart in step so
 * that columns restart at 1 on each line. Bad input throws ScriptError at once, so a caller gets
 * either the whole list ending in one End token or an error.
 */
#include "script/ScriptLexer.h"

#include <limits>

namespace kivo::script {

namespace {

// Holds only a reference to the source, so the source must outlive the Lexer; tokenize keeps it
// alive for the whole call.
class Lexer
{
public:
    explicit Lexer(const QString& source) : m_src(source) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            skipSpaceAndComments();
            Token token;
            // Line and column are taken after skipping spaces and comments but before reading, so
            // they point at the token's first character.
            token.line = m_line;
            token.column = column();
            // The End token is always appended last, and it carries the position just past the
            // final character.
            if (m_pos >= m_src.size()) {
                tokens.push_back(token);
                return tokens;
            }
            const QChar c = m_src[m_pos];
            // The order of tests decides the reader. A '$' counts as a number only when a hex
            // digit follows it, so a lone '$' falls through to symbol and is reported as
            // unexpected.
            if (c.isLetter() || c == QLatin1Char('_'))
                identifier(token);
            else if (c.isDigit() ||
                     (c == QLatin1Char('$') && m_pos + 1 < m_src.size() && isHex(m_src[m_pos + 1])))
                number(token);
            else if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
                string(token);
            else
                symbol(token);
            // Symbols leave text empty and put the symbol in key; identifiers fill both fields;
            // literals fill text, number or real.
            tokens.push_back(std::move(token));
        }
    }

private:
    [[noreturn]] void fail(const QString& message) const
    {
        throw ScriptError{m_line, column(), message};
    }
    // One-based column: a token at m_lineStart is in column 1.
    int column() const { return int(m_pos - m_lineStart) + 1; }
    // Reading past the end yields a null QChar, so look-ahead tests such as at(m_pos + 1) need no
    // bounds check.
    QChar at(qsizetype pos) const { return pos < m_src.size() ? m_src[pos] : QChar(); }
    static bool isHex(QChar c)
    {
        return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
    }
    // Must be called while m_pos is still on the '\n', because the next line starts one character
    // later.
    void newLine()
    {
        ++m_line;
        m_lineStart = m_pos + 1;
    }

    void skipSpaceAndComments()
    {
        while (m_pos < m_src.size()) {
            const QChar c = m_src[m_pos];
            if (c == QLatin1Char('\n')) {
                newLine();
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (c == QLatin1Char('/') && at(m_pos + 1) == QLatin1Char('/')) {
                // Stops on the '\n' without consuming it, so the next pass of the loop counts the
                // line.
                while (m_pos < m_src.size() && m_src[m_pos] != QLatin1Char('\n'))
                    ++m_pos;
            } else if (c == QLatin1Char('{')) {
                // Braces do not nest: the first '}' ends the comment, whatever '{' came before it.
                skipComment(1, QStringLiteral("}"));
            } else if (c == QLatin1Char('(') && at(m_pos + 1) == QLatin1Char('*')) {
                skipComment(2, QStringLiteral("*)"));
            } else {
                return;
            }
        }
    }

    void skipComment(int openLength, const QString& close)
    {
        const int startLine = m_line;
        m_pos += openLength;
        for (;;) {
            if (m_pos >= m_src.size())
                throw ScriptError{startLine, 1, QStringLiteral("The comment is not closed.")};
            // Lines inside a comment are still counted, so tokens after a multi-line comment keep
            // their true line numbers.
            if (m_src[m_pos] == QLatin1Char('\n'))
                newLine();
            if (QStringView(m_src).mid(m_pos).startsWith(close)) {
                m_pos += close.size();
                return;
            }
            ++m_pos;
        }
    }

    void identifier(Token& token)
    {
        const qsizetype start = m_pos;
        while (m_pos < m_src.size() &&
               (m_src[m_pos].isLetterOrNumber() || m_src[m_pos] == QLatin1Char('_')))
            ++m_pos;
        token.kind = Tok::Ident;
        token.text = m_src.mid(start, m_pos - start);
        // key is the lower-case form, so names compare without regard to case while text keeps the
        // spelling for messages.
        token.key = token.text.toLower();
    }

    void number(Token& token)
    {
        const qsizetype start = m_pos;
        if (m_src[m_pos] == QLatin1Char('$')) {
            ++m_pos;
            std::uint64_t value = 0;
            while (m_pos < m_src.size() && isHex(m_src[m_pos])) {
                // Checked before multiplying: once value exceeds max >> 4, another hex digit would
                // push bits out. $FFFFFFFFFFFFFFFF still fits and becomes -1 after the cast to a
                // signed value.
                if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
                    fail(QStringLiteral("The number is too large."));
                value = value * 16 + std::uint64_t(QString(m_src[m_pos]).toInt(nullptr, 16));
                ++m_pos;
            }
            token.kind = Tok::Integer;
            token.number = std::int64_t(value);
            return;
        }
        while (m_pos < m_src.size() && m_src[m_pos].isDigit())
            ++m_pos;
        bool isReal = false;
        // A point counts only when a digit follows, so 1..5 reads as the integer 1, the symbol ..
        // and the integer 5, not as a real.
        if (at(m_pos) == QLatin1Char('.') && at(m_pos + 1).isDigit()) {
            isReal = true;
            ++m_pos;
            while (m_pos < m_src.size() && m_src[m_pos].isDigit())
                ++m_pos;
        }
        // An e becomes an exponent only when a digit, or a sign and a digit, follows. In 2ex the 2
        // ends at the e, and ex is read as an identifier.
        if (at(m_pos).toLower() == QLatin1Char('e') &&
            (at(m_pos + 1).isDigit() ||
             ((at(m_pos + 1) == QLatin1Char('+') || at(m_pos + 1) == QLatin1Char('-')) &&
              at(m_pos + 2).isDigit()))) {
            isReal = true;
            // Skips the e and either the sign or the first exponent digit; the loop below takes
            // the rest.
            m_pos += 2;
            while (m_pos < m_src.size() && m_src[m_pos].isDigit())
                ++m_pos;
        }
        const QString text = m_src.mid(start, m_pos - start);
        bool ok = false;
        if (isReal) {
            token.kind = Tok::Real;
            token.real = text.toDouble(&ok);
        } else {
            token.kind = Tok::Integer;
            token.number = text.toLongLong(&ok);
        }
        if (!ok)
            fail(QStringLiteral("The number %1 is too large.").arg(text.left(40)));
    }

    void checkLiteralLength(const Token& token) const
    {
        if (token.text.size() > kMaxTextLength)
            fail(QStringLiteral("The text is longer than %1 characters.").arg(kMaxTextLength));
    }

    // 'it''s' and #13#10 pieces join into one literal.
    void string(Token& token)
    {
        // One token can be built from several pieces: 'a'#13#10'b' gives a, a carriage return, a
        // line feed and b.
        token.kind = Tok::String;
        for (;;) {
            if (at(m_pos) == QLatin1Char('\'')) {
                ++m_pos;
                for (;;) {
                    // A string may not span a line, so a line break before the closing quote is
                    // reported the same way as the end of the text.
                    if (m_pos >= m_src.size() || m_src[m_pos] == QLatin1Char('\n'))
                        fail(QStringLiteral("The text is not closed: a ' is missing."));
                    if (m_src[m_pos] == QLatin1Char('\'')) {
                        // Two quotes in a row stand for one quote: 'it''s' gives it's.
                        if (at(m_pos + 1) == QLatin1Char('\'')) {
                            token.text += QLatin1Char('\'');
                            m_pos += 2;
                            continue;
                        }
                        ++m_pos;
                        break;
                    }
                    token.text += m_src[m_pos++];
                    checkLiteralLength(token);
                }
            } else if (at(m_pos) == QLatin1Char('#')) {
                ++m_pos;
                std::int64_t code = 0;
                bool digits = false;
                const bool hex = at(m_pos) == QLatin1Char('$');
                if (hex)
                    ++m_pos;
                while (m_pos < m_src.size() &&
                       (hex ? isHex(m_src[m_pos]) : m_src[m_pos].isDigit())) {
                    // One digit at a time, so the 0xFFFF check below fails long before code could
                    // overflow. Decimal digits give the same value in base 16, and #$41 reads hex
                    // digits after the $.
                    code = code * (hex ? 16 : 10) + QString(m_src[m_pos]).toInt(nullptr, 16);
                    if (code > 0xFFFF)
                        fail(QStringLiteral("The character code is too large."));
                    digits = true;
                    ++m_pos;
                }
                if (!digits)
                    fail(QStringLiteral("A character code is missing after #."));
                token.text += QChar(char16_t(code));
                checkLiteralLength(token);
            } else {
                return;
            }
        }
    }

    void symbol(Token& token)
    {
        static const char* const kTwo[] = {":=", "<>", "<=", ">=", ".."};
        token.kind = Tok::Symbol;
        const QStringView rest = QStringView(m_src).mid(m_pos);
        // The two-character symbols are tried first so that := is not read as : followed by =.
        for (const char* two : kTwo) {
            if (rest.startsWith(QLatin1String(two))) {
                token.key = QLatin1String(two);
                m_pos += 2;
                return;
            }
        }
        const QChar c = m_src[m_pos];
        if (QStringLiteral("+-*/=<>()[],;:.^@").contains(c)) {
            token.key = c;
            ++m_pos;
            return;
        }
        fail(QStringLiteral("Unexpected character \"%1\".")
                 .arg(c.isPrint() ? QString(c) : QStringLiteral("#%1").arg(c.unicode())));
    }

    const QString& m_src;
    qsizetype m_pos = 0;
    qsizetype m_lineStart = 0;
    int m_line = 1;
};

} // namespace

std::vector<Token> tokenize(const QString& source)
{
    return Lexer(source).run();
}

} // namespace kivo::script

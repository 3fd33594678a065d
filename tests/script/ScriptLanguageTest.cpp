// The language as a table of small scripts and what they print, or the error they end with:
// statements, operators and their precedence, types, routines with var parameters and
// recursion, exceptions, and the messages (with their lines) for what is wrong.

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// One table row: a script and the exact text runForOutput must return, which is the printed
// output, or that output followed by "error N: message" with N the script line, or by "halt N"
// after Halt.
struct ScriptCase
{
    // Becomes the test name through caseName, so it must be a valid identifier and unique within
    // its table.
    const char* name;
    const char* source;
    // Compared whole, so trailing newlines matter: WriteLn ends with "\n", Write does not.
    const char* expected;
};

// Found by gtest through argument-dependent lookup in this namespace; without it a failing
// parameter would be printed as the raw bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScriptLanguage : public ::testing::TestWithParam<ScriptCase>
{};

// Every table below runs through this one check; on failure the script source is printed after the
// comparison.
TEST_P(ScriptLanguage, printsWhatItShould)
{
    const ScriptCase& c = GetParam();
    // Both sides are turned into std::string so gtest prints them readably.
    EXPECT_EQ(runForOutput(QString::fromUtf8(c.source)).toStdString(), std::string(c.expected))
        << c.source;
}

// Turns each row's name into the last part of the test name, as in
// Statements/ScriptLanguage.printsWhatItShould/IfElse.
std::string caseName(const ::testing::TestParamInfo<ScriptCase>& info)
{
    return info.param.name;
}

// CaseOrdinalAndRanges: i = 1 hits the single label, 2 and 3 the range 2..3, and 4 and 5 fall to
// else. DanglingElseBindsInner prints "b" only because else belongs to the inner if; bound to the
// outer one it would print nothing. BreakAndContinue: even values are skipped by Continue, and 9
// is the first odd value above 7, which breaks, giving 1357.
const ScriptCase kStatements[] = {
    {"BareStatements", "WriteLn('a'); WriteLn('b');", "a\nb\n"},
    {"BlockWithFinalDot", "var x: Integer; begin x := 2; WriteLn(x) end.", "2\n"},
    {"ProgramHeading", "program P; begin WriteLn('p') end.", "p\n"},
    {"IfElse", "if 1 > 2 then WriteLn('yes') else WriteLn('no');", "no\n"},
    {"DanglingElseBindsInner", "if True then if False then WriteLn('a') else WriteLn('b');", "b\n"},
    {"CaseOrdinalAndRanges",
     "var i: Integer; begin for i := 1 to 5 do case i of 1: Write('one '); 2..3: Write('few '); "
     "else Write('many ') end end.",
     "one few few many many "},
    {"CaseString", "case 'pear' of 'apple': WriteLn('A'); 'pear', 'plum': WriteLn('P') end;",
     "P\n"},
    {"CaseChar", "case 'x' of 'a'..'m': WriteLn(1); 'n'..'z': WriteLn(2) end;", "2\n"},
    {"ForTo", "var i: Integer; begin for i := 1 to 3 do Write(i) end.", "123"},
    {"ForDownto", "var i: Integer; begin for i := 3 downto 1 do Write(i) end.", "321"},
    {"ForEmptyRange", "var i: Integer; begin for i := 3 to 1 do Write(i); Write('-') end.", "-"},
    {"ForChar", "var c: Char; begin for c := 'a' to 'e' do Write(c) end.", "abcde"},
    {"While", "var i: Integer; begin i := 0; while i < 3 do begin Inc(i); Write(i) end end.",
     "123"},
    {"Repeat", "var i: Integer; begin i := 5; repeat Dec(i) until i < 3; Write(i) end.", "2"},
    {"BreakAndContinue",
     "var i: Integer; begin for i := 1 to 10 do begin if i mod 2 = 0 then Continue; if i > 7 "
     "then Break; Write(i) end end.",
     "1357"},
    {"ExitFromMain", "WriteLn('a'); Exit; WriteLn('b');", "a\n"},
    {"Comments", "{ one } (* two *) // three\nWriteLn('ok'); // end", "ok\n"},
    {"CaseInsensitiveNames", "VAR Total: integer; BEGIN total := 4; writeln(TOTAL) END.", "4\n"},
    {"ConstAndTypedConst",
     "const N = 3 * 4; Greeting: String = 'hi'; begin WriteLn(N, Greeting) end.", "12hi\n"},
    {"VarWithStart", "var x: Integer = 7; begin WriteLn(x) end.", "7\n"},
};
// Statements is the prefix of these test names; each later table gets its own prefix with the same
// check.
INSTANTIATE_TEST_SUITE_P(Statements, ScriptLanguage, ::testing::ValuesIn(kStatements), caseName);

// DivAndMod: div truncates toward zero and mod takes the sign of the dividend, so -17 div 5 is -3
// and -17 mod 5 is -2 (5 * -3 - 2 = -17). BitwiseAndOrXorNot: 12 = 1100 and 10 = 1010 give 1000 =
// 8, 12 or 3 = 1111 = 15, xor gives 0110 = 6, and not 0 is -1 in two's complement.
const ScriptCase kOperators[] = {
    {"MultiplicationBeforeAddition", "WriteLn(2 + 3 * 4);", "14\n"},
    {"Parentheses", "WriteLn((2 + 3) * 4);", "20\n"},
    {"UnaryMinus", "WriteLn(-2 * -3, ' ', 10 - -2);", "6 12\n"},
    {"DivAndMod", "WriteLn(17 div 5, ' ', 17 mod 5, ' ', -17 div 5, ' ', -17 mod 5);",
     "3 2 -3 -2\n"},
    {"SlashGivesReal", "WriteLn(7 / 2);", "3.5\n"},
    {"MixedIntegerAndReal", "WriteLn(1 + 0.5, ' ', 2 * 1.25);", "1.5 2.5\n"},
    {"LeftToRight", "WriteLn(20 - 5 - 3, ' ', 100 div 10 div 5);", "12 2\n"},
    {"BitwiseAndOrXorNot", "WriteLn(12 and 10, ' ', 12 or 3, ' ', 12 xor 10, ' ', not 0);",
     "8 15 6 -1\n"},
    {"Shifts", "WriteLn(1 shl 10, ' ', 1024 shr 3);", "1024 128\n"},
    // shr moves zeros in from the left, as for any 64-bit integer: a negative number becomes a
    // large positive one instead of keeping its sign.
    {"ShrOfANegativeNumberFillsWithZeros",
     "var a, b: Integer; begin a := -16; b := -1; WriteLn(a shr 2, ' ', b shr 60) end.",
     "4611686018427387900 15\n"},
    {"AndBindsTighterThanComparison", "WriteLn((1 < 2) and (3 < 4), ' ', not (1 = 1) or True);",
     "True True\n"},
    {"BooleanXor", "WriteLn(True xor True, ' ', True xor False);", "False True\n"},
    {"ShortCircuit",
     "var a: array of Integer; begin if (Length(a) > 0) and (a[0] = 1) then WriteLn('x') else "
     "WriteLn('safe') end.",
     "safe\n"},
    {"Comparisons", "WriteLn(1 <> 2, 2 <= 2, 3 >= 4, 'a' < 'b', 'abc' = 'abc', 2.5 > 2);",
     "TrueTrueFalseTrueTrueTrue\n"},
    {"StringConcatAndCompare", "WriteLn('ab' + 'c' + 'd', ' ', 'abc' < 'abd', ' ', 'B' < 'a');",
     "abcd True True\n"},
    {"CharPlusString", "var c: Char; begin c := 'x'; WriteLn(c + 'y' + c) end.", "xyx\n"},
    {"InSet", "var c: Char; begin c := 'k'; WriteLn(c in ['a'..'z'], ' ', 5 in [1, 3, 7..9]) end.",
     "True False\n"},
    {"IntegerIs64Bits", "WriteLn(MaxInt, ' ', 3000000000 * 3);",
     "9223372036854775807 9000000000\n"},
    {"OverflowWraps", "WriteLn(MaxInt + 1 < 0);", "True\n"},
    {"HexLiteral", "WriteLn($FF + 1);", "256\n"},
    {"CharCodes", "WriteLn(Length('a'#13#10'b'), ' ', Ord(#65));", "4 65\n"},
    {"QuotesInStrings", "WriteLn('it''s');", "it's\n"},
};
// In ShrOfANegativeNumberFillsWithZeros, -16 has the bit pattern of 2^64 - 16; shifting right by 2
// gives 2^62 - 4 = 4611686018427387900, and -1 shr 60 leaves the top four bits, 15. In
// ShortCircuit a is empty, so a[0] would end with an index error if the right operand of and were
// evaluated.
INSTANTIATE_TEST_SUITE_P(Operators, ScriptLanguage, ::testing::ValuesIn(kOperators), caseName);

// Every comparison with equal operands held in variables, so that the answer is found while the
// script runs and not folded beforehand: =, <>, <, <=, >, >= in that order. A slip that makes
// >= answer like > (or <= like <) shows here. The constant-on-the-right form has a node of its
// own and is checked as well.
#define EQUAL_OPERANDS(type, value)                                                                \
    "var a, b: " type "; begin a := " value "; b := " value                                        \
    "; WriteLn(a = b, a <> b, a < b, a <= b, a > b, a >= b) end."
// EQUAL_OPERANDS("Integer", "3") expands to "var a, b: Integer; begin a := 3; b := 3; WriteLn(a =
// b, ...) end.", and every row expects True, False, False, True, False, True for =, <>, <, <=, >,
// >=.
const ScriptCase kEqualOperands[] = {
    {"Integers", EQUAL_OPERANDS("Integer", "3"), "TrueFalseFalseTrueFalseTrue\n"},
    {"NegativeIntegers", EQUAL_OPERANDS("Integer", "-7"), "TrueFalseFalseTrueFalseTrue\n"},
    {"IntegerAgainstConstant",
     "var a: Integer; begin a := 3; WriteLn(a = 3, a <> 3, a < 3, a <= 3, a > 3, a >= 3) end.",
     "TrueFalseFalseTrueFalseTrue\n"},
    {"Reals", EQUAL_OPERANDS("Double", "2.5"), "TrueFalseFalseTrueFalseTrue\n"},
    {"IntegerAndReal",
     "var a: Integer; b: Double; begin a := 2; b := 2.0; WriteLn(a = b, a <> b, a < b, a <= b, "
     "a > b, a >= b) end.",
     "TrueFalseFalseTrueFalseTrue\n"},
    {"Chars", EQUAL_OPERANDS("Char", "'m'"), "TrueFalseFalseTrueFalseTrue\n"},
    {"Strings", EQUAL_OPERANDS("String", "'pear'"), "TrueFalseFalseTrueFalseTrue\n"},
    {"EmptyStrings", EQUAL_OPERANDS("String", "''"), "TrueFalseFalseTrueFalseTrue\n"},
    {"Booleans", EQUAL_OPERANDS("Boolean", "True"), "TrueFalseFalseTrueFalseTrue\n"},
    {"ResultsOfCalls",
     "function Three: Integer; begin Result := 3 end; begin WriteLn(Three = Three, Three <> "
     "Three, Three < Three, Three <= Three, Three > Three, Three >= Three) end.",
     "TrueFalseFalseTrueFalseTrue\n"},
};
#undef EQUAL_OPERANDS
// IntegerAndReal reaches the comparison of mixed types, and ResultsOfCalls compares function
// results rather than variables.
INSTANTIATE_TEST_SUITE_P(EqualOperands, ScriptLanguage, ::testing::ValuesIn(kEqualOperands),
                         caseName);

// The same six comparisons with the larger operand on the left, where <> must hold although <
// does not: a slip that makes <> answer like < shows here.
#define ORDERED_OPERANDS(type, larger, smaller)                                                    \
    "var a, b: " type "; begin a := " larger "; b := " smaller                                     \
    "; WriteLn(a = b, a <> b, a < b, a <= b, a > b, a >= b) end."
// With the larger value first every row expects False, True, False, False, True, True; Strings
// uses 'pears' against 'pear', where the text that is a prefix of the other orders first, and
// Booleans relies on False ordering below True.
const ScriptCase kLargerOnTheLeft[] = {
    {"Integers", ORDERED_OPERANDS("Integer", "5", "3"), "FalseTrueFalseFalseTrueTrue\n"},
    {"IntegerAgainstConstant",
     "var a: Integer; begin a := 5; WriteLn(a = 3, a <> 3, a < 3, a <= 3, a > 3, a >= 3) end.",
     "FalseTrueFalseFalseTrueTrue\n"},
    {"Reals", ORDERED_OPERANDS("Double", "2.5", "-1.25"), "FalseTrueFalseFalseTrueTrue\n"},
    {"Chars", ORDERED_OPERANDS("Char", "'z'", "'a'"), "FalseTrueFalseFalseTrueTrue\n"},
    {"Strings", ORDERED_OPERANDS("String", "'pears'", "'pear'"), "FalseTrueFalseFalseTrueTrue\n"},
    {"Booleans", ORDERED_OPERANDS("Boolean", "True", "False"), "FalseTrueFalseFalseTrueTrue\n"},
};
#undef ORDERED_OPERANDS
// ORDERED_OPERANDS("Integer", "5", "3") sets a to 5 and b to 3; unlike the equal table there are
// no rows for negative integers, Integer against Double, empty strings or calls.
INSTANTIATE_TEST_SUITE_P(LargerOnTheLeft, ScriptLanguage, ::testing::ValuesIn(kLargerOnTheLeft),
                         caseName);

// StaticArray: squares 1 + 4 + 9 = 14, with Low 1, High 3 and Length 3. For b := a a dynamic array
// is shared, so a[0] shows the 9 written through b, while a static array is copied, so a[1] stays
// 1 and "15" prints. Records follow the static rule: q.Age := 31 leaves p.Age at 30.
const ScriptCase kTypesAndRoutines[] = {
    {"StaticArray",
     "var a: array[1..3] of Integer; i: Integer; begin for i := 1 to 3 do a[i] := i * i; "
     "WriteLn(a[1] + a[2] + a[3], ' ', Low(a), ' ', High(a), ' ', Length(a)) end.",
     "14 1 3 3\n"},
    {"TwoDimensions",
     "var m: array[0..1, 0..2] of Integer; begin m[1, 2] := 5; m[0][1] := 3; WriteLn(m[1][2] + "
     "m[0, 1]) end.",
     "8\n"},
    {"DynamicArray",
     "var a: array of String; begin SetLength(a, 2); a[0] := 'x'; a[1] := 'y'; SetLength(a, 3); "
     "WriteLn(Length(a), a[0], a[1], '[', a[2], ']', High(a)) end.",
     "3xy[]2\n"},
    {"DynamicArraysAreShared",
     "var a, b: array of Integer; begin SetLength(a, 1); b := a; b[0] := 9; WriteLn(a[0]) end.",
     "9\n"},
    {"StaticArraysAreCopied",
     "type T = array[1..2] of Integer; var a, b: T; begin a[1] := 1; b := a; b[1] := 5; "
     "WriteLn(a[1], b[1]) end.",
     "15\n"},
    {"Records",
     "type TP = record Name: String; Age: Integer; end; var p, q: TP; begin p.Name := 'Ann'; "
     "p.Age := 30; q := p; q.Age := 31; WriteLn(p.Name, p.Age, q.Age) end.",
     "Ann3031\n"},
    {"ArrayOfRecords",
     "type TP = record X, Y: Integer end; var a: array of TP; begin SetLength(a, 2); a[1].X := "
     "4; a[1].Y := a[1].X * 2; WriteLn(a[1].Y) end.",
     "8\n"},
    {"StringIndexAndAssign", "var s: String; begin s := 'cat'; s[1] := 'b'; WriteLn(s, s[3]) end.",
     "batt\n"},
    {"RealAndTypes",
     "var d: Double; e: Extended; r: Real; begin d := 1; e := d / 4; r := e; "
     "WriteLn(r) end.",
     "0.25\n"},
    {"Booleans", "var b: Boolean; begin b := not False; WriteLn(b, ' ', Ord(b)) end.", "True 1\n"},
    {"Procedure", "procedure Hi(name: String); begin WriteLn('hi ', name) end; begin Hi('Bo') end.",
     "hi Bo\n"},
    {"FunctionResultAndName",
     "function A: Integer; begin Result := 1 end; function B: Integer; begin B := 2 end; begin "
     "WriteLn(A + B) end.",
     "3\n"},
    {"VarParameters",
     "procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t end; var x, "
     "y: Integer; begin x := 1; y := 2; Swap(x, y); WriteLn(x, y) end.",
     "21\n"},
    {"VarParameterOnElement",
     "procedure Bump(var n: Integer); begin n := n + 10 end; var a: array[1..2] of Integer; "
     "begin Bump(a[2]); WriteLn(a[2]) end.",
     "10\n"},
    {"ConstParameter",
     "function Twice(const s: String): String; begin Result := s + s end; "
     "begin WriteLn(Twice('ab')) end.",
     "abab\n"},
    {"ValueParameterIsACopy",
     "type T = array[1..1] of Integer; procedure P(a: T); begin a[1] := 9 end; var x: T; begin "
     "P(x); WriteLn(x[1]) end.",
     "0\n"},
    {"Recursion",
     "function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * "
     "Fact(n - 1) end; begin WriteLn(Fact(20)) end.",
     "2432902008176640000\n"},
    {"NestedRoutinesSeeOuterLocals",
     "procedure Outer; var count: Integer; procedure Inner; begin Inc(count) end; begin count := "
     "0; Inner; Inner; WriteLn(count) end; begin Outer end.",
     "2\n"},
    {"ForwardAndMutualRecursion",
     "function IsOdd(n: Integer): Boolean; forward; function IsEven(n: Integer): Boolean; begin "
     "if n = 0 then Result := True else Result := IsOdd(n - 1) end; function IsOdd(n: Integer): "
     "Boolean; begin if n = 0 then Result := False else Result := IsEven(n - 1) end; begin "
     "WriteLn(IsEven(10), IsOdd(7)) end.",
     "TrueTrue\n"},
    {"ExitWithValue",
     "function F(n: Integer): String; begin if n > 0 then Exit('pos'); Result := 'other' end; "
     "begin WriteLn(F(1), F(0)) end.",
     "posother\n"},
    {"GlobalsFromRoutines",
     "var total: Integer; procedure Add(n: Integer); begin total := total + n end; begin Add(2); "
     "Add(3); WriteLn(total) end.",
     "5\n"},
    {"IndexCallResizesTheArray",
     "var a: array of Integer; function Grow: Integer; begin SetLength(a, 100); Result := 50 end; "
     "begin SetLength(a, 1); a[Grow] := 7; WriteLn(a[50], Length(a)) end.",
     "7100\n"},
    {"WriteWidths", "WriteLn(5:3, '|', 3.14159:0:2, '|', 'x':2);", "  5|3.14| x\n"},
};
// Recursion: Fact(20) = 2432902008176640000 still fits in a 64-bit Integer.
// IndexCallResizesTheArray: the index Grow resizes a from 1 to 100 elements, and the store must go
// to the resized array, where index 50 is valid. WriteWidths: 5:3 pads to "  5", 3.14159:0:2 keeps
// two decimals with no padding, and 'x':2 gives " x".
INSTANTIATE_TEST_SUITE_P(TypesAndRoutines, ScriptLanguage, ::testing::ValuesIn(kTypesAndRoutines),
                         caseName);

// UncaughtRaiseNamesItsLine shows the raised message after "error 2:", the line of the raise.
// FinallyRunsOnExit: Exit inside try still runs the finally part and then leaves P, so 'no' never
// prints. ReRaise: a bare raise inside except passes the same exception, message 'inner', on to
// the outer handler.
const ScriptCase kExceptions[] = {
    {"TryExceptCatchesRunTimeErrors",
     "var x: Integer; begin try x := 0; WriteLn(1 div x) except WriteLn('caught') end end.",
     "caught\n"},
    {"RaiseWithMessage",
     "try raise Exception.Create('boom') except on E: Exception do WriteLn(E.Message) end;",
     "boom\n"},
    {"FinallyRunsOnError",
     "try try raise Exception.Create('x') finally WriteLn('cleanup') end except WriteLn('after') "
     "end;",
     "cleanup\nafter\n"},
    {"FinallyRunsOnExit",
     "procedure P; begin try Exit finally WriteLn('f') end; WriteLn('no') end; begin P end.",
     "f\n"},
    {"ReRaise",
     "try try raise Exception.Create('inner') except WriteLn('log'); raise end except on E: "
     "Exception do WriteLn('outer ', E.Message) end;",
     "log\nouter inner\n"},
    {"UncaughtRaiseNamesItsLine", "WriteLn('a');\nraise Exception.Create('stop here');",
     "a\nerror 2: stop here"},
    {"ErrorInsideRoutineNamesItsLine",
     "function F(a: Integer): Integer;\nbegin\n  Result := 10 div a;\nend;\nbegin WriteLn(F(0)) "
     "end.",
     "error 3: Division by zero."},
};
INSTANTIATE_TEST_SUITE_P(Exceptions, ScriptLanguage, ::testing::ValuesIn(kExceptions), caseName);

// IntToStrAndBack: StrToInt(' 17 ') accepts the surrounding spaces, so 17 + 1 prints 18 after
// "42!". Format: %.1f of 2.25 rounds the written digits up to 2.3, %5d pads 42 to "   42", and
// %-3s pads 'a' on the right to "a  ". CopyBeyondTheEnd: Copy('abc', 3, 10) stops at the end
// giving 'c', a start past the end gives '', and without a count Copy takes the rest, 'bc'.
const ScriptCase kLibrary[] = {
    {"IntToStrAndBack", "WriteLn(IntToStr(42) + '!', StrToInt(' 17 ') + 1);", "42!18\n"},
    {"StrToIntBad", "WriteLn(StrToInt('12a'));", "error 1: '12a' is not a valid integer value."},
    {"StrToIntDef", "WriteLn(StrToIntDef('x', -1), StrToIntDef('5', -1));", "-15\n"},
    {"FloatConversions", "WriteLn(FloatToStr(2.5), ' ', StrToFloat('1.25') * 2);", "2.5 2.5\n"},
    {"StrToFloatBad", "WriteLn(StrToFloat('abc'));",
     "error 1: 'abc' is not a valid floating point value."},
    {"FormatFloat",
     "WriteLn(FormatFloat('0.00', 3.14159), ' ', FormatFloat('#,##0.0', 1234567.891));",
     "3.14 1,234,567.9\n"},
    {"Format",
     "WriteLn(Format('%d items, %s, %.1f, %f, %5d|%-3s|', [3, 'ok', 2.25, 1.0, 42, 'a']));",
     "3 items, ok, 2.3, 1.00,    42|a  |\n"},
    {"FormatMissingValue", "WriteLn(Format('%d %d', [1]));",
     "error 1: Format has fewer values than the text asks for."},
    {"LengthCopyPos",
     "WriteLn(Length('hello'), Copy('hello', 2, 3), Pos('ll', 'hello'), Pos('z', 'a'));",
     "5ell30\n"},
    {"CopyBeyondTheEnd",
     "WriteLn('[', Copy('abc', 3, 10), Copy('abc', 9, 1), Copy('abc', 2), ']');", "[cbc]\n"},
    {"DeleteInsert",
     "var s: String; begin s := 'abcdef'; Delete(s, 2, 3); WriteLn(s); Insert('XY', s, 2); "
     "WriteLn(s) end.",
     "aef\naXYef\n"},
    {"TrimAndCase", "WriteLn('[', Trim('  a b  '), ']', UpperCase('MiX'), LowerCase('MiX'));",
     "[a b]MIXmix\n"},
    {"StringReplace",
     "WriteLn(StringReplace('a-b-c', '-', '+', []), ' ', StringReplace('a-b-c', '-', '+', "
     "[rfReplaceAll]), ' ', StringReplace('aXbx', 'x', '_', [rfReplaceAll, rfIgnoreCase]));",
     "a+b-c a+b+c a_b_\n"},
    {"ChrOrd", "WriteLn(Chr(65), Ord('a'), Chr(Ord('a') + 1));", "A97b\n"},
    {"IncDec",
     "var i: Integer; c: Char; begin i := 5; Inc(i); Inc(i, 10); Dec(i, 2); c := 'a'; Inc(c); "
     "WriteLn(i, c) end.",
     "14b\n"},
    {"AbsRoundTruncSqrt",
     "WriteLn(Abs(-3), ' ', Abs(-2.5), ' ', Round(2.5), ' ', Round(-1.6), ' ', Trunc(-1.6), ' ', "
     "Sqrt(16));",
     "3 2.5 3 -2 -1 4\n"},
    {"SqrtOfNegative", "WriteLn(Sqrt(-1));", "error 1: Sqrt of a negative number (-1)."},
    {"RandomStaysInRange",
     "var i, n: Integer; ok: Boolean; begin Randomize; ok := True; for i := 1 to 1000 do begin n "
     ":= Random(6); if (n < 0) or (n > 5) then ok := False end; if Random >= 1 then ok := False; "
     "WriteLn(ok) end.",
     "True\n"},
    {"DateParts",
     "WriteLn(FormatDateTime('yyyy-mm-dd hh:nn:ss', 45000.5), ' ', FormatDateTime('d/m/yy', 2));",
     "2023-03-15 12:00:00 1/1/00\n"},
    {"NowDateTime",
     "var n: Double; begin n := Now; WriteLn((n > 45000) and (Date <= n) and (Time < 1) and "
     "(Length(DateToStr(n)) > 5) and (Length(TimeToStr(n)) = 8)) end.",
     "True\n"},
    {"MessageDlgQuestion",
     "if MessageDlg('Go?', mtConfirmation, [mbYes, mbNo], 0) = mrYes then WriteLn('yes');",
     "yes\n"},
    {"InputBoxGivesTheAnswer", "WriteLn(InputBox('T', 'Name?', 'none'));", "none\n"},
    {"ShowMessageAndBeep", "ShowMessage('hello'); Beep; WriteLn('done');", "done\n"},
    {"Sleep", "Sleep(30); WriteLn('awake');", "awake\n"},
    {"HaltEndsWithItsCode", "WriteLn('a'); Halt(3); WriteLn('b');", "a\nhalt 3"},
    {"CloseProgramEnds", "CloseProgram; WriteLn('b');", "halt 0"},
    {"Write", "Write('a', 1, True, 2.5); WriteLn; WriteLn('b');", "a1True2.5\nb\n"},
    {"HighLowOfStringAndDynamic",
     "var a: array of Integer; begin SetLength(a, 4); WriteLn(Low(a), High(a), Low('abc'), "
     "High('abc')) end.",
     "0313\n"},
    {"SetLengthOfString", "var s: String; begin s := 'abcdef'; SetLength(s, 2); WriteLn(s) end.",
     "ab\n"},
    {"StringBuilding",
     "var s: String; i: Integer; begin for i := 1 to 5 do s := s + IntToStr(i) + ','; WriteLn(s) "
     "end.",
     "1,2,3,4,5,\n"},
    {"AppendUsingItself", "var s: String; begin s := 'ab'; s := s + s + 'c'; WriteLn(s) end.",
     "ababc\n"},
};
// Round(2.5) is 3 and Round(-1.6) is -2, while Trunc(-1.6) is -1. DateParts counts days, so
// 45000.5 is noon on 2023-03-15 and 2 is 1 January 1900. The MessageDlg and InputBox rows show
// that runForOutput without a host answers yes and returns the offered default, 'none'. Halt and
// CloseProgram end the output with "halt" and the code, and nothing after them prints.
INSTANTIATE_TEST_SUITE_P(Library, ScriptLanguage, ::testing::ValuesIn(kLibrary), caseName);

// The numeric and character routines, each with a value that tells a wrong formula apart.
const ScriptCase kMathRoutines[] = {
    {"Cos", "var x: Double; begin x := 0; WriteLn(Cos(x), ' ', Cos(Pi)) end.", "1 -1\n"},
    {"Sin", "var x: Double; begin x := Pi / 2; WriteLn(Sin(x), ' ', Sin(0)) end.", "1 0\n"},
    {"Exp", "WriteLn(Exp(0), ' ', Exp(1));", "1 2.71828182845905\n"},
    {"Ln", "WriteLn(Ln(1), ' ', Ln(Exp(2)), ' ', Ln(10));", "0 2 2.30258509299405\n"},
    {"LnOfZero", "var x: Double;\nbegin\n  x := 0;\n  WriteLn(Ln(x));\nend.",
     "error 4: Ln of a number that is not above 0 (0)."},
    {"Odd", "WriteLn(Odd(3), Odd(4), Odd(-5), Odd(0));", "TrueFalseTrueFalse\n"},
    {"Pi", "WriteLn(Pi, ' ', Round(Pi * 1000));", "3.14159265358979 3142\n"},
    {"Power", "WriteLn(Power(2, 10), ' ', Power(9, 0.5), ' ', Power(2, -1), ' ', Power(5, 0));",
     "1024 3 0.5 1\n"},
    {"SqrKeepsTheType", "WriteLn(Sqr(-3), ' ', Sqr(1.5), ' ', Sqr(3) div 2);", "9 2.25 4\n"},
    {"UpCase", "WriteLn(UpCase('a'), UpCase('Z'), UpCase('1'), UpCase('e'));", "AZ1E\n"},
    {"IntToHex",
     "WriteLn(IntToHex(255, 4), ' ', IntToHex(255), ' ', IntToHex(0, 2), ' ', IntToHex(-1, 1));",
     "00FF FF 00 FFFFFFFFFFFFFFFF\n"},
};
INSTANTIATE_TEST_SUITE_P(MathRoutines, ScriptLanguage, ::testing::ValuesIn(kMathRoutines),
                         caseName);

// Numbers shown as Free Pascal shows them: format patterns with literal text, rounding on the
// digits as written (1.005 is 1.01 with two decimals), exponents without leading zeros.
const ScriptCase kNumberText[] = {
    {"FormatFloatLiteralText", "WriteLn(FormatFloat('0.00 EUR', 3.5));", "3.50 EUR\n"},
    {"FormatFloatQuotedText", "WriteLn(FormatFloat('\"Total: \"0.0', 42));", "Total: 42.0\n"},
    {"FormatFloatLeadingZeros",
     "WriteLn(FormatFloat('000.0', 3.14159), ' ', FormatFloat('00', 7));", "003.1 07\n"},
    {"FormatFloatOptionalDigits",
     "WriteLn(FormatFloat('#.##', 0.5), '|', FormatFloat('0.##', 3), '|', FormatFloat('0.0#', "
     "2.25), '|');",
     ".5|3|2.25|\n"},
    {"FormatFloatThousands",
     "WriteLn(FormatFloat('#,##0.00', -1234.5), ' ', FormatFloat('#,##0.0', 1234567.891));",
     "-1,234.50 1,234,567.9\n"},
    {"FormatFloatSections",
     "WriteLn(FormatFloat('0.00;(0.00);nothing', -2.5), ' ', FormatFloat('0.00;(0.00);nothing', "
     "0), ' ', FormatFloat('0.00;(0.00)', 2.5));",
     "(2.50) nothing 2.50\n"},
    {"FormatFloatExponent",
     "WriteLn(FormatFloat('0.00E+00', 12345), ' ', FormatFloat('0.0E-0', 0.00025));",
     "1.23E+04 2.5E-4\n"},
    {"FormatFloatPlacesFilledFromTheRight", "WriteLn(FormatFloat('000-0000', 5551234));",
     "555-1234\n"},
    {"FormatFloatRoundsWrittenDigits",
     "WriteLn(FormatFloat('0.00', 1.005), ' ', FormatFloat('0.00', 2.675), ' ', FormatFloat('0', "
     "0.5), ' ', FormatFloat('0.00', -1.005));",
     "1.01 2.68 1 -1.01\n"},
    {"FormatFloatNoMinusForZero", "WriteLn(FormatFloat('0.00', -0.001));", "0.00\n"},
    {"WidthRoundsWrittenDigits",
     "var x: Double; begin x := 1.005; WriteLn(x:8:2, '|', 2.675:0:2, '|', 0.125:0:2, '|', "
     "-1.005:0:2, '|', 99.995:0:2) end.",
     "    1.01|2.68|0.13|-1.01|100.00\n"},
    {"FormatRoundsWrittenDigits",
     "WriteLn(Format('%.2f %f %.0f %n %.3f', [1.005, 2.675, 2.5, 1234.565, 1.0005]));",
     "1.01 2.68 3 1,234.57 1.001\n"},
    {"FloatToStrExponents",
     "WriteLn(FloatToStr(1e-7), ' ', FloatToStr(1.5e20), ' ', FloatToStr(-2.5e-10), ' ', "
     "FloatToStr(0.001));",
     "1E-7 1.5E20 -2.5E-10 0.001\n"},
    {"WriteRealsWithExponents", "WriteLn(1e-7, ' ', 1e100);", "1E-7 1E100\n"},
    // Texts count UTF-16 units, as other Pascals' UnicodeString does: a character outside the
    // basic plane (an emoji) counts as two, and Copy keeps a pair whole when asked for both.
    {"CharactersOutsideTheBasicPlane",
     "var s: String; begin s := 'a😀b'; WriteLn(Length(s), ' ', Copy(s, 2, 2), ' ', Pos('b', "
     "s), ' ', Ord(s[2]) = $D83D, ' ', UpperCase(s)) end.",
     "4 😀 4 True A😀B\n"},
};
// FormatFloatSections: with three sections -2.5 takes the second, "(2.50)", and 0 the third,
// "nothing"; with two, 2.5 takes the first. '000-0000' fills its seven digit places from the right
// with 5551234, giving 555-1234. 99.995:0:2 carries into a new digit, 100.00. 'a😀b' is 4 units
// long, so Pos finds b at 4, and s[2] is the first unit of the pair, $D83D.
INSTANTIATE_TEST_SUITE_P(NumberText, ScriptLanguage, ::testing::ValuesIn(kNumberText), caseName);

// The paths that read plain variables inline, divide small numbers in 32 bits and call routines
// of numbers, characters and booleans with a ready-made frame must answer as the general ones.
const ScriptCase kFastPaths[] = {
    {"DivAndModAroundThe32BitEdge",
     "var a, b: Integer;\nbegin\n"
     "  a := 4294967295; b := 2; WriteLn(a div b, ' ', a mod b);\n"
     "  a := 4294967296; b := 7; WriteLn(a div b, ' ', a mod b);\n"
     "  a := 4294967294; b := 4294967295; WriteLn(a div b, ' ', a mod b);\n"
     "  a := 4294967295; b := 4294967296; WriteLn(a div b, ' ', a mod b);\n"
     "  a := 9000000000; WriteLn(a div 3, ' ', a mod 1000003);\n"
     "  a := MaxInt; WriteLn(a div 4294967295, ' ', a mod 65536);\n"
     "end.",
     "2147483647 1\n613566756 4\n0 4294967294\n0 4294967295\n3000000000 973003\n"
     "2147483648 65535\n"},
    {"DivAndModOfNegativeNumbers",
     "var a, b: Integer;\nbegin\n"
     "  a := -7; b := 2; WriteLn(a div b, ' ', a mod b, ' ', a div 2, ' ', a mod 2);\n"
     "  a := 7; b := -2; WriteLn(a div b, ' ', a mod b, ' ', a div -2, ' ', a mod -2);\n"
     "  a := -4294967296; b := -1; WriteLn(a div b, ' ', a mod b);\n"
     "  a := -9223372036854775807 - 1; WriteLn(a div b, ' ', a mod b, ' ', a div 4294967296);\n"
     "end.",
     "-3 -1 -3 -1\n-3 1 -3 1\n4294967296 0\n-9223372036854775808 0 -2147483648\n"},
    {"DivisionByZeroInAVariable",
     "var a, b: Integer;\nbegin\n  a := 5; b := 0;\n  "
     "WriteLn(a mod b)\nend.",
     "error 4: Division by zero."},
    {"OverflowWrapsInVariables",
     "var a: Integer; begin a := MaxInt; a := a + 1; WriteLn(a); a := a - 1; WriteLn(a); "
     "WriteLn(a * 2) end.",
     "-9223372036854775808\n9223372036854775807\n-2\n"},
    {"AddingToAVariableInPlace",
     "var g, d: Integer;\n"
     "procedure P;\nvar x, y: Integer;\n"
     "begin x := 5; y := 7; x := x + 3; x := x - 10; x := x + y; x := x - y; x := x - x; y := y "
     "- -2; WriteLn(x, ' ', y) end;\n"
     "begin g := MaxInt; g := g + 1; WriteLn(g); g := g - 1; WriteLn(g); d := 2; g := g + d; "
     "WriteLn(g); g := g - d; WriteLn(g); d := d + g; WriteLn(d); P; g := 1; g := d - g; "
     "WriteLn(g) end.",
     "-9223372036854775808\n9223372036854775807\n-9223372036854775807\n9223372036854775807\n"
     "-9223372036854775807\n0 9\n-9223372036854775808\n"},
    {"ArgumentsOfEveryPlainKind",
     "function Show(n: Integer; r: Double; c: Char; b: Boolean): String;\n"
     "begin Result := IntToStr(n) + ' ' + FloatToStr(r) + ' ' + c + ' ' + BoolToStr(b) "
     "end;\n"
     "var i: Integer;\nbegin i := 3; WriteLn(Show(i * 2, i, 'x', i > 2)); WriteLn(Show(-1, 0.5, "
     "#65, False)) end.",
     "6 3 x True\n-1 0.5 A False\n"},
    {"ResultsOfEveryPlainKind",
     "function Half(n: Integer): Double; begin Result := n / 2 end;\n"
     "function Up(c: Char): Char; begin Result := Chr(Ord(c) - 32) end;\n"
     "function Even(n: Integer): Boolean; begin Result := n mod 2 = 0 end;\n"
     "function Unset: Double; begin end;\n"
     "function Twice(r: Double): Double; begin Result := r * 2 end;\n"
     "begin WriteLn(Half(5), ' ', Up('q'), ' ', Even(4), ' ', Even(3), ' ', Unset, ' ', "
     "Twice(1.25) + Half(1)); if Even(10) then WriteLn('even') end.",
     "2.5 Q True False 0 3\neven\n"},
    {"LocalsStartFreshOnEveryCall",
     "function Count(n: Integer): Integer;\nvar k: Integer; seen: Boolean; c: Char;\n"
     "begin k := k + n; if not seen then k := k + 100; seen := True; c := Chr(Ord(c) + 1); Result "
     ":= k "
     "* 1000 + Ord(c) end;\n"
     "begin WriteLn(Count(1), ' ', Count(2), ' ', Count(Count(0) div 1000)) end.",
     "101001 102001 200001\n"},
    {"RecursionKeepsEachCallsOwnCells",
     "function Sum(n: Integer): Integer;\nvar here: Integer;\n"
     "begin here := n * 10; if n = 0 then Result := 0 else Result := Sum(n - 1) + here + n end;\n"
     "begin WriteLn(Sum(4)) end.",
     "110\n"},
    {"NestedRoutineReadsAndWritesItsCallersCells",
     "function Outer(n: Integer): Integer;\nvar total: Integer;\n"
     "  procedure Add(k: Integer); begin total := total + k * n end;\n"
     "begin Add(1); Add(2); Result := total end;\n"
     "begin WriteLn(Outer(5)) end.",
     "15\n"},
    {"CallerCellsAfterAnErrorInACall",
     "function Fail(n: Integer): Integer; begin if n > 0 then Result := n div (n - n) else "
     "Result := 0 end;\n"
     "function Guard(n: Integer): Integer;\nvar kept: Integer;\n"
     "begin kept := n * 3; try Result := Fail(n) except Result := kept end end;\n"
     "begin WriteLn(Guard(7), ' ', Guard(0)) end.",
     "21 0\n"},
    {"IndexedLocalAndGlobalArrays",
     "var g: array[5..7] of Integer;\n"
     "function Total: Integer;\nvar a: array of Integer; i: Integer;\n"
     "begin SetLength(a, 3); for i := 0 to 2 do a[i] := g[i + 5] * 2; Result := a[0] + a[1] + "
     "a[2] end;\n"
     "begin g[5] := 1; g[6] := 2; g[7] := 3; WriteLn(Total, ' ', g[5] + g[7]) end.",
     "12 4\n"},
    {"ComparingArrayElements",
     "var g: array of Integer; gi, v: Integer;\n"
     "procedure P;\nvar a: array[1..2] of Integer; i: Integer;\n"
     "begin a[1] := 3; a[2] := 5; i := 2; gi := 1; v := 5;\n"
     "  WriteLn(a[i] = v, a[i] <> v, a[i] < v, a[i] <= v, a[i] > v, a[i] >= v);\n"
     "  WriteLn(a[gi] = v, a[gi] <> v, a[gi] < v, a[gi] <= v, a[gi] > v, a[gi] >= v);\n"
     "  WriteLn(g[i] < a[gi], g[gi] > g[i], g[i] = a[i] + a[gi])\nend;\n"
     "begin SetLength(g, 3); g[1] := 9; g[2] := 8; P end.",
     "TrueFalseFalseTrueFalseTrue\nFalseTrueTrueTrueFalseFalse\nFalseTrueTrue\n"},
    {"ComparingAnElementPastTheEnd",
     "var a: array of Integer; i: Integer;\nbegin\n  SetLength(a, 2); i := 2;\n"
     "  if a[i] < 1 then WriteLn('no')\nend.",
     "error 4: Index 2 is out of range (0..1)."},
    {"LocalArrayIndexBelowItsFirst",
     "procedure P;\nvar a: array[5..7] of Integer; i: Integer;\nbegin\n  i := 4;\n  a[i] := 1\n"
     "end;\nbegin P end.",
     "error 5: Index 4 is out of range (5..7)."},
    {"GlobalArrayReadPastItsEnd",
     "var a: array of Integer; i: Integer;\nbegin\n  SetLength(a, 2); i := 2;\n  WriteLn(a[i])\n"
     "end.",
     "error 4: Index 2 is out of range (0..1)."},
};
// 4294967296 div 7 is 613566756 remainder 4, since 7 * 613566756 = 4294967292; MaxInt div
// 4294967295 is 2147483648. The lowest Integer div -1 wraps back to itself with remainder 0.
// LocalsStartFreshOnEveryCall: Count(1) starts from k = 0 and c = #0 and gives 101 * 1000 + 1 =
// 101001; Count(0) gives 100001, div 1000 is 100, so the last call gives 200001. Sum(n) adds 11n
// to Sum(n - 1), so Sum(4) is 11 * 10 = 110.
INSTANTIATE_TEST_SUITE_P(FastPaths, ScriptLanguage, ::testing::ValuesIn(kFastPaths), caseName);

const ScriptCase kErrors[] = {
    {"UnknownName", "var x: Integer;\nbegin\n  x := y + 1;\nend.", "error 3: Unknown name \"y\"."},
    {"MissingSemicolon", "WriteLn('a')\nWriteLn('b');",
     "error 2: \";\" expected but \"WriteLn\" found."},
    {"UnclosedString", "WriteLn('abc);", "error 1: The text is not closed: a ' is missing."},
    {"UnclosedComment", "WriteLn(1);\n{ never closed\n", "error 2: The comment is not closed."},
    {"TypeMismatch", "var i: Integer;\nbegin i := 'text' end.",
     "error 2: The value must be Integer, not String."},
    {"RealToInteger", "var i: Integer; begin i := 2.5 end.",
     "error 1: The value must be Integer, not Double."},
    {"ConditionNotBoolean", "if 1 then WriteLn('x');",
     "error 1: The condition after \"if\" must be a Boolean, not Integer."},
    {"WrongArgumentCount", "procedure P(a: Integer); begin end;\nbegin P(1, 2) end.",
     "error 2: P takes 1 argument(s), not 2."},
    {"LibraryArgumentCount", "WriteLn(Copy('a'));", "error 1: Copy takes 2 to 3 arguments, not 1."},
    {"VarParameterNeedsVariable", "procedure P(var a: Integer); begin end;\nbegin P(1 + 2) end.",
     "error 2: Argument 1 of P must be a variable (it is a var parameter)."},
    {"DivisionByZero", "var a, b: Integer;\nbegin\n  a := 1;\n  b := a div (a - 1);\nend.",
     "error 4: Division by zero."},
    {"RealDivisionByZero", "var z: Double; begin z := 0; WriteLn(1 / z) end.",
     "error 1: Division by zero."},
    {"IndexOutOfRange", "var a: array[1..3] of Integer;\nbegin\n  a[4] := 1\nend.",
     "error 3: Index 4 is out of range (1..3)."},
    {"EmptyDynamicArray", "var a: array of Integer; begin WriteLn(a[0]) end.",
     "error 1: Index 0 is out of range: the array or text is empty."},
    {"StringIndexOutOfRange", "var s: String; begin s := 'ab'; WriteLn(s[3]) end.",
     "error 1: Index 3 is out of range (1..2)."},
    {"DeclaredTwice", "var a: Integer;\n  a: String;\nbegin end.",
     "error 2: \"a\" is declared twice."},
    {"BreakOutsideLoop", "Break;", "error 1: Break is only allowed inside a loop."},
    {"AssignmentWithEquals", "var a: Integer; begin a = 1 end.",
     "error 1: \":=\" expected but \"=\" found (= compares, := assigns)."},
    {"ConstantCannotChange", "const N = 1; begin N := 2 end.",
     "error 1: This cannot be assigned to."},
    {"ProcedureGivesNoValue", "procedure P; begin end; var x: Integer; begin x := P end.",
     "error 1: This routine gives no value."},
    {"EndlessRecursion", "procedure P; begin P end;\nbegin P end.",
     "error 1: Too many calls inside calls (endless recursion?) in P."},
    {"UnknownType", "var x: TWhatever; begin end.", "error 1: Unknown type \"TWhatever\"."},
    {"DeclarationsAfterStatements", "WriteLn(1);\nvar x: Integer;",
     "error 2: Declarations must come before the statements."},
    {"BadCharacter", "WriteLn(1) ?", "error 1: Unexpected character \"?\"."},
    {"ArrayBoundsWhoseSpanOverflows",
     "var n: Integer;\n  a: array[-5000000000000000000..5000000000000000000] of Integer;\nbegin "
     "end.",
     "error 2: The array bounds -5000000000000000000..5000000000000000000 are not usable."},
    {"ArrayBoundsFromLowestToHighest",
     "var a: array[-9223372036854775807 - 1..9223372036854775807] of Integer; begin end.",
     "error 1: The array bounds -9223372036854775808..9223372036854775807 are not usable."},
    {"NestedArraysBeyondTheMemoryBudget",
     "var n: Integer;\n  grid: array[1..10000] of array[1..10000] of Integer;\nbegin end.",
     "error 2: the script needs more than 1024 MB of memory."},
    {"LocalRecordBeyondTheMemoryBudget",
     "type TRow = record cells: array[1..10000] of Integer; end;\nprocedure P;\nvar rows: "
     "array[1..10000] of TRow;\nbegin end;\nbegin P end.",
     "error 3: the script needs more than 1024 MB of memory."},
};
// AssignmentWithEquals adds a hint to the usual message when = stands where := belongs, and
// DeclaredTwice reports the line of the second declaration, 2.
INSTANTIATE_TEST_SUITE_P(Errors, ScriptLanguage, ::testing::ValuesIn(kErrors), caseName);

} // namespace
} // namespace kivo

// Runs four programs in the script interpreter and the same four in python3 and lua5.4 (when
// installed), each timing its own work, and prints the times and the ratios.
//   fib        recursive Fib(27)
//   loop       10,000,000 iterations of integer arithmetic
//   string     a text built from 100,000 pieces
//   quicksort  a hand-written quicksort of 100,000 integers
//   replace16M, replace32M  StringReplace over 16 Mi and 32 Mi characters (ours only)

#include "script/ScriptConsoleHost.h"
#include "script/ScriptProgram.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <map>

namespace {

struct Task
{
    const char* name;
    const char* pascal;
};

const Task kTasks[] = {
    {"fib", "function Fib(n: Integer): Integer;\n"
            "begin\n  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\nend;\n"
            "begin\n  WriteLn(Fib(27));\nend."},
    {"loop", "var i, s: Integer;\n"
             "begin\n  s := 0;\n  for i := 1 to 10000000 do s := (s + i * 3) mod 1000003;\n"
             "  WriteLn(s);\nend."},
    {"string", "var s: String; i: Integer;\n"
               "begin\n  s := '';\n  for i := 1 to 100000 do s := s + IntToStr(i mod 10);\n"
               "  WriteLn(Length(s));\nend."},
    {"quicksort",
     "var a: array of Integer; i, seed: Integer;\n"
     "procedure Sort(lo, hi: Integer);\n"
     "var i, j, p, t: Integer;\n"
     "begin\n"
     "  i := lo; j := hi; p := a[(lo + hi) div 2];\n"
     "  while i <= j do begin\n"
     "    while a[i] < p do i := i + 1;\n"
     "    while a[j] > p do j := j - 1;\n"
     "    if i <= j then begin t := a[i]; a[i] := a[j]; a[j] := t; i := i + 1; j := j - 1; end;\n"
     "  end;\n"
     "  if lo < j then Sort(lo, j);\n"
     "  if i < hi then Sort(i, hi);\n"
     "end;\n"
     "begin\n"
     "  SetLength(a, 100000); seed := 42;\n"
     "  for i := 0 to 99999 do begin seed := (seed * 1103515245 + 12345) mod 2147483648; a[i] := "
     "seed mod 1000000; end;\n"
     "  Sort(0, 99999);\n"
     "  WriteLn(a[0], ' ', a[99999]);\n"
     "end."},
    // StringReplace on 16 Mi and 32 Mi characters: twice the text must take twice the time.
    {"replace16M", "var s: String; i: Integer;\n"
                   "begin\n  s := 'ab';\n  for i := 1 to 23 do s := s + s;\n"
                   "  WriteLn(Length(StringReplace(s, 'a', 'xy', [rfReplaceAll])));\nend."},
    {"replace32M", "var s: String; i: Integer;\n"
                   "begin\n  s := 'ab';\n  for i := 1 to 24 do s := s + s;\n"
                   "  WriteLn(Length(StringReplace(s, 'a', 'xy', [rfReplaceAll])));\nend."},
};

const char* const kPython = R"(import sys, time
sys.setrecursionlimit(10000)
def fib(n):
    return n if n < 2 else fib(n - 1) + fib(n - 2)
def loop():
    s = 0
    for i in range(1, 10000001):
        s = (s + i * 3) % 1000003
    return s
def build():
    s = ''
    for i in range(1, 100001):
        s += str(i % 10)
    return len(s)
def quicksort():
    a = [0] * 100000
    seed = 42
    for i in range(100000):
        seed = (seed * 1103515245 + 12345) % 2147483648
        a[i] = seed % 1000000
    def sort(lo, hi):
        i, j, p = lo, hi, a[(lo + hi) // 2]
        while i <= j:
            while a[i] < p: i += 1
            while a[j] > p: j -= 1
            if i <= j:
                a[i], a[j] = a[j], a[i]
                i += 1
                j -= 1
        if lo < j: sort(lo, j)
        if i < hi: sort(i, hi)
    sort(0, 99999)
    return a[0], a[99999]
for name, f in (('fib', lambda: fib(27)), ('loop', loop), ('string', build), ('quicksort', quicksort)):
    t = time.perf_counter()
    f()
    print(name, (time.perf_counter() - t) * 1000)
)";

const char* const kLua =
    R"(local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local function loop() local s = 0 for i = 1, 10000000 do s = (s + i * 3) % 1000003 end return s end
local function build()
  local parts = {}
  for i = 1, 100000 do parts[#parts + 1] = tostring(i % 10) end
  return #table.concat(parts)
end
local function quicksort()
  local a = {}
  local seed = 42
  for i = 0, 99999 do seed = (seed * 1103515245 + 12345) % 2147483648; a[i] = seed % 1000000 end
  local function sort(lo, hi)
    local i, j, p = lo, hi, a[(lo + hi) // 2]
    while i <= j do
      while a[i] < p do i = i + 1 end
      while a[j] > p do j = j - 1 end
      if i <= j then a[i], a[j] = a[j], a[i]; i = i + 1; j = j - 1 end
    end
    if lo < j then sort(lo, j) end
    if i < hi then sort(i, hi) end
  end
  sort(0, 99999)
  return a[0]
end
for _, t in ipairs({{'fib', function() return fib(27) end}, {'loop', loop}, {'string', build}, {'quicksort', quicksort}}) do
  local start = os.clock()
  t[2]()
  print(t[1], (os.clock() - start) * 1000)
end
)";

// The milliseconds each task took in another interpreter, as it printed them.
std::map<QString, double> runOther(const QString& program, const char* source)
{
    std::map<QString, double> times;
    if (QStandardPaths::findExecutable(program).isEmpty())
        return times;
    QProcess process;
    process.start(program, {QStringLiteral("-")});
    if (!process.waitForStarted())
        return times;
    process.write(source);
    process.closeWriteChannel();
    process.waitForFinished(600000);
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2)
            times[QString::fromLatin1(fields[0])] = fields[1].toDouble();
    }
    return times;
}

} // namespace

int main()
{
    FILE* sink = std::fopen("/dev/null", "w");
    std::map<QString, double> ours;
    for (const Task& task : kTasks) {
        kivo::ScriptConsoleHost host(sink ? sink : stdout);
        kivo::ScriptProblem problem;
        QElapsedTimer timer;
        timer.start();
        const auto program =
            kivo::ScriptProgram::compile(QString::fromLatin1(task.pascal), &host, problem);
        if (!program) {
            std::printf("%s: %s\n", task.name, qPrintable(problem.message));
            return 1;
        }
        const kivo::ScriptOutcome outcome = program->run(host);
        ours[QString::fromLatin1(task.name)] = double(timer.nsecsElapsed()) / 1e6;
        if (outcome.kind != kivo::ScriptOutcome::Finished) {
            std::printf("%s failed: %s\n", task.name, qPrintable(outcome.message));
            return 1;
        }
    }
    const auto python = runOther(QStringLiteral("python3"), kPython);
    const auto lua = runOther(QStringLiteral("lua5.4"), kLua);
    std::printf("%-10s %10s %10s %10s %14s %14s\n", "task", "kivo ms", "python3 ms", "lua5.4 ms",
                "python3/kivo", "lua5.4/kivo");
    for (const Task& task : kTasks) {
        const QString name = QString::fromLatin1(task.name);
        const double k = ours[name];
        const auto p = python.find(name);
        const auto l = lua.find(name);
        std::printf("%-10s %10.1f", task.name, k);
        if (p != python.end())
            std::printf(" %10.1f", p->second);
        else
            std::printf(" %10s", "-");
        if (l != lua.end())
            std::printf(" %10.1f", l->second);
        else
            std::printf(" %10s", "-");
        if (p != python.end())
            std::printf(" %13.2fx", p->second / k);
        else
            std::printf(" %14s", "-");
        if (l != lua.end())
            std::printf(" %13.2fx", l->second / k);
        else
            std::printf(" %14s", "-");
        std::printf("\n");
    }
    std::printf("(a ratio above 1 means the script interpreter is faster)\n");
    if (sink)
        std::fclose(sink);
    return 0;
}

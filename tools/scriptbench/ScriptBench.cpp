// Runs four programs in the script interpreter and the same four in python3 and lua5.4 (when
// installed), each timing its own work, and prints the times and the ratios.
//   fib        recursive Fib(30)
//   loop       10,000,000 iterations of integer arithmetic
//   quicksort  a hand-written quicksort of 200,000 integers
//   sieve      the primes below 2,000,000 by Eratosthenes' sieve
//   string     a text built from 100,000 pieces
//   replace16M, replace32M  StringReplace over 16 Mi and 32 Mi characters (ours only)
// Each figure is processor time, not wall time.
// Each program runs several times (the first argument, 3 unless given) and its median counts.
// A task's name as second argument runs only that task, and only here (for a profiler).

#include "script/ScriptConsoleHost.h"
#include "script/ScriptProgram.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

namespace {

struct Task
{
    const char* name;
    const char* pascal;
};

const Task kTasks[] = {
    {"fib", "function Fib(n: Integer): Integer;\n"
            "begin\n  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\nend;\n"
            "begin\n  WriteLn(Fib(30));\nend."},
    {"loop", "var i, s: Integer;\n"
             "begin\n  s := 0;\n  for i := 1 to 10000000 do s := (s + i * 3) mod 1000003;\n"
             "  WriteLn(s);\nend."},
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
     "  SetLength(a, 200000); seed := 42;\n"
     "  for i := 0 to 199999 do begin seed := (seed * 1103515245 + 12345) mod 2147483648; a[i] := "
     "seed mod 1000000; end;\n"
     "  Sort(0, 199999);\n"
     "  WriteLn(a[0], ' ', a[199999]);\n"
     "end."},
    {"sieve", "var composite: array of Boolean; i, j, count: Integer;\n"
              "begin\n"
              "  SetLength(composite, 2000001); count := 0;\n"
              "  for i := 2 to 2000000 do\n"
              "    if not composite[i] then begin\n"
              "      count := count + 1; j := i * i;\n"
              "      while j <= 2000000 do begin composite[j] := True; j := j + i; end;\n"
              "    end;\n"
              "  WriteLn(count);\n"
              "end."},
    {"string", "var s: String; i: Integer;\n"
               "begin\n  s := '';\n  for i := 1 to 100000 do s := s + IntToStr(i mod 10);\n"
               "  WriteLn(Length(s));\nend."},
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
    a = [0] * 200000
    seed = 42
    for i in range(200000):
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
    sort(0, 199999)
    return a[0], a[199999]
def sieve():
    composite = [False] * 2000001
    count = 0
    for i in range(2, 2000001):
        if not composite[i]:
            count += 1
            j = i * i
            while j <= 2000000:
                composite[j] = True
                j += i
    return count
for name, f in (('fib', lambda: fib(30)), ('loop', loop), ('quicksort', quicksort), ('sieve', sieve), ('string', build)):
    t = time.process_time()
    f()
    print(name, (time.process_time() - t) * 1000)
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
  for i = 0, 199999 do seed = (seed * 1103515245 + 12345) % 2147483648; a[i] = seed % 1000000 end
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
  sort(0, 199999)
  return a[0]
end
local function sieve()
  local composite = {}
  for i = 0, 2000000 do composite[i] = false end
  local count = 0
  for i = 2, 2000000 do
    if not composite[i] then
      count = count + 1
      local j = i * i
      while j <= 2000000 do composite[j] = true; j = j + i end
    end
  end
  return count
end
for _, t in ipairs({{'fib', function() return fib(30) end}, {'loop', loop}, {'quicksort', quicksort}, {'sieve', sieve}, {'string', build}}) do
  local start = os.clock()
  t[2]()
  print(t[1], (os.clock() - start) * 1000)
end
)";

// The processor time this process has used: what lua5.4's os.clock and python3's
// time.process_time give too, so that other work on a shared machine counts for none of them.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The milliseconds each task took in another interpreter, as it printed them, once per run.
std::map<QString, std::vector<double>> runOther(const QString& program, const char* source,
                                                int runs)
{
    std::map<QString, std::vector<double>> times;
    if (QStandardPaths::findExecutable(program).isEmpty())
        return times;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.start(program, {QStringLiteral("-")});
        process.write(source);
        process.closeWriteChannel();
        process.waitForFinished(600000);
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() == 2)
                times[QString::fromLatin1(fields[0])].push_back(fields[1].toDouble());
        }
    }
    return times;
}

// The milliseconds one task took in the script interpreter, compiling included; a negative
// figure when it did not run to its end.
double runOurs(const Task& task, FILE* sink)
{
    kivo::ScriptConsoleHost host(sink ? sink : stdout);
    kivo::ScriptProblem problem;
    const double start = processSeconds();
    const auto program =
        kivo::ScriptProgram::compile(QString::fromLatin1(task.pascal), &host, problem);
    if (!program) {
        std::printf("%s: %s\n", task.name, qPrintable(problem.message));
        return -1;
    }
    const kivo::ScriptOutcome outcome = program->run(host);
    const double ms = (processSeconds() - start) * 1000;
    if (outcome.kind != kivo::ScriptOutcome::Finished) {
        std::printf("%s failed: %s\n", task.name, qPrintable(outcome.message));
        return -1;
    }
    return ms;
}

void printFigure(const std::map<QString, std::vector<double>>& times, const QString& name)
{
    const auto found = times.find(name);
    if (found != times.end())
        std::printf(" %10.1f", median(found->second));
    else
        std::printf(" %10s", "-");
}

void printRatio(const std::map<QString, std::vector<double>>& times, const QString& name,
                double ours)
{
    const auto found = times.find(name);
    if (found != times.end())
        std::printf(" %13.2fx", median(found->second) / ours);
    else
        std::printf(" %14s", "-");
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // A task named second runs alone, in the script interpreter only (for a profiler).
    if (argc > 2) {
        FILE* sink = std::fopen("/dev/null", "w");
        for (const Task& task : kTasks) {
            if (std::strcmp(task.name, argv[2]) != 0)
                continue;
            for (int run = 0; run < runs; ++run)
                std::printf("%s %.1f\n", task.name, runOurs(task, sink));
        }
        return 0;
    }
    FILE* sink = std::fopen("/dev/null", "w");
    std::map<QString, std::vector<double>> ours;
    for (int run = 0; run < runs; ++run) {
        for (const Task& task : kTasks) {
            const double ms = runOurs(task, sink);
            if (ms < 0)
                return 1;
            ours[QString::fromLatin1(task.name)].push_back(ms);
        }
    }
    const auto python = runOther(QStringLiteral("python3"), kPython, runs);
    const auto lua = runOther(QStringLiteral("lua5.4"), kLua, runs);
    std::printf("median of %d runs\n", runs);
    std::printf("%-10s %10s %10s %10s %14s %14s\n", "task", "kivo ms", "python3 ms", "lua5.4 ms",
                "python3/kivo", "lua5.4/kivo");
    for (const Task& task : kTasks) {
        const QString name = QString::fromLatin1(task.name);
        const double k = median(ours[name]);
        std::printf("%-10s %10.1f", task.name, k);
        printFigure(python, name);
        printFigure(lua, name);
        printRatio(python, name, k);
        printRatio(lua, name, k);
        std::printf("\n");
    }
    std::printf("(a ratio above 1 means the script interpreter is faster)\n");
    if (sink)
        std::fclose(sink);
    return 0;
}

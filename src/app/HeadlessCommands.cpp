/*
 * Runs the sub-commands that need no window: isCommandLineForHeadless decides from the raw
 * arguments whether to take this path, and runHeadlessCommand dispatches on the second argument to
 * version, help, resave, build or script. Both resave and build first strip --accept-damaged with
 * operands and then go through loadProjectForCommand, which reads the document, takes over an
 * extracted icon and turns a damaged read into an error or a warning. Messages go to stderr with a
 * "kivo: " prefix. Exit code 0 is success, 1 a failure and 2 a usage error that also prints the
 * usage text, while nullopt hands control back to the window start-up.
 */
#include "app/HeadlessCommands.h"

#include "builder/Deploy.h"
#include "builder/ProgramImage.h"
#include "bundle/TravellingFiles.h"
#include "model/KivoProjectU.h"
#include "script/ScriptConsoleHost.h"
#include "script/ScriptProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace kivo {

namespace {

// Converts to the local 8-bit encoding that the C stream expects and always appends a newline;
// nothing is flushed here.
void printLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

// Yields exit code 1 so that callers can write return fail(...) in one step.
int fail(const QString& message)
{
    printLine(stderr, QStringLiteral("kivo: ") + message);
    return 1;
}

// Printed to stdout for --help and to stderr after each usage error.
const char* const kUsage =
    "Usage: kivo [PROJECT.kivo]\n"
    "       kivo build PROJECT.kivo -o PROGRAM [--small] [--accept-damaged]\n"
    "       kivo resave IN.kivo OUT.kivo [--accept-damaged]\n"
    "       kivo script FILE\n"
    "       kivo --version | --help\n"
    "\n"
    "Without a sub-command the builder opens its window, with the project if one is named.\n"
    "  build    writes the finished program for a project, as \"Save Program\" does\n"
    "  resave   reads a project and writes it again in the current format\n"
    "  script   runs a Pascal script file without a window (exit code 1 on an error, n after "
    "Halt(n))\n"
    "  --small  build the small form of a program (the runtime and the project alone), which\n"
    "           needs Qt 6.4 or newer installed; without it the program is portable and runs\n"
    "           on any Linux desktop\n"
    "  --accept-damaged  go on with what could be read from a damaged project\n";

// Usage mistakes end with 2, apart from the 1 of a command that failed.
constexpr int kUsageExit = 2;
const QLatin1StringView kAcceptDamaged("--accept-damaged");

// Unlike fail, follows the message with the whole usage text.
int usageError(const QString& message)
{
    printLine(stderr, QStringLiteral("kivo: ") + message);
    std::fputs(kUsage, stderr);
    return kUsageExit;
}

// The arguments after the sub-command, with --accept-damaged taken out.
QStringList operands(const QStringList& arguments, bool& acceptDamaged)
{
    // arguments[0] is the program and arguments[1] the sub-command, so operands start at index 2;
    // removeAll drops every copy of the flag, and any count above zero sets it.
    QStringList rest = arguments.mid(2);
    acceptDamaged = rest.removeAll(kAcceptDamaged) > 0;
    return rest;
}

int resave(const QStringList& arguments)
{
    bool acceptDamaged = false;
    const QStringList files = operands(arguments, acceptDamaged);
    // A leftover dash argument is rejected before the count check, so "resave a b --x" reports the
    // option, not the count.
    for (const QString& file : files) {
        if (file.startsWith(QLatin1Char('-')))
            return usageError(QStringLiteral("unknown option %1").arg(file));
    }
    // files[0] is read and files[1] written.
    if (files.size() != 2)
        return fail(QStringLiteral("resave needs an input and an output file (see kivo --help)"));
    TProject project;
    const QString error = loadProjectForCommand(project, files[0], acceptDamaged);
    if (!error.isEmpty())
        return fail(error);
    // writeProject reports failure by throwing; the exception text becomes the message.
    try {
        KivoProject::writeProject(project, files[1]);
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}

int build(const QStringList& arguments)
{
    bool acceptDamaged = false;
    QStringList rest = operands(arguments, acceptDamaged);
    // --small may stand anywhere; it is removed before the scan so it is not taken for an unknown
    // option.
    const ProgramForm form =
        rest.removeAll(QStringLiteral("--small")) > 0 ? ProgramForm::Small : ProgramForm::Portable;
    QString input;
    QString output;
    // "-o" takes the next argument as the output, and a later -o overrides an earlier one; a
    // trailing "-o" with nothing after it falls to the dash branch. Example: "build p.kivo -o out
    // --small" leaves rest = [p.kivo, -o, out], giving input p.kivo and output out.
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == QLatin1String("-o") && i + 1 < rest.size())
            output = rest[++i];
        else if (rest[i].startsWith(QLatin1Char('-')))
            return usageError(QStringLiteral("unknown option %1").arg(rest[i]));
        else if (input.isEmpty())
            input = rest[i];
        else
            return fail(QStringLiteral("unexpected argument %1 (see kivo --help)").arg(rest[i]));
    }
    if (input.isEmpty() || output.isEmpty())
        return fail(QStringLiteral("build needs a project and -o PROGRAM (see kivo --help)"));
    TProject project;
    const QString error = loadProjectForCommand(project, input, acceptDamaged);
    if (!error.isEmpty())
        return fail(error);
    // Read right after loading, because the icon hook of loadProjectForCommand puts the scratch
    // path of the extracted icon into DefaultIcon; the path is needed below to reword the build
    // error.
    const QString extractedIcon = project.DefaultIcon;
    ProgramImageResult result = copyStubAndBuild(project, output, {}, form);
    if (!result.ok) {
        // The icon was taken out of the project into a scratch file; the user knows it as the
        // project's icon.
        if (!extractedIcon.isEmpty())
            result.error.replace(extractedIcon, QStringLiteral("the icon of %1").arg(input));
        return fail(result.error);
    }
    // A small program with web items needs the web module (and the Flash player) beside it; a
    // portable one carries them.
    if (form == ProgramForm::Small) {
        // The web runtime goes into the folder holding the built program; a non-empty result is an
        // error text.
        if (const QString web =
                copyWebRuntimeTo(project, QFileInfo(result.programPath).absolutePath());
            !web.isEmpty())
            return fail(web);
    }
    // Only the program path goes to stdout, so a calling script can capture it; every other note
    // goes to stderr.
    printLine(stdout, result.programPath);
    // Which systems a portable program runs on is decided by the C library its bundle needs.
    if (form == ProgramForm::Portable)
        printLine(stderr, QStringLiteral("kivo: portable program of %1 MB; it needs GLIBC %2 or "
                                         "newer (the C library of the receiving machine)")
                              .arg(double(result.size) / (1024 * 1024), 0, 'f', 1)
                              .arg(result.glibc));
    for (const QString& file : result.travelling)
        printLine(stderr, QStringLiteral("kivo: carries %1").arg(file));
    for (const QString& file : result.leftBehind)
        printLine(stderr, QStringLiteral("kivo: %1 is larger than %2 MB and does not travel; a "
                                         "computer that runs the program needs it at that place")
                              .arg(file)
                              .arg(TravellingFiles::kLargestTravellingFile / (1024 * 1024)));
    return 0;
}

// `kivo script FILE`: the built programs' interpreter with the console as its host.
int runScript(const QStringList& arguments)
{
    // The program, "script" and one file: exactly three arguments.
    if (arguments.size() != 3)
        return fail(QStringLiteral("script needs exactly one script file (see kivo --help)"));
    const QString path = arguments[2];
    QFile file(path);
    // The isFile check turns directories and missing paths away before open; both get the same
    // message.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: cannot be read").arg(path));
    // The source is decoded as UTF-8 whatever the locale.
    const QString source = QString::fromUtf8(file.readAll());
    ScriptConsoleHost host;
    ScriptProblem problem;
    // On a compile error program is null and problem carries the line and message, printed as
    // "path:line: message".
    const auto program = ScriptProgram::compile(source, &host, problem);
    if (!program) {
        printLine(stderr,
                  QStringLiteral("%1:%2: %3").arg(path).arg(problem.line).arg(problem.message));
        return 1;
    }
    const ScriptOutcome outcome = program->run(host);
    // Finished gives 0, Halted the script's own code, Failed 1 with its line, Stopped 1 with its
    // message or "stopped".
    switch (outcome.kind) {
    case ScriptOutcome::Finished:
        return 0;
    case ScriptOutcome::Halted:
        return outcome.exitCode;
    case ScriptOutcome::Failed:
        printLine(stderr,
                  QStringLiteral("%1:%2: %3").arg(path).arg(outcome.line).arg(outcome.message));
        return 1;
    case ScriptOutcome::Stopped:
        printLine(stderr, QStringLiteral("%1: %2").arg(path, outcome.message.isEmpty()
                                                                 ? QStringLiteral("stopped")
                                                                 : outcome.message));
        return 1;
    }
    return 1;
}

} // namespace

bool isCommandLineForHeadless(const QStringList& arguments)
{
    // With only the program name the window starts.
    if (arguments.size() < 2)
        return false;
    const QString& first = arguments[1];
    // Every dash argument counts, unknown ones included, so they get a usage error instead of
    // being opened as a project.
    if (first == QLatin1String("build") || first == QLatin1String("resave") ||
        first == QLatin1String("script") || first.startsWith(QLatin1Char('-')))
        return true;
    return looksLikeUnknownCommand(first);
}

// Example: "buidl" is a mistyped command, while "notes.kivo", "dir/x" or an existing file named
// "buidl" are not.
bool looksLikeUnknownCommand(const QString& argument)
{
    // A project is named by a path; a lone word that names no file is a mistyped command.
    return !argument.isEmpty() && !argument.contains(QLatin1Char('.')) &&
           !argument.contains(QLatin1Char('/')) && !QFileInfo::exists(argument);
}

QString loadProjectForCommand(TProject& project, const QString& path, bool acceptDamaged)
{
    // Missing and unreadable paths get separate messages; a directory counts as unreadable.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1: no such file").arg(path);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("%1: cannot be read").arg(path);
    ReaderHooks hooks;
    // Without an icon in the document the program keeps the builder's default icon.
    hooks.OnIconExtracted = [&project](const QString& iconPath) {
        if (QFileInfo(iconPath).isFile())
            project.DefaultIcon = iconPath;
    };
    const ReadResult result = KivoProject::readProject(project, path, hooks);
    // Not recognised is always an error, complete is success, and a partial read depends on
    // acceptDamaged.
    if (!result.recognised)
        return QStringLiteral("%1 is not a Kivo project document").arg(path);
    if (result.complete)
        return {};
    const QString what = QStringLiteral("%1 is damaged; %2 could be read (%3)")
                             .arg(path, readSummary(result), result.error);
    if (!acceptDamaged)
        return what + QStringLiteral(". Pass --accept-damaged to go on with that.");
    // The partial model stays in project; the empty return tells the caller to go on.
    printLine(stderr, QStringLiteral("kivo: warning: ") + what);
    return {};
}

std::optional<int> runHeadlessCommand(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return std::nullopt;
    const QString& command = arguments[1];
    if (command == QLatin1String("--version")) {
        // The version text is joined at compile time from the literal and the KIVO_VERSION macro.
        printLine(stdout, QStringLiteral("Kivo Software Builder " KIVO_VERSION));
        return 0;
    }
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == QLatin1String("resave"))
        return resave(arguments);
    if (command == QLatin1String("build"))
        return build(arguments);
    if (command == QLatin1String("script"))
        return runScript(arguments);
    // Reached only by options not matched above.
    if (command.startsWith(QLatin1Char('-')))
        return usageError(QStringLiteral("unknown option %1").arg(command));
    if (looksLikeUnknownCommand(command))
        return usageError(QStringLiteral("unknown command %1").arg(command));
    // Anything else, such as a project path, is left to the window start-up.
    return std::nullopt;
}

} // namespace kivo

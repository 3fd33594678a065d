#include "app/HeadlessCommands.h"

#include "builder/ProgramImage.h"
#include "model/KivoProjectU.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace kivo {

namespace {

void printLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

int fail(const QString& message)
{
    printLine(stderr, QStringLiteral("kivo: ") + message);
    return 1;
}

const char* const kUsage =
    "Usage: kivo [PROJECT.kivo]\n"
    "       kivo build PROJECT.kivo -o PROGRAM\n"
    "       kivo resave IN.kivo OUT.kivo\n"
    "       kivo --version | --help\n"
    "\n"
    "Without a sub-command the builder opens its window, with the project if one is named.\n"
    "  build    writes the finished program for a project, as \"Save Program\" does\n"
    "  resave   reads a project and writes it again in the current format\n";

int resave(const QStringList& arguments)
{
    if (arguments.size() != 4)
        return fail(QStringLiteral("resave needs an input and an output file"));
    TProject project;
    const QString error = loadProjectForCommand(project, arguments[2]);
    if (!error.isEmpty())
        return fail(error);
    try {
        KivoProject::writeProject(project, arguments[3]);
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}

int build(const QStringList& arguments)
{
    QString input;
    QString output;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-o") && i + 1 < arguments.size())
            output = arguments[++i];
        else if (input.isEmpty())
            input = arguments[i];
        else
            return fail(QStringLiteral("unexpected argument ") + arguments[i]);
    }
    if (input.isEmpty() || output.isEmpty())
        return fail(QStringLiteral("build needs a project and -o PROGRAM"));
    TProject project;
    const QString error = loadProjectForCommand(project, input);
    if (!error.isEmpty())
        return fail(error);
    const ProgramImageResult result = copyStubAndBuild(project, output);
    if (!result.ok)
        return fail(result.error);
    printLine(stdout, result.programPath);
    return 0;
}

} // namespace

QString loadProjectForCommand(TProject& project, const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1: no such file").arg(path);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("%1: cannot be read").arg(path);
    ReaderHooks hooks;
    hooks.OnIconExtracted = [&project](const QString& iconPath) { project.DefaultIcon = iconPath; };
    const ReadResult result = KivoProject::readProject(project, path, hooks);
    if (!result.complete)
        return QStringLiteral("%1: %2").arg(path, result.error);
    return {};
}

std::optional<int> runHeadlessCommand(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return std::nullopt;
    const QString& command = arguments[1];
    if (command == QLatin1String("--version")) {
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
    if (command.startsWith(QLatin1Char('-')))
        return fail(QStringLiteral("unknown option %1\n%2").arg(command, QLatin1String(kUsage)));
    return std::nullopt;
}

} // namespace kivo

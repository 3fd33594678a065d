#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

namespace kivo {

// The running processes as the builder needs them: is a program with a given file name still
// running, ask it to close, and start programs.
class Processes
{
public:
    // Ids of the processes whose executable file name, or whose full executable path, equals
    // the given name, compared without regard to case. A process of another user whose
    // executable cannot be read is matched by the program name it was started with.
    static QList<qint64> findByExecutableName(const QString& name);
    static bool isRunning(const QString& name);

    // The close request: SIGTERM to every process findByExecutableName() finds, which a built
    // program turns into the ordinary close of its main window. Returns how many received it.
    static int requestClose(const QString& name);

    // Starts a program that is not our child: it outlives the builder and the system reaps it.
    // Returns its process id, or -1 when it could not be started.
    static qint64 startDetached(const QString& program, const QStringList& arguments = {});

    // Starts a program as a child of ours in the given process object and waits until it has
    // started. Returns false when it could not be started.
    static bool startChild(QProcess& process, const QString& program,
                           const QStringList& arguments = {});

    // The executable's file name from what /proc shows for it: the part after the last '/',
    // without the " (deleted)" the kernel adds once the file has been removed.
    static QString executableFileName(const QString& executablePath);
};

} // namespace kivo

#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {

// The builder's and built programs' own corner of the temporary folder. The shared /tmp is
// writable by every user, so files with fixed names there could be pre-created or replaced by a
// link by someone else; everything we keep goes into a folder that only this user can enter:
//
//   <system temp>/kivo-<uid>/                  per user: history, undo, clipboard, locks
//   <system temp>/kivo-<uid>/run-<pid>-<t>/     per process: extracted pictures and scratch
//                                               files, removed when the process ends
//
// A process that crashed leaves its run folder behind; the next process to open its own run
// folder removes the folders of processes that are gone.
class PrivateTemp
{
public:
    // The per-user folder, ending with '/'. It is created 0700; an existing one must be a real
    // folder (no link) owned by this user, or it is not used: the process then gets a fresh
    // folder of its own made with mkdtemp.
    static QString userFolder();

    // This process's folder inside the user folder, ending with '/', created on first use.
    static QString sessionFolder();

    // A folder inside the session folder for files that belong together, ending with '/'.
    // The name must be a plain file name (no separators).
    static QString sessionSubFolder(const QString& name);

    // Removes this process's session folder now (it is also removed when the process ends).
    static void endSession();

    // Removes the session folders of processes that no longer run. Returns how many went.
    static int removeStaleSessions();

    // Whether a folder is fit to keep private files in: a real folder, not a link, owned by
    // this user and closed to everyone else. why, when given, says what is wrong.
    static bool isPrivateFolder(const QString& path, QString* why = nullptr);

    // The name a session folder of the given process has ("run-<pid>-<start time>").
    static QString sessionName(qint64 pid);
};

} // namespace kivo

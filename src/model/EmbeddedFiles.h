#pragma once

#include "model/GlobalFunctionsU.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kivo {

// The files a document carries (pictures, movies, the icon, the splash picture), written out
// of it only when something first needs them: a built program with many pictures shows its
// first window without waiting for the pictures of windows nobody has opened yet.
//
// Outside a Deferral, reading a document writes every file it carries at once, as always.
class EmbeddedFiles
{
public:
    // While one lives on this thread, a document read here gives each file it carries its path
    // at once and leaves the file to be written by the first ensure() of that path.
    class Deferral
    {
    public:
        Deferral();
        ~Deferral();
        Deferral(const Deferral&) = delete;
        Deferral& operator=(const Deferral&) = delete;
    };
    static bool deferring();

    // Notes a file whose Base64 content was read from a document; the path it will have.
    static QString defer(const TagContent& content, const QString& fileName);

    // Whether the file of that path is still to be written.
    static bool isWaiting(const QString& path);

    // The stored Base64 of the file of that path while it still waits: a document written now
    // carries it from there, without the file being written first.
    static std::optional<TagContent> waitingContent(const QString& path);

    // Writes the file of that path if it still waits. True when nothing waits for it (any
    // more); false, with the reason, when it could not be written (it then stays waiting).
    static bool ensure(const QString& path, QString* error = nullptr);

    // The files ensure() has written so far.
    static QStringList written();

    // Keeps what the waiting contents point into (a mapped file) for as long as the process.
    static void keepAlive(std::shared_ptr<void> owner);

    // Forgets every waiting file and what was kept for them.
    static void forgetWaiting();
};

} // namespace kivo

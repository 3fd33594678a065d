#pragma once

#include "model/GlobalValuesU.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace kivo {

class TagSource;
class TagWriter;

// Byte offsets at which a program image carries its document.
inline constexpr qint64 kPayloadOffset = 10695232;
inline constexpr qint64 kLargePayloadOffset = 24961600;

// What a caller of the reader wants to hear about while a document is read.
struct ReaderHooks
{
    // Each item of window 0, after that window's items are read.
    std::function<void(int windowIndex, int itemIndex)> OnItemRead;
    // The temporary file the program icon was extracted to (it may not exist).
    std::function<void(const QString& path)> OnIconExtracted;
    // Called last, once the whole document is in the model.
    std::function<void()> OnDocumentRead;
};

struct WriterHooks
{
    // Copies settings that editors hold while the user works into the model.
    std::function<void(TProject&)> OnGather;
    // 10 after the root's opening tag, 30 after the windows, 99 when the file is closed.
    std::function<void(int percent)> OnProgress;
};

// How a read ended. A damaged document reads what it can; `complete` tells whether it got to
// the end, `error` why not.
struct ReadResult
{
    bool complete = false;
    QString error;
    // The text was a project document at all. When it was not, the model was not touched.
    bool recognised = false;
    // What the model holds after the read, for telling the user what a damaged file gave.
    int windowsRead = 0;
    int itemsRead = 0;
};

// "2 windows and 5 items": what a read gave, in the words the user is told.
QString readSummary(const ReadResult& result);

class KivoProject
{
public:
    // The document of a program image starts here; items of other packages need the large
    // runtime and so the later offset.
    static qint64 payloadOffset(const TProject& project);

    // Writes the project to a path. A path ending in ".exe" (any case) that exists is a program
    // image: it is padded to the payload offset, cut there and the document appended. Any
    // other path gets a plain project file, replaced only once the new one is complete.
    // Raises WriteError when the file cannot be written.
    static void writeProject(TProject& project, const QString& path, const WriterHooks& hooks = {});

    // The document alone, to an open device.
    static void writeDocument(const TProject& project, QIODevice& device,
                              const std::function<void(int)>& onProgress = {});

    // Whether a text is a project document at all (a file of another kind is not read).
    static bool isProjectDocument(const QByteArray& text);

    // Reads a project file into the model.
    static ReadResult readProject(TProject& project, const QString& path,
                                  const ReaderHooks& hooks = {});
    // Reads a document already in memory (with the line rules of a text file applied).
    static ReadResult readDocument(TProject& project, const QByteArray& text,
                                   const ReaderHooks& hooks = {});

    static void writeMenu(TagWriter& out, const TMenuEntry& entry);
    // Fills the entry (its sub-entries cleared first) from the text of a "MainMenu" element.
    static void readMenu(TagSource& source, TMenuEntry& entry, int depth = 0);
};

} // namespace kivo

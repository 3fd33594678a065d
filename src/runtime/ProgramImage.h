#pragma once

#include "model/GlobalValuesU.h"

#include <QString>
#include <QStringList>

class QIODevice;

namespace kivo {

// What reading a program's own document gave.
struct ProgramLoad
{
    bool ok = false;
    QString error; // why not, for the user's message and for stderr
    qint64 offset = -1;
    // Files that the read wrote into the temporary folder; the program deletes them when it
    // ends, with those written later as windows show their pictures (EmbeddedFiles).
    QStringList extractedFiles;
};

// The program document the builder wrote into this program's own file.
class ProgramImage
{
public:
    // Where the document starts: the payload offset when a document starts there, else the
    // large runtime's offset when one starts there, else -1.
    static qint64 findDocument(QIODevice& image);

    // Reads the document of the program file into the project. A document that is missing,
    // cut short or otherwise damaged is refused: running half a program would only confuse
    // its users.
    // A portable program's document starts where its start part says (documentOffset); -1
    // looks at the runtime's fixed offsets.
    static ProgramLoad load(const QString& programPath, TProject& project,
                            qint64 documentOffset = -1);

    // The files that reading the document extracted into the temporary folder.
    static QStringList extractedFiles(const TProject& project, const QString& iconPath);
};

// Deletes the extracted files when the program ends, however it ends.
class ExtractedFiles
{
public:
    ExtractedFiles() = default;
    ~ExtractedFiles();
    ExtractedFiles(const ExtractedFiles&) = delete;
    ExtractedFiles& operator=(const ExtractedFiles&) = delete;

    void add(const QStringList& files) { m_files += files; }

private:
    QStringList m_files;
};

} // namespace kivo

#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace kivo {

// Raised by the reading primitives on a malformed element and by ReadTagInt on a value that
// passes the number test but is no integer ("-", "1-2", too large).
class TagFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class WriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// --- 8-bit text ----------------------------------------------------------------------------

// Documents are Windows-1252; characters it lacks become '?'.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

// "<" -> "&le;", ">" -> "&ge;" and back. Nothing else is escaped.
QByteArray escapeTagText(const QByteArray& text);
QByteArray unescapeTagText(const QByteArray& text);

// --- writing -------------------------------------------------------------------------------

// Buffered output of the tag form to an open device. Errors raise WriteError.
class TagWriter
{
public:
    explicit TagWriter(QIODevice& device);
    ~TagWriter();
    TagWriter(const TagWriter&) = delete;
    TagWriter& operator=(const TagWriter&) = delete;

    void write(const QByteArray& bytes);
    void write(const char* bytes);
    void flush();
    qint64 bytesWritten() const { return m_written; }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    qint64 m_written = 0;
};

void WriteRaw(TagWriter& out, const QByteArray& text);
void WriteTag(TagWriter& out, const QString& name, const QString& text);
void WriteTagInt(TagWriter& out, const QString& name, qint64 value);
void WriteTagBool(TagWriter& out, const QString& name, bool value);
// Appends nothing at all when the file does not exist.
void WriteTagFile(TagWriter& out, const QString& name, const QString& path);

// Base64 with CR LF after every 76th output character (also after the last when the length is
// a multiple of 76).
QByteArray encodeFileBase64(const QByteArray& bytes);
// Decodes ignoring every character outside the Base64 alphabet.
QByteArray decodeFileBase64(const QByteArray& text);

// --- reading -------------------------------------------------------------------------------

// A source text from which elements are read and removed. Reading an element removes it, so a
// second read of the same name yields the next element of that name. Behaves as if the text
// were cut on every read, but finds elements through an index of its tags so that reading a
// large document takes time linear in its size.
class TagSource
{
public:
    TagSource() = default;
    explicit TagSource(QByteArray text);

    // The text with every element read so far removed.
    QByteArray text() const;
    bool isBlank() const;
    // How many elements were read from this source so far.
    int takeCount() const { return m_takeCount; }

    // The content of the first element of that name, unescaped, and removes it. An empty result
    // when there is none. A malformed element raises TagFormatError and leaves the text as it
    // was.
    QByteArray take(const QByteArray& name);

    // For a document cut short: the content of the first element of that name from its opening
    // tag to the end of the text, which is removed. Empty when there is no such element.
    QByteArray takeUnclosed(const QByteArray& name);

    // The name of the first element left, or empty when the rest holds no opening tag.
    QByteArray firstElementName();

    // How many opening tags of that name are left (an upper bound for a list's length).
    qsizetype countOpenings(const QByteArray& name);

private:
    struct Tag
    {
        int begin = 0; // position of '<'
        int end = 0;   // position after '>'
        uint hash = 0;
        bool closing = false;
        bool removed = false;

        int nameBegin() const { return begin + (closing ? 2 : 1); }
        int nameLength() const { return end - 1 - nameBegin(); }
    };
    struct Cursor
    {
        QByteArray name;
        uint hash = 0;
        size_t next = 0; // tags before it hold no live opening of the name
    };

    void ensureIndexed();
    bool tagIs(const Tag& tag, const QByteArray& name, uint hash, bool closing) const;
    QByteArray liveText(int from, int to) const;
    void removeRange(int begin, int end, size_t firstTag, size_t lastTag);

    QByteArray m_text;
    std::vector<Tag> m_tags;
    bool m_indexed = false;
    int m_takeCount = 0;
    std::map<int, int> m_removed; // begin -> end of text ranges already read
    std::vector<Cursor> m_cursors;
    size_t& cursorFor(const QByteArray& name, uint hash);
    // Moves the cursor to the next opening tag of that name (or the end) and returns it.
    size_t advanceToOpening(size_t& cursor, const QByteArray& name, uint hash) const;
};

// The primitives on a source. ReadTag reports format errors itself (call-site 7) and then
// returns an empty content without changing the source.
QString ReadTag(TagSource& source, const QString& name);
QByteArray ReadTagBytes(TagSource& source, const QString& name);
int ReadTagInt(TagSource& source, const QString& name);
bool ReadTagBool(TagSource& source, const QString& name);
// ReadTagBytes for an element that holds further elements: when its closing tag is missing (a
// document cut short), the rest of the text is its content, so that what is there can still be
// read. The format error is reported and counted all the same.
QByteArray ReadContainerBytes(TagSource& source, const QString& name);
// How many format errors the reading primitives met on this thread so far; a reader compares
// the count before and after to know whether its document was whole.
int TagFormatErrors();
// Decodes the element into a new file at the target; returns the target, or empty on error.
QString ReadTagFile(TagSource& source, const QString& name, const QString& targetPath);

// Reads a file element into a file of the private temporary folder that keeps the file name
// part of storedPath (fallbackName when that has none), in a folder named after the file's
// content: the same document read twice gives the same paths, and stored names never grow.
// An empty storedPath without a fallbackName stays empty (the element is still consumed). When
// nothing is stored, the result names a file that does not exist. Empty on a write error.
QString ExtractTagFile(TagSource& source, const QString& name, const QString& storedPath,
                       const QString& fallbackName = {});

// The whole file as text: lines joined with CR LF, trimmed of blanks and control characters.
QByteArray ReadTextFile(const QString& path);
// The same rules applied to bytes already in memory.
QByteArray NormaliseTextLines(const QByteArray& bytes);

// --- utilities -----------------------------------------------------------------------------

bool IsNumber(const QString& text);
bool IsNumber(const QByteArray& text);
// A list's last index as a document states it, trusted only as far as the elements that are
// really there: a damaged count must not make a reader allocate without bound.
int boundedLastIndex(int statedLast, qsizetype available);

// Integer value of a text that passes the number test; raises ConvertError otherwise.
int toIntegerOrThrow(const QByteArray& text);

// This user's private temporary folder, ending with '/'.
QString TempFolder();
// A random name for a scratch file of this process (removed when the process ends).
QString TempFileName(const QString& suffix);
// A path for a new file of this process that keeps the file name part of path: a fresh folder
// of its own holds it, so copies of copies keep the same name.
QString TempFileKeepingName(const QString& path);
QString ExpandPathPlaceholders(const QString& path);

// The file name part of a path written on any platform: after the last '/' or '\'.
QString fileNamePart(const QString& path);
// The extension with its dot, from the file name part ("" when there is none).
QString fileExtension(const QString& path);

// Trims leading and trailing blanks and control characters.
QByteArray trimControl(const QByteArray& text);
QString trimControl(const QString& text);

} // namespace kivo

#pragma once

#include <QByteArray>
#include <QString>

#include <QByteArrayView>

#include <functional>
#include <map>
#include <memory>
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

    void write(QByteArrayView bytes);
    void write(const QByteArray& bytes) { write(QByteArrayView(bytes)); }
    void write(const char* bytes);
    void flush();
    qint64 bytesWritten() const { return m_written; }

private:
    QIODevice& m_device;
    QByteArray m_buffer; // of fixed size, filled up to m_used
    qsizetype m_used = 0;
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
QByteArray decodeFileBase64(QByteArrayView text);

// --- reading -------------------------------------------------------------------------------

class TagIndex;

// The content of one element, unescaped: a view into the text it was read from when it lies there
// whole (large Base64 blocks are never copied), a copy of its own otherwise. Keeps what it
// views alive.
class TagContent
{
public:
    TagContent() = default;
    QByteArrayView view() const { return m_view; }
    bool isEmpty() const { return m_view.isEmpty(); }
    QByteArray toByteArray() const;

private:
    friend class TagSource;
    std::shared_ptr<const TagIndex> m_keep;
    QByteArray m_owned;
    QByteArrayView m_view;
};

// A source text from which elements are read and removed. Reading an element removes it, so a
// second read of the same name yields the next element of that name. Behaves as if the text
// were cut on every read and every nested element were a text of its own, but all the sources
// of one document are ranges of one buffer with one index of its tags: a read costs about the
// bytes of what it returns, and a missing closing tag is looked for once.
class TagSource
{
public:
    TagSource();
    explicit TagSource(QByteArray text);
    // A range of a buffer, for a document read from a larger file without copying it.
    TagSource(QByteArray buffer, qsizetype begin, qsizetype end);

    // The text with every element read so far removed.
    QByteArray text() const;
    bool isBlank() const;
    // No text left at all.
    bool isEmpty() const;
    // How many elements were read from this source so far.
    int takeCount() const { return m_takeCount; }

    // The content of the first element of that name, unescaped, and removes it. An empty result
    // when there is none. A malformed element raises TagFormatError and leaves the text as it
    // was.
    QByteArray take(QByteArrayView name);
    TagContent takeContent(QByteArrayView name);
    // The same element as a source of its own, for reading the elements inside it.
    TagSource takeSource(QByteArrayView name);

    // For a document cut short: the content of the first element of that name from its opening
    // tag to the end of the text, which is removed. Empty when there is no such element.
    QByteArray takeUnclosed(QByteArrayView name);
    TagSource takeUnclosedSource(QByteArrayView name);

    // The name of the first element left, or empty when the rest holds no opening tag.
    QByteArray firstElementName();

    // How many opening tags of that name are left (an upper bound for a list's length).
    qsizetype countOpenings(QByteArrayView name);

    // The same source with every CR LF removed from its text (menus are read that way).
    TagSource withoutLineBreaks() const;

    // One element of a flat record: its name and its content, unescaped.
    struct Child
    {
        QByteArrayView name;
        TagContent content;
    };
    // When the text left is a flat record (every opening tag followed directly by its own
    // closing tag, nothing removed from inside), its elements in order, so that a record of
    // many fields is read in one pass; reading each name from such a record gives the first
    // child of that name. False, and nothing given, for any other text. Reads nothing.
    bool flatChildren(std::vector<Child>& children) const;

    // The forms of take() that say what they found instead of raising, for the reading
    // primitives: a damaged document raises no exception per element.
    enum class Found { Element, Nothing, Unclosed };
    Found tryTakeContent(QByteArrayView name, TagContent& content);
    Found tryTakeSource(QByteArrayView name, TagSource& source);

private:
    struct Hole
    {
        quint32 endTag = 0; // tags [key, endTag) are removed
        quint32 beginByte = 0;
        quint32 endByte = 0;
    };
    struct Element
    {
        quint32 open = 0;
        quint32 close = 0; // the closing tag, or the end of the source's tags when unclosed
    };
    struct Failure
    {
        int name = -1;
        quint32 open = 0;
    };

    TagSource(std::shared_ptr<TagIndex> index, quint32 beginByte, quint32 endByte, quint32 firstTag,
              quint32 endTag);

    TagIndex& index() const;
    const Hole* holeAt(quint32 tag) const;
    quint32 firstLiveOpening(int name, size_t* position) const;
    // The first element of that name; when unclosed elements are not wanted, one whose closing
    // tag is missing is Unclosed.
    Found findElement(QByteArrayView name, bool allowUnclosed, Element& element);
    QByteArray liveText(quint32 fromByte, quint32 toByte, quint32 fromTag) const;
    bool liesWhole(quint32 fromByte, quint32 toByte, quint32 fromTag, quint32 toTag) const;
    void remove(quint32 firstTag, quint32 endTag, quint32 beginByte, quint32 endByte);
    TagSource childSource(quint32 firstTag, quint32 endTag, quint32 beginByte,
                          quint32 endByte) const;
    bool childNeedsOwnText(quint32 firstTag, quint32 endTag, quint32 beginByte,
                           quint32 endByte) const;
    TagContent contentOf(quint32 firstTag, quint32 endTag, quint32 beginByte,
                         quint32 endByte) const;
    void rememberFailure(int nameId, quint32 open);
    static TagFormatError formatError(QByteArrayView name);

    std::shared_ptr<TagIndex> m_index;
    quint32 m_beginByte = 0;
    quint32 m_endByte = 0;
    quint32 m_firstTag = 0;
    quint32 m_endTag = 0;
    // Elements read so far that are not at the front, by their first tag.
    std::map<quint32, Hole> m_holes;
    // Names whose first element has no closing tag, so that reading them again costs nothing.
    std::vector<Failure> m_failures;
    int m_takeCount = 0;
};

// The primitives on a source. ReadTag reports format errors itself (call-site 7) and then
// returns an empty content without changing the source.
QString ReadTag(TagSource& source, const QString& name);
QByteArray ReadTagBytes(TagSource& source, const QString& name);
TagContent ReadTagContent(TagSource& source, const QString& name);
// An element that holds further elements, as a source of its own (empty on a format error).
TagSource ReadTagSource(TagSource& source, const QString& name);
int ReadTagInt(TagSource& source, const QString& name);
// The rules of ReadTag and ReadTagInt for a content already read.
QString tagText(QByteArrayView content);
int tagInteger(QByteArrayView content);
bool ReadTagBool(TagSource& source, const QString& name);
// ReadTagSource for a container: when its closing tag is missing (a document cut short), the
// rest of the text is its content, so that what is there can still be read. The format error
// is reported and counted all the same.
TagSource ReadContainer(TagSource& source, const QString& name);
QByteArray ReadContainerBytes(TagSource& source, const QString& name);
// How many format errors the reading primitives met on this thread so far; a reader compares
// the count before and after to know whether its document was whole.
int TagFormatErrors();
// Every format error met on this thread, also those in property and event lists that a reader
// passes over.
int TagFormatErrorsMet();
// Reports a format error (call-site 7) unless one was reported already in the current
// TagReportScope.
void reportTagFormatError(const TagFormatError& error);

// While one lives on this thread, only the first format error is reported: a damaged document
// makes one report per read, however many elements it cuts short.
class TagReportScope
{
public:
    TagReportScope();
    ~TagReportScope();
    TagReportScope(const TagReportScope&) = delete;
    TagReportScope& operator=(const TagReportScope&) = delete;
};

// Decodes the element into a new file at the target; returns the target, or empty on error.
QString ReadTagFile(TagSource& source, const QString& name, const QString& targetPath);

// Reads a file element into a file of the private temporary folder that keeps the file name
// part of storedPath (fallbackName when that has none), in a folder named after the element's
// content: the same document read twice gives the same paths, and stored names never grow.
// An empty storedPath without a fallbackName stays empty (the element is still consumed). When
// nothing is stored, the result names a file that does not exist. Empty on a write error.
QString ExtractTagFile(TagSource& source, const QString& name, const QString& storedPath,
                       const QString& fallbackName = {});

// ExtractTagFile for content already read.
QString extractBase64File(QByteArrayView base64, const QString& storedPath,
                          const QString& fallbackName);

// Decodes Base64 ignoring every character outside its alphabet, handing the bytes to the sink
// piece by piece; false when the sink refused a piece.
bool decodeBase64Into(QByteArrayView text, const std::function<bool(QByteArrayView)>& sink);

// The whole file as text: lines joined with CR LF, trimmed of blanks and control characters.
QByteArray ReadTextFile(const QString& path);
// The same rules applied to bytes already in memory.
QByteArray NormaliseTextLines(const QByteArray& bytes);
// The same as a range of the bytes when they follow the rules already (every CR is followed by
// LF and every LF follows a CR): nothing is copied then. False otherwise.
bool normalisedRange(const QByteArray& bytes, qsizetype& begin, qsizetype& end);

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

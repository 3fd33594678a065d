#include "model/GlobalFunctionsU.h"

#include "model/EmbeddedFiles.h"

#include "platform/Folders.h"
#include "platform/PrivateTemp.h"
#include "reporting/ErrorReport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace kivo {

// --- 8-bit text ----------------------------------------------------------------------------

// Opening a converter by name is costly and documents convert many small values, so each
// thread keeps one of each and resets it between texts.
namespace {

// Windows-1252 is ASCII below 128: most texts of a document need no converter.
bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QByteArray toAnsi(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (isAscii(text))
        return text.toLatin1();
    thread_local QStringEncoder encoder("windows-1252", QStringConverter::Flag::Default);
    encoder.resetState();
    QByteArray bytes = encoder.encode(text);
    // The converter marks characters the code page lacks with SUB; the document shows them
    // as the usual '?' instead.
    if (bytes.contains('\x1a') && !text.contains(QChar(0x1a)))
        bytes.replace('\x1a', '?');
    return bytes;
}

QString fromAnsi(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    thread_local QStringDecoder decoder("windows-1252", QStringConverter::Flag::Default);
    decoder.resetState();
    return decoder.decode(bytes);
}

QByteArray escapeTagText(const QByteArray& text)
{
    if (!text.contains('<') && !text.contains('>'))
        return text;
    QByteArray result;
    result.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '<')
            result += "&le;";
        else if (c == '>')
            result += "&ge;";
        else
            result += c;
    }
    return result;
}

QByteArray unescapeTagText(const QByteArray& text)
{
    // Most contents (numbers, Base64 blocks) hold no '&' at all: one scan and no copy.
    const char* data = text.constData();
    const qsizetype size = text.size();
    const char* amp = static_cast<const char*>(memchr(data, '&', size_t(size)));
    if (!amp)
        return text;
    QByteArray result;
    result.reserve(size);
    qsizetype pos = 0;
    while (amp) {
        const qsizetype at = amp - data;
        const bool lessThan = size - at >= 4 && memcmp(amp, "&le;", 4) == 0;
        const bool greaterThan = size - at >= 4 && memcmp(amp, "&ge;", 4) == 0;
        if (lessThan || greaterThan) {
            result.append(data + pos, at - pos);
            result.append(lessThan ? '<' : '>');
            pos = at + 4;
        }
        const qsizetype next = lessThan || greaterThan ? at + 4 : at + 1;
        amp = next < size ? static_cast<const char*>(memchr(data + next, '&', size_t(size - next)))
                          : nullptr;
    }
    result.append(data + pos, size - pos);
    return result;
}

// --- writing -------------------------------------------------------------------------------

namespace {
constexpr qsizetype kWriteBufferSize = 1 << 20;
}

TagWriter::TagWriter(QIODevice& device)
    : m_device(device), m_buffer(kWriteBufferSize, Qt::Uninitialized)
{}

TagWriter::~TagWriter()
{
    // Flushing here may fail; the owner flushes explicitly before closing to see that.
    if (m_used > 0)
        m_device.write(m_buffer.constData(), m_used);
}

void TagWriter::write(QByteArrayView bytes)
{
    m_written += bytes.size();
    if (bytes.size() > kWriteBufferSize - m_used) {
        flush();
        if (bytes.size() >= kWriteBufferSize) {
            if (m_device.write(bytes.data(), bytes.size()) != bytes.size())
                throw WriteError("Cannot write to " + m_device.errorString().toStdString());
            return;
        }
    }
    memcpy(m_buffer.data() + m_used, bytes.data(), size_t(bytes.size()));
    m_used += bytes.size();
}

void TagWriter::write(const char* bytes)
{
    write(QByteArrayView(bytes, qstrlen(bytes)));
}

void TagWriter::flush()
{
    if (m_used == 0)
        return;
    if (m_device.write(m_buffer.constData(), m_used) != m_used)
        throw WriteError("Cannot write: " + m_device.errorString().toStdString());
    m_used = 0;
}

namespace {

// Names are mostly plain ASCII literals: those need no converter and no trimming.
struct TagName
{
    explicit TagName(const QString& name)
    {
        const qsizetype size = name.size();
        bool plain = size > 0 && size <= qsizetype(sizeof(m_buffer));
        for (qsizetype i = 0; plain && i < size; ++i) {
            const char16_t c = name[i].unicode();
            plain = c > u' ' && c < 0x7f;
            m_buffer[i] = char(c);
        }
        if (plain) {
            m_view = QByteArrayView(m_buffer, size);
        } else {
            m_converted = toAnsi(trimControl(name));
            m_view = m_converted;
        }
    }
    QByteArrayView view() const { return m_view; }

private:
    char m_buffer[64];
    QByteArray m_converted;
    QByteArrayView m_view;
};

void writeElement(TagWriter& out, QByteArrayView name, QByteArrayView content)
{
    out.write("<");
    out.write(name);
    out.write(">");
    out.write(content);
    out.write("</");
    out.write(name);
    out.write(">");
}

} // namespace

void WriteRaw(TagWriter& out, const QByteArray& text)
{
    out.write(text);
}

void WriteTag(TagWriter& out, const QString& name, const QString& text)
{
    const TagName tagged(name);
    writeElement(out, tagged.view(), escapeTagText(toAnsi(text)));
}

void WriteTagInt(TagWriter& out, const QString& name, qint64 value)
{
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), value);
    const TagName tagged(name);
    writeElement(out, tagged.view(), QByteArrayView(digits, end - digits));
}

void WriteTagBool(TagWriter& out, const QString& name, bool value)
{
    const TagName tagged(name);
    writeElement(out, tagged.view(), value ? "1" : "0");
}

namespace {

// Whether stored Base64 is broken into lines exactly as encodeFileBase64 breaks them: 76
// characters and CR LF, the last line shorter (or whole and broken too).
bool hasWriterLines(QByteArrayView base64)
{
    constexpr qsizetype kLine = 76;
    const char* data = base64.data();
    const qsizetype size = base64.size();
    qsizetype pos = 0;
    while (size - pos >= kLine + 2) {
        if (data[pos + kLine] != '\r' || data[pos + kLine + 1] != '\n')
            return false;
        pos += kLine + 2;
    }
    const QByteArrayView rest = base64.sliced(pos);
    return rest.size() < kLine && !rest.contains('\r') && !rest.contains('\n');
}

// A file that was read from a document and not written out yet goes into the next document
// straight from the stored text; only Base64 broken differently is encoded anew.
void writeStoredBase64(TagWriter& out, QByteArrayView base64)
{
    if (hasWriterLines(base64))
        out.write(base64);
    else
        out.write(encodeFileBase64(decodeFileBase64(base64)));
}

} // namespace

void WriteTagFile(TagWriter& out, const QString& name, const QString& path)
{
    if (path.isEmpty())
        return;
    const TagName tagged(name);
    const QByteArrayView nameBytes = tagged.view();
    if (const std::optional<TagContent> stored = EmbeddedFiles::waitingContent(path)) {
        out.write("<");
        out.write(nameBytes);
        out.write(">");
        writeStoredBase64(out, stored->view());
        out.write("</");
        out.write(nameBytes);
        out.write(">");
        return;
    }
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    out.write("<");
    out.write(nameBytes);
    out.write(">");
    // Whole lines at a time: 57 bytes make one line of 76 characters, so the pieces join up
    // exactly as the whole file would have been encoded.
    constexpr qint64 kPiece = 57 * 2048;
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), kPiece);
        if (read <= 0)
            break;
        out.write(encodeFileBase64(QByteArray::fromRawData(piece.constData(), read)));
        if (read < kPiece)
            break;
    }
    out.write("</");
    out.write(nameBytes);
    out.write(">");
}

QByteArray encodeFileBase64(const QByteArray& bytes)
{
    // Line by line straight into the result: 57 bytes make one line of 76 characters. OpenSSL's
    // encoder is several times faster than Qt's, and no second copy adds the line breaks.
    constexpr qsizetype kLineBytes = 57;
    constexpr qsizetype kLine = 76;
    const qsizetype wholeLines = bytes.size() / kLineBytes;
    const qsizetype rest = bytes.size() - wholeLines * kLineBytes;
    const qsizetype restCharacters = (rest + 2) / 3 * 4;
    // 55 or 56 bytes also make 76 characters, with padding: a full line, broken like the rest.
    const bool restFillsALine = restCharacters == kLine;
    QByteArray result(wholeLines * (kLine + 2) + restCharacters + (restFillsALine ? 2 : 0),
                      Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(result.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    // EVP_EncodeBlock ends what it writes with a NUL: the line break goes over it, and the
    // last, short line is encoded aside.
    for (qsizetype line = 0; line < wholeLines; ++line) {
        EVP_EncodeBlock(out, in, int(kLineBytes));
        out[kLine] = '\r';
        out[kLine + 1] = '\n';
        out += kLine + 2;
        in += kLineBytes;
    }
    if (rest > 0) {
        unsigned char last[kLine + 1];
        EVP_EncodeBlock(last, in, int(rest));
        memcpy(out, last, size_t(restCharacters));
        if (restFillsALine)
            memcpy(out + kLine, "\r\n", 2);
    }
    return result;
}

// --- reading -------------------------------------------------------------------------------

namespace {

constexpr quint32 kNoTag = std::numeric_limits<quint32>::max();
// Positions are kept in 32 bits: four times more tags fit in the cache.
constexpr qsizetype kLargestText = std::numeric_limits<qint32>::max();

bool isBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Tag names are short: a plain comparison beats the general one by a call and its setup, for
// every tag of a document.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

} // namespace

// The tags of one text, found once and shared by every source that reads a range of it. Each
// tag name gets a number and the lists of its opening and closing tags, so that finding an
// element looks at the tags of its own name only.
class TagIndex
{
public:
    struct Tag
    {
        quint32 begin = 0; // position of '<'
        quint32 end = 0;   // position after '>'
        qint32 name = 0;
        bool closing = false;
    };
    struct Name
    {
        QByteArrayView bytes;
        std::vector<quint32> openings;
        std::vector<quint32> closings;
        // Where the last search ended: reads mostly go forward through the document.
        size_t openingHint = 0;
        size_t closingHint = 0;
    };

    TagIndex(QByteArray text, qsizetype begin, qsizetype end)
        : m_text(std::move(text)), m_begin(quint32(begin)), m_end(quint32(end))
    {
        if (m_text.size() > kLargestText)
            throw TagFormatError("The text is too large to read");
    }

    const char* data() const { return m_text.constData(); }
    quint32 begin() const { return m_begin; }
    quint32 end() const { return m_end; }
    bool built() const { return m_built; }

    void build();

    int nameId(QByteArrayView name) const;
    std::vector<Tag> tags;
    std::vector<Name> names;

    // Whether the escaped brackets "&le;" or "&ge;" occur in [from, to).
    bool hasEscapes(quint32 from, quint32 to) const
    {
        auto it = std::lower_bound(m_escapes.begin(), m_escapes.end(), from);
        return it != m_escapes.end() && *it + 4 <= to;
    }

private:
    static quint32 hashName(const char* bytes, qsizetype size)
    {
        quint32 hash = 2166136261u;
        for (qsizetype i = 0; i < size; ++i)
            hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
        return hash;
    }
    int intern(const char* bytes, qsizetype size);
    void grow();

    QByteArray m_text;
    quint32 m_begin = 0;
    quint32 m_end = 0;
    bool m_built = false;
    std::vector<qint32> m_slots; // open addressing: name numbers, -1 for free
    std::vector<quint32> m_escapes;
};

int TagIndex::intern(const char* bytes, qsizetype size)
{
    if (m_slots.empty() || names.size() * 2 >= m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hashName(bytes, size) & mask;; slot = (slot + 1) & mask) {
        const qint32 id = m_slots[slot];
        if (id < 0) {
            m_slots[slot] = qint32(names.size());
            names.push_back({QByteArrayView(bytes, size), {}, {}, 0, 0});
            return m_slots[slot];
        }
        if (sameName(names[size_t(id)].bytes, QByteArrayView(bytes, size)))
            return id;
    }
}

void TagIndex::grow()
{
    m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), -1);
    const size_t mask = m_slots.size() - 1;
    for (size_t id = 0; id < names.size(); ++id) {
        size_t slot = hashName(names[id].bytes.data(), names[id].bytes.size()) & mask;
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = qint32(id);
    }
}

int TagIndex::nameId(QByteArrayView name) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hashName(name.data(), name.size()) & mask;; slot = (slot + 1) & mask) {
        const qint32 id = m_slots[slot];
        if (id < 0)
            return -1;
        if (sameName(names[size_t(id)].bytes, name))
            return id;
    }
}

void TagIndex::build()
{
    if (m_built)
        return;
    m_built = true;
    const char* data = m_text.constData();
    const quint32 size = m_end;
    quint32 pos = m_begin;
    // A closing tag mostly follows the opening tag of its own name.
    int lastName = -1;
    while (pos < size) {
        const char* lt = static_cast<const char*>(memchr(data + pos, '<', size - pos));
        if (!lt)
            break;
        const quint32 begin = quint32(lt - data);
        quint32 scan = begin + 1;
        while (scan < size && data[scan] != '>' && data[scan] != '<')
            ++scan;
        if (scan >= size)
            break;
        if (data[scan] == '<') {
            pos = scan; // the next '<' may open a real tag
            continue;
        }
        const bool closing = begin + 1 < scan && data[begin + 1] == '/';
        const quint32 nameBegin = begin + (closing ? 2 : 1);
        const QByteArrayView name(data + nameBegin, scan - nameBegin);
        const int id = lastName >= 0 && sameName(names[size_t(lastName)].bytes, name)
                           ? lastName
                           : intern(name.data(), name.size());
        lastName = id;
        const quint32 number = quint32(tags.size());
        tags.push_back({begin, scan + 1, id, closing});
        (closing ? names[size_t(id)].closings : names[size_t(id)].openings).push_back(number);
        pos = scan + 1;
    }
    for (quint32 at = m_begin; at < size;) {
        const char* amp = static_cast<const char*>(memchr(data + at, '&', size - at));
        if (!amp)
            break;
        at = quint32(amp - data);
        if (size - at >= 4 && (memcmp(amp, "&le;", 4) == 0 || memcmp(amp, "&ge;", 4) == 0))
            m_escapes.push_back(at);
        ++at;
    }
}

namespace {

// The first position in a sorted list holding a value not below the target, starting the
// search from where the last one ended.
size_t seek(const std::vector<quint32>& list, size_t& hint, quint32 target)
{
    const size_t size = list.size();
    size_t at = std::min(hint, size);
    if (at > 0 && list[at - 1] >= target) {
        at = size_t(std::lower_bound(list.begin(), list.begin() + qsizetype(at), target) -
                    list.begin());
    } else {
        // Mostly the next few entries: step before searching.
        const size_t stop = std::min(size, at + 8);
        while (at < stop && list[at] < target)
            ++at;
        if (at == stop && at < size && list[at] < target)
            at = size_t(std::lower_bound(list.begin() + qsizetype(at), list.end(), target) -
                        list.begin());
    }
    hint = at;
    return at;
}

} // namespace

QByteArray TagContent::toByteArray() const
{
    if (!m_owned.isNull() && m_owned.constData() == m_view.data())
        return m_owned;
    return m_view.toByteArray();
}

namespace {

// Failed and missing reads give empty sources by the thousand in a damaged document: they all
// share one empty text.
const std::shared_ptr<TagIndex>& emptyIndex()
{
    static const std::shared_ptr<TagIndex> index = [] {
        auto empty = std::make_shared<TagIndex>(QByteArray(), 0, 0);
        empty->build();
        return empty;
    }();
    return index;
}

} // namespace

TagSource::TagSource() : m_index(emptyIndex()) {}

TagSource::TagSource(QByteArray text) : TagSource(text, 0, text.size()) {}

TagSource::TagSource(QByteArray buffer, qsizetype begin, qsizetype end)
{
    begin = std::clamp<qsizetype>(begin, 0, buffer.size());
    end = std::clamp<qsizetype>(end, begin, buffer.size());
    if (buffer.size() > kLargestText)
        throw TagFormatError("The text is too large to read");
    m_index = std::make_shared<TagIndex>(std::move(buffer), begin, end);
    m_beginByte = quint32(begin);
    m_endByte = quint32(end);
    m_firstTag = 0;
    m_endTag = kNoTag; // set once the tags are known
}

TagSource::TagSource(std::shared_ptr<TagIndex> index, quint32 beginByte, quint32 endByte,
                     quint32 firstTag, quint32 endTag)
    : m_index(std::move(index)), m_beginByte(beginByte), m_endByte(endByte), m_firstTag(firstTag),
      m_endTag(endTag)
{}

TagIndex& TagSource::index() const
{
    TagIndex& index = *m_index;
    index.build();
    // A source over a text of its own covers all its tags.
    if (m_endTag == kNoTag)
        const_cast<TagSource*>(this)->m_endTag = quint32(index.tags.size());
    return index;
}

const TagSource::Hole* TagSource::holeAt(quint32 tag) const
{
    if (m_holes.empty())
        return nullptr;
    auto it = m_holes.upper_bound(tag);
    if (it == m_holes.begin())
        return nullptr;
    --it;
    return tag < it->second.endTag ? &it->second : nullptr;
}

quint32 TagSource::firstLiveOpening(int name, size_t* position) const
{
    TagIndex::Name& entry = index().names[size_t(name)];
    size_t at = seek(entry.openings, entry.openingHint, m_firstTag);
    while (at < entry.openings.size()) {
        const quint32 tag = entry.openings[at];
        if (tag >= m_endTag)
            return kNoTag;
        const Hole* hole = holeAt(tag);
        if (!hole) {
            *position = at;
            return tag;
        }
        at = seek(entry.openings, entry.openingHint, hole->endTag);
    }
    return kNoTag;
}

void TagSource::rememberFailure(int nameId, quint32 open)
{
    for (const Failure& failure : m_failures) {
        if (failure.name == nameId && failure.open == open)
            return;
    }
    m_failures.push_back({nameId, open});
}

TagFormatError TagSource::formatError(QByteArrayView name)
{
    return TagFormatError("Invalid XML when reading tag " + name.toByteArray().toStdString() + ">");
}

TagSource::Found TagSource::findElement(QByteArrayView name, bool allowUnclosed, Element& element)
{
    TagIndex& idx = index();
    const int id = idx.nameId(name);
    if (id < 0)
        return Found::Nothing;
    size_t openingAt = 0;
    const quint32 open = firstLiveOpening(id, &openingAt);
    if (open == kNoTag)
        return Found::Nothing;
    element.open = open;
    element.close = m_endTag;
    if (allowUnclosed)
        return Found::Element;
    // The same missing closing tag is not looked for again.
    for (const Failure& failure : m_failures) {
        if (failure.name == id && failure.open == open)
            return Found::Unclosed;
    }

    TagIndex::Name& entry = idx.names[size_t(id)];
    const auto& openings = entry.openings;
    const auto& closings = entry.closings;
    size_t nextOpening = openingAt + 1;
    size_t nextClosing = seek(closings, entry.closingHint, open + 1);
    qsizetype depth = 1;
    for (;;) {
        quint32 o = nextOpening < openings.size() ? openings[nextOpening] : kNoTag;
        quint32 c = nextClosing < closings.size() ? closings[nextClosing] : kNoTag;
        if (o >= m_endTag)
            o = kNoTag;
        if (c >= m_endTag)
            c = kNoTag;
        if (o == kNoTag && c == kNoTag) {
            rememberFailure(id, open);
            return Found::Unclosed;
        }
        if (o < c) {
            if (const Hole* hole = holeAt(o)) {
                nextOpening = size_t(std::lower_bound(openings.begin() + qsizetype(nextOpening),
                                                      openings.end(), hole->endTag) -
                                     openings.begin());
                continue;
            }
            ++depth;
            ++nextOpening;
        } else {
            if (const Hole* hole = holeAt(c)) {
                nextClosing = size_t(std::lower_bound(closings.begin() + qsizetype(nextClosing),
                                                      closings.end(), hole->endTag) -
                                     closings.begin());
                continue;
            }
            if (--depth == 0) {
                element.close = c;
                entry.closingHint = nextClosing + 1;
                return Found::Element;
            }
            ++nextClosing;
        }
    }
}

QByteArray TagSource::liveText(quint32 fromByte, quint32 toByte, quint32 fromTag) const
{
    if (fromByte >= toByte)
        return {};
    const char* data = m_index->data();
    QByteArray result;
    quint32 pos = fromByte;
    auto it = m_holes.lower_bound(fromTag);
    for (; it != m_holes.end() && it->second.beginByte < toByte; ++it) {
        if (it->second.endByte <= pos)
            continue;
        if (it->second.beginByte > pos)
            result.append(data + pos, it->second.beginByte - pos);
        pos = std::max(pos, it->second.endByte);
    }
    if (pos < toByte)
        result.append(data + pos, toByte - pos);
    return result;
}

bool TagSource::liesWhole(quint32 fromByte, quint32 toByte, quint32 fromTag, quint32 toTag) const
{
    auto it = m_holes.lower_bound(fromTag);
    const bool holeInside = it != m_holes.end() && it->first < toTag;
    return !holeInside && !m_index->hasEscapes(fromByte, toByte);
}

TagContent TagSource::contentOf(quint32 firstTag, quint32 endTag, quint32 beginByte,
                                quint32 endByte) const
{
    TagContent content;
    if (liesWhole(beginByte, endByte, firstTag, endTag)) {
        content.m_keep = m_index;
        content.m_view = QByteArrayView(m_index->data() + beginByte, endByte - beginByte);
        return content;
    }
    content.m_owned = unescapeTagText(liveText(beginByte, endByte, firstTag));
    content.m_view = content.m_owned;
    return content;
}

bool TagSource::childNeedsOwnText(quint32 firstTag, quint32 endTag, quint32 beginByte,
                                  quint32 endByte) const
{
    // Unescaping makes brackets of "&le;" and "&ge;": the nested text has other tags then.
    if (m_index->hasEscapes(beginByte, endByte))
        return true;
    // Text on both sides of a removed element joins up: a '<' left open before it or an '&'
    // just before it may become a tag or an escape in the joined text.
    const char* data = m_index->data();
    quint32 previousEnd = beginByte;
    for (auto it = m_holes.lower_bound(firstTag); it != m_holes.end() && it->first < endTag; ++it) {
        quint32 pos = it->second.beginByte;
        for (int back = 0;; ++back) {
            if (pos == beginByte)
                break;
            // Another removed element just before: rare, and not worth following.
            if (pos == previousEnd)
                return true;
            const char c = data[--pos];
            if (c == '>')
                break;
            if (c == '<' || (c == '&' && back < 3))
                return true;
        }
        previousEnd = it->second.endByte;
    }
    return false;
}

TagSource TagSource::childSource(quint32 firstTag, quint32 endTag, quint32 beginByte,
                                 quint32 endByte) const
{
    if (childNeedsOwnText(firstTag, endTag, beginByte, endByte))
        return TagSource(unescapeTagText(liveText(beginByte, endByte, firstTag)));
    TagSource child(m_index, beginByte, endByte, firstTag, endTag);
    for (auto it = m_holes.lower_bound(firstTag); it != m_holes.end() && it->first < endTag; ++it)
        child.m_holes.insert(*it);
    return child;
}

void TagSource::remove(quint32 firstTag, quint32 endTag, quint32 beginByte, quint32 endByte)
{
    ++m_takeCount;
    // A removal that takes a tag of a name that failed may change how that name reads.
    if (!m_failures.empty()) {
        TagIndex& idx = index();
        std::erase_if(m_failures, [&](const Failure& failure) {
            const TagIndex::Name& entry = idx.names[size_t(failure.name)];
            for (const auto* list : {&entry.openings, &entry.closings}) {
                auto it = std::lower_bound(list->begin(), list->end(), firstTag);
                if (it != list->end() && *it < endTag)
                    return true;
            }
            return false;
        });
    }
    // Reading from the front, as readers mostly do, only moves the front.
    if (beginByte == m_beginByte && firstTag == m_firstTag) {
        m_beginByte = endByte;
        m_firstTag = endTag;
        for (auto it = m_holes.begin();
             it != m_holes.end() && it->second.beginByte <= m_beginByte;) {
            m_beginByte = std::max(m_beginByte, it->second.endByte);
            m_firstTag = std::max(m_firstTag, it->second.endTag);
            it = m_holes.erase(it);
        }
        return;
    }
    auto it = m_holes.lower_bound(firstTag);
    if (it != m_holes.begin()) {
        auto before = std::prev(it);
        if (before->second.endByte >= beginByte) {
            Hole& hole = before->second;
            hole.endTag = std::max(hole.endTag, endTag);
            hole.endByte = std::max(hole.endByte, endByte);
            while (it != m_holes.end() && it->second.beginByte <= hole.endByte) {
                hole.endTag = std::max(hole.endTag, it->second.endTag);
                hole.endByte = std::max(hole.endByte, it->second.endByte);
                it = m_holes.erase(it);
            }
            return;
        }
    }
    Hole hole{endTag, beginByte, endByte};
    while (it != m_holes.end() && it->second.beginByte <= hole.endByte) {
        hole.endTag = std::max(hole.endTag, it->second.endTag);
        hole.endByte = std::max(hole.endByte, it->second.endByte);
        it = m_holes.erase(it);
    }
    m_holes.emplace_hint(it, firstTag, hole);
}

QByteArray TagSource::text() const
{
    index();
    return liveText(m_beginByte, m_endByte, m_firstTag);
}

bool TagSource::isBlank() const
{
    const char* data = m_index->data();
    quint32 pos = m_beginByte;
    for (const auto& [first, hole] : m_holes) {
        for (; pos < hole.beginByte; ++pos) {
            if (!isBlankByte(data[pos]))
                return false;
        }
        pos = std::max(pos, hole.endByte);
    }
    for (; pos < m_endByte; ++pos) {
        if (!isBlankByte(data[pos]))
            return false;
    }
    return true;
}

bool TagSource::isEmpty() const
{
    quint32 pos = m_beginByte;
    for (const auto& [first, hole] : m_holes) {
        if (pos < hole.beginByte)
            return false;
        pos = std::max(pos, hole.endByte);
    }
    return pos >= m_endByte;
}

TagSource::Found TagSource::tryTakeContent(QByteArrayView name, TagContent& content)
{
    Element element;
    const Found found = findElement(name, false, element);
    if (found != Found::Element)
        return found;
    const TagIndex& idx = index();
    const TagIndex::Tag& opening = idx.tags[element.open];
    const TagIndex::Tag& closing = idx.tags[element.close];
    content = contentOf(element.open + 1, element.close, opening.end, closing.begin);
    remove(element.open, element.close + 1, opening.begin, closing.end);
    return found;
}

TagSource::Found TagSource::tryTakeSource(QByteArrayView name, TagSource& source)
{
    Element element;
    const Found found = findElement(name, false, element);
    if (found != Found::Element)
        return found;
    const TagIndex& idx = index();
    const TagIndex::Tag& opening = idx.tags[element.open];
    const TagIndex::Tag& closing = idx.tags[element.close];
    source = childSource(element.open + 1, element.close, opening.end, closing.begin);
    remove(element.open, element.close + 1, opening.begin, closing.end);
    return found;
}

TagContent TagSource::takeContent(QByteArrayView name)
{
    TagContent content;
    if (tryTakeContent(name, content) == Found::Unclosed)
        throw formatError(name);
    return content;
}

QByteArray TagSource::take(QByteArrayView name)
{
    return takeContent(name).toByteArray();
}

TagSource TagSource::takeSource(QByteArrayView name)
{
    TagSource source;
    if (tryTakeSource(name, source) == Found::Unclosed)
        throw formatError(name);
    return source;
}

QByteArray TagSource::takeUnclosed(QByteArrayView name)
{
    Element element;
    if (findElement(name, true, element) != Found::Element)
        return {};
    const TagIndex::Tag& opening = index().tags[element.open];
    QByteArray content = unescapeTagText(liveText(opening.end, m_endByte, element.open + 1));
    remove(element.open, m_endTag, opening.begin, m_endByte);
    return content;
}

TagSource TagSource::takeUnclosedSource(QByteArrayView name)
{
    Element element;
    if (findElement(name, true, element) != Found::Element)
        return {};
    const TagIndex::Tag& opening = index().tags[element.open];
    TagSource child = childSource(element.open + 1, m_endTag, opening.end, m_endByte);
    remove(element.open, m_endTag, opening.begin, m_endByte);
    return child;
}

bool TagSource::flatChildren(std::vector<Child>& children) const
{
    children.clear();
    const TagIndex& idx = index();
    if (!m_holes.empty() || m_firstTag > m_endTag || (m_endTag - m_firstTag) % 2 != 0)
        return false;
    for (quint32 tag = m_firstTag; tag < m_endTag; tag += 2) {
        const TagIndex::Tag& opening = idx.tags[tag];
        const TagIndex::Tag& closing = idx.tags[tag + 1];
        if (opening.closing || !closing.closing || opening.name != closing.name)
            return false;
    }
    children.reserve((m_endTag - m_firstTag) / 2);
    for (quint32 tag = m_firstTag; tag < m_endTag; tag += 2) {
        const TagIndex::Tag& opening = idx.tags[tag];
        const TagIndex::Tag& closing = idx.tags[tag + 1];
        children.push_back({idx.names[size_t(opening.name)].bytes,
                            contentOf(tag + 1, tag + 1, opening.end, closing.begin)});
    }
    return true;
}

QByteArray TagSource::firstElementName()
{
    const TagIndex& idx = index();
    quint32 tag = m_firstTag;
    while (const Hole* hole = holeAt(tag))
        tag = hole->endTag;
    if (tag >= m_endTag || idx.tags[tag].closing)
        return {};
    return idx.names[size_t(idx.tags[tag].name)].bytes.toByteArray();
}

qsizetype TagSource::countOpenings(QByteArrayView name)
{
    const TagIndex& idx = index();
    const int id = idx.nameId(name);
    if (id < 0)
        return 0;
    const auto& openings = idx.names[size_t(id)].openings;
    const auto countBetween = [&openings](quint32 from, quint32 to) {
        return std::lower_bound(openings.begin(), openings.end(), to) -
               std::lower_bound(openings.begin(), openings.end(), from);
    };
    qsizetype count = countBetween(m_firstTag, m_endTag);
    for (const auto& [first, hole] : m_holes)
        count -= countBetween(first, hole.endTag);
    return count;
}

TagSource TagSource::withoutLineBreaks() const
{
    index();
    const char* data = m_index->data();
    bool lineBreaks = false;
    quint32 pos = m_beginByte;
    const auto scan = [&](quint32 from, quint32 to) {
        // A CR LF pair may also form across a removed element.
        for (quint32 at = from; at < to && !lineBreaks; ++at)
            lineBreaks = data[at] == '\r' || data[at] == '\n';
    };
    for (const auto& [first, hole] : m_holes) {
        scan(pos, hole.beginByte);
        pos = std::max(pos, hole.endByte);
    }
    scan(pos, m_endByte);
    if (!lineBreaks)
        return *this;
    QByteArray text = liveText(m_beginByte, m_endByte, m_firstTag);
    text.replace("\r\n", "");
    return TagSource(text);
}

namespace {

// Format errors met by the reading primitives on this thread, so that a reader can tell whether
// a document was whole.
thread_local int t_tagFormatErrors = 0;
thread_local int t_tagFormatErrorsMet = 0;
thread_local int t_reportScopes = 0;
thread_local bool t_reportedInScope = false;

void formatErrorMet(QByteArrayView name)
{
    ++t_tagFormatErrors;
    // Building the message costs more than finding the error again: only for a report.
    if (t_reportScopes > 0 && t_reportedInScope) {
        ++t_tagFormatErrorsMet;
        return;
    }
    reportTagFormatError(
        TagFormatError("Invalid XML when reading tag " + name.toByteArray().toStdString() + ">"));
}

} // namespace

int TagFormatErrors()
{
    return t_tagFormatErrors;
}

int TagFormatErrorsMet()
{
    return t_tagFormatErrorsMet;
}

void reportTagFormatError(const TagFormatError& error)
{
    ++t_tagFormatErrorsMet;
    if (t_reportScopes > 0) {
        if (t_reportedInScope)
            return;
        t_reportedInScope = true;
    }
    ReportException(error, 7);
}

TagReportScope::TagReportScope()
{
    if (t_reportScopes++ == 0)
        t_reportedInScope = false;
}

TagReportScope::~TagReportScope()
{
    --t_reportScopes;
}

QByteArray ReadTagBytes(TagSource& source, const QString& name)
{
    return ReadTagContent(source, name).toByteArray();
}

TagContent ReadTagContent(TagSource& source, const QString& name)
{
    const TagName trimmed(name);
    TagContent content;
    if (source.tryTakeContent(trimmed.view(), content) == TagSource::Found::Unclosed)
        formatErrorMet(trimmed.view());
    return content;
}

TagSource ReadTagSource(TagSource& source, const QString& name)
{
    const TagName trimmed(name);
    TagSource element;
    if (source.tryTakeSource(trimmed.view(), element) == TagSource::Found::Unclosed)
        formatErrorMet(trimmed.view());
    return element;
}

TagSource ReadContainer(TagSource& source, const QString& name)
{
    const TagName trimmed(name);
    TagSource element;
    if (source.tryTakeSource(trimmed.view(), element) != TagSource::Found::Unclosed)
        return element;
    formatErrorMet(trimmed.view());
    return source.takeUnclosedSource(trimmed.view());
}

QByteArray ReadContainerBytes(TagSource& source, const QString& name)
{
    const TagName trimmed(name);
    try {
        return source.take(trimmed.view());
    } catch (const TagFormatError&) {
        formatErrorMet(trimmed.view());
        return source.takeUnclosed(trimmed.view());
    }
}

QString tagText(QByteArrayView text)
{
    if (text.isEmpty())
        return {};
    if (isAscii(text))
        return QString::fromLatin1(text.data(), text.size());
    return fromAnsi(text.toByteArray());
}

QString ReadTag(TagSource& source, const QString& name)
{
    return tagText(ReadTagContent(source, name).view());
}

int ReadTagInt(TagSource& source, const QString& name)
{
    return tagInteger(ReadTagContent(source, name).view());
}

int tagInteger(QByteArrayView text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '-'))
            return -1;
    }
    if (text.isEmpty())
        return -1;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size())
        throw ConvertError("'" + text.toByteArray().toStdString() +
                           "' is not a valid integer value");
    return value;
}

bool ReadTagBool(TagSource& source, const QString& name)
{
    return ReadTagContent(source, name).view() == "1";
}

namespace {

bool isBase64Byte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Decoding goes through OpenSSL's block decoder in pieces of this many characters: Qt's own
// decoder reads about 80 MB a second, too slow for documents full of pictures.
constexpr qsizetype kDecodeChunk = 64 * 1024;

// Characters gathered for decoding: a buffer of fixed size, filled from the front.
struct Gathered
{
    explicit Gathered(qsizetype capacity) : data(new char[size_t(capacity)]) {}
    void append(const char* bytes, qsizetype count)
    {
        memcpy(data.get() + size, bytes, size_t(count));
        size += count;
    }
    QByteArrayView view() const { return QByteArrayView(data.get(), size); }
    std::unique_ptr<char[]> data;
    qsizetype size = 0;
};

// Appends the alphabet characters of the text, with the fast way for lines of the alphabet
// separated by CR LF; false when something else is in there.
bool gatherLines(QByteArrayView text, Gathered& out)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        const char* cr = static_cast<const char*>(memchr(data + pos, '\r', size_t(size - pos)));
        const qsizetype stop = cr ? cr - data : size;
        out.append(data + pos, stop - pos);
        if (!cr)
            break;
        if (stop + 1 >= size || data[stop + 1] != '\n')
            return false;
        pos = stop + 2;
    }
    return true;
}

void gatherAlphabet(QByteArrayView text, Gathered& out)
{
    for (char c : text) {
        if (isBase64Byte(static_cast<unsigned char>(c)))
            out.data[size_t(out.size++)] = c;
    }
}

int decodeBlock(char* bytes, const Gathered& characters, qsizetype count)
{
    if (count == 0)
        return 0;
    return EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes),
                           reinterpret_cast<const unsigned char*>(characters.data.get()),
                           int(count));
}

} // namespace

bool decodeBase64Into(QByteArrayView text, const std::function<bool(QByteArrayView)>& sink)
{
    // Room for a piece and the up to three characters carried over from the one before.
    Gathered characters(kDecodeChunk + 4);
    QByteArray bytes(kDecodeChunk / 4 * 3 + 3, Qt::Uninitialized);
    for (qsizetype pos = 0; pos < text.size(); pos += kDecodeChunk) {
        const QByteArrayView piece = text.sliced(pos, std::min(kDecodeChunk, text.size() - pos));
        const qsizetype carried = characters.size;
        int decoded = -1;
        qsizetype whole = 0;
        // OpenSSL would take '=' anywhere as zero bits; here it is skipped like any other
        // character outside the alphabet.
        if (gatherLines(piece, characters) && !characters.view().sliced(carried).contains('=')) {
            whole = characters.size / 4 * 4;
            decoded = decodeBlock(bytes.data(), characters, whole);
        }
        if (decoded != whole / 4 * 3) {
            // Something outside the alphabet: take the characters one by one.
            const QByteArray before(characters.data.get(), carried);
            characters.size = 0;
            gatherAlphabet(before, characters);
            gatherAlphabet(piece, characters);
            whole = characters.size / 4 * 4;
            decoded = decodeBlock(bytes.data(), characters, whole);
            if (decoded != whole / 4 * 3)
                return false;
        }
        if (decoded > 0 && !sink(QByteArrayView(bytes.constData(), decoded)))
            return false;
        memmove(characters.data.get(), characters.data.get() + whole,
                size_t(characters.size - whole));
        characters.size -= whole;
    }
    // The last two or three characters give one or two bytes; a single one gives none.
    Gathered tail(8);
    gatherAlphabet(characters.view(), tail);
    if (tail.size >= 2) {
        const QByteArray last = QByteArray::fromBase64(tail.view().toByteArray());
        if (!sink(last))
            return false;
    }
    return true;
}

QByteArray decodeFileBase64(QByteArrayView text)
{
    QByteArray result;
    result.reserve(text.size() / 4 * 3 + 3);
    decodeBase64Into(text, [&result](QByteArrayView bytes) {
        result.append(bytes);
        return true;
    });
    return result;
}

namespace {

bool decodeIntoFile(QByteArrayView base64, QFile& file)
{
    return decodeBase64Into(base64, [&file](QByteArrayView bytes) {
        return file.write(bytes.data(), bytes.size()) == bytes.size();
    });
}

bool isBlankText(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), isBlankByte);
}

} // namespace

QString ReadTagFile(TagSource& source, const QString& name, const QString& targetPath)
{
    try {
        const TagContent content = ReadTagContent(source, name);
        QFile::remove(targetPath);
        if (isBlankText(content.view()))
            return targetPath;
        QFile file(targetPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        if (!decodeIntoFile(content.view(), file))
            return {};
        return targetPath;
    } catch (const std::exception&) {
        return {};
    }
}

namespace {

// A stored path names a file on the machine that saved it; only its last part is used here, and
// never as anything but a plain name inside our own folder.
QString safeFileName(const QString& storedPath, const QString& fallbackName)
{
    QString name = fileNamePart(storedPath);
    name.replace(QChar(0), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = fallbackName.isEmpty() ? QStringLiteral("file") : fallbackName;
    return name;
}

// Files with the same content share a folder, so reading the same document again gives the same
// paths; the name is what keeps two different pictures of the same name apart. The folder name
// is a keyed hash of the bytes, 128 bits with keys of this process: the folder is this process's
// own, and nobody can make another picture land in it without knowing the keys.
constexpr QLatin1StringView kNothingStoredFolder("none");

class ContentHash
{
public:
    // The bytes go in blocks of this size whatever pieces they come in, so that the same bytes
    // give the same name however their Base64 was laid out.
    static constexpr qsizetype kBlock = 64 * 1024;

    ContentHash() { m_block.reserve(kBlock); }

    // Hands each full block to the writer as well; false when it refused one.
    template <typename Writer> bool add(QByteArrayView bytes, Writer&& write)
    {
        while (!bytes.isEmpty()) {
            const qsizetype room = kBlock - m_block.size();
            const qsizetype taken = std::min(room, bytes.size());
            m_block.append(bytes.data(), taken);
            bytes = bytes.sliced(taken);
            if (m_block.size() == kBlock && !flush(write))
                return false;
        }
        return true;
    }
    template <typename Writer> bool flush(Writer&& write)
    {
        if (m_block.isEmpty())
            return true;
        for (size_t i = 0; i < m_state.size(); ++i)
            m_state[i] =
                qHashBits(m_block.constData(), size_t(m_block.size()), m_state[i] ^ keys()[i]);
        const bool written = write(QByteArrayView(m_block));
        m_block.clear();
        return written;
    }
    QString folderName() const
    {
        QString name;
        for (size_t value : m_state)
            name += QStringLiteral("%1").arg(quint64(value), 16, 16, QLatin1Char('0'));
        return name;
    }

private:
    static const std::array<size_t, 2>& keys()
    {
        static const std::array<size_t, 2> k = [] {
            std::array<size_t, 2> values{};
            for (size_t& key : values)
                key = size_t(QRandomGenerator::system()->generate64());
            return values;
        }();
        return k;
    }

    QByteArray m_block;
    std::array<size_t, 2> m_state{};
};

} // namespace

QString TempFileKeepingName(const QString& path)
{
    for (;;) {
        const QString folder = QStringLiteral("f%1").arg(QRandomGenerator::global()->generate64(),
                                                         16, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(PrivateTemp::sessionFolder() + folder))
            return PrivateTemp::sessionSubFolder(folder) + safeFileName(path, QString());
    }
}

QString extractBase64File(QByteArrayView base64, const QString& storedPath,
                          const QString& fallbackName)
{
    if (storedPath.isEmpty() && fallbackName.isEmpty())
        return {};
    const QString fileName = safeFileName(storedPath, fallbackName);
    if (isBlankText(base64))
        return PrivateTemp::sessionFolder() + kNothingStoredFolder + QLatin1Char('/') + fileName;
    // Decoded once, straight into a file of its own; it moves to its folder, named after its
    // bytes, only once it is complete, so a file found there is always whole.
    const QString partial = TempFileName(QStringLiteral(".part"));
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    ContentHash hash;
    const auto write = [&file](QByteArrayView bytes) {
        return file.write(bytes.data(), bytes.size()) == bytes.size();
    };
    bool written =
        decodeBase64Into(base64, [&](QByteArrayView bytes) { return hash.add(bytes, write); });
    written = written && hash.flush(write);
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(partial);
        return {};
    }
    const QString path = PrivateTemp::sessionSubFolder(hash.folderName()) + fileName;
    // Undo and redo read the same pictures again and again: the file already there stays.
    const QFileInfo existing(path);
    if (existing.isFile() && !existing.isSymLink()) {
        QFile::remove(partial);
        return path;
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return {};
    }
    return path;
}

QString ExtractTagFile(TagSource& source, const QString& name, const QString& storedPath,
                       const QString& fallbackName)
{
    try {
        const TagContent content = ReadTagContent(source, name);
        if (EmbeddedFiles::deferring() && !isBlankText(content.view()) &&
            !(storedPath.isEmpty() && fallbackName.isEmpty()))
            return EmbeddedFiles::defer(content, safeFileName(storedPath, fallbackName));
        return extractBase64File(content.view(), storedPath, fallbackName);
    } catch (const std::exception&) {
        return {};
    }
}

bool normalisedRange(const QByteArray& bytes, qsizetype& begin, qsizetype& end)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype pos = 0; pos < size;) {
        const char* lf = static_cast<const char*>(memchr(data + pos, '\n', size_t(size - pos)));
        if (!lf)
            break;
        if (lf == data || lf[-1] != '\r')
            return false;
        pos = lf - data + 1;
    }
    for (qsizetype pos = 0; pos < size;) {
        const char* cr = static_cast<const char*>(memchr(data + pos, '\r', size_t(size - pos)));
        if (!cr)
            break;
        if (cr - data + 1 >= size || cr[1] != '\n')
            return false;
        pos = cr - data + 2;
    }
    begin = 0;
    end = size;
    while (begin < end && isBlankByte(data[begin]))
        ++begin;
    while (end > begin && isBlankByte(data[end - 1]))
        --end;
    return true;
}

QByteArray NormaliseTextLines(const QByteArray& bytes)
{
    qsizetype begin = 0;
    qsizetype end = 0;
    if (normalisedRange(bytes, begin, end))
        return begin == 0 && end == bytes.size() ? bytes : bytes.mid(begin, end - begin);
    QByteArray result;
    result.reserve(bytes.size() + bytes.size() / 64);
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype lineStart = 0;
    auto appendLine = [&](qsizetype from, qsizetype to) {
        // A CR that does not end a line is dropped.
        qsizetype pos = from;
        while (pos < to) {
            const char* cr = static_cast<const char*>(memchr(data + pos, '\r', to - pos));
            const qsizetype stop = cr ? cr - data : to;
            result.append(data + pos, stop - pos);
            pos = stop + 1;
        }
        result += "\r\n";
    };
    while (lineStart < size) {
        const char* lf = static_cast<const char*>(memchr(data + lineStart, '\n', size - lineStart));
        if (!lf) {
            appendLine(lineStart, size);
            break;
        }
        const qsizetype lineEnd = lf - data;
        appendLine(lineStart, lineEnd);
        lineStart = lineEnd + 1;
    }
    return trimControl(result);
}

QByteArray ReadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open file " + path.toStdString());
    return NormaliseTextLines(file.readAll());
}

// --- utilities -----------------------------------------------------------------------------

bool IsNumber(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

bool IsNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')))
            return false;
    }
    return true;
}

int boundedLastIndex(int statedLast, qsizetype available)
{
    if (statedLast < -1)
        return -1;
    return static_cast<int>(std::min<qsizetype>(statedLast, available - 1));
}

int toIntegerOrThrow(const QByteArray& text)
{
    int value = 0;
    const char* begin = text.constData();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        throw ConvertError("'" + text.toStdString() + "' is not a valid integer value");
    return value;
}

QString TempFolder()
{
    return Folders::tempFolder();
}

QString TempFileName(const QString& suffix)
{
    // Random names are this process's scratch files: they go where the process cleans up.
    return PrivateTemp::sessionFolder() +
           QString::number(QRandomGenerator::global()->bounded(100000000)) + suffix;
}

namespace {

struct Placeholder
{
    const char* text;
    QString (*folder)();
};

QString programFolderWithSeparator()
{
    return Folders::builderFolder();
}

} // namespace

QString ExpandPathPlaceholders(const QString& path)
{
    static const Placeholder kPlaceholders[] = {
        {"[program files]", &Folders::programFilesFolder},
        {"[my documents]", &Folders::documentsFolder},
        {"[all users documents]", &Folders::allUsersDocumentsFolder},
        {"[program folder]", &programFolderWithSeparator},
        {"[desktop]", &Folders::desktopFolder},
    };
    QString result = path;
    for (const Placeholder& placeholder : kPlaceholders) {
        const QString text = QString::fromLatin1(placeholder.text);
        if (!path.contains(text, Qt::CaseInsensitive))
            continue;
        // File names on this platform are case-sensitive, so only the placeholder itself is
        // matched without regard to case; the rest of the path keeps its spelling.
        result = path;
        result.replace(text, placeholder.folder(), Qt::CaseInsensitive);
    }
    if (result.endsWith(QLatin1Char('/')) || result.endsWith(QLatin1Char('\\')))
        result.chop(1);
    result.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    result.replace(QStringLiteral("://"), QStringLiteral("#1459"));
    result.replace(QStringLiteral("//"), QStringLiteral("/"));
    result.replace(QStringLiteral("#1459"), QStringLiteral("://"));
    return result;
}

QString fileNamePart(const QString& path)
{
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QString fileExtension(const QString& path)
{
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QByteArray trimControl(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

QString trimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace kivo

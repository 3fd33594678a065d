#include "model/GlobalFunctionsU.h"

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

#include <charconv>

namespace kivo {

// --- 8-bit text ----------------------------------------------------------------------------

// Opening a converter by name is costly and documents convert many small values, so each
// thread keeps one of each and resets it between texts.
QByteArray toAnsi(const QString& text)
{
    if (text.isEmpty())
        return {};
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

TagWriter::TagWriter(QIODevice& device) : m_device(device)
{
    m_buffer.reserve(kWriteBufferSize);
}

TagWriter::~TagWriter()
{
    // Flushing here may fail; the owner flushes explicitly before closing to see that.
    if (!m_buffer.isEmpty())
        m_device.write(m_buffer);
}

void TagWriter::write(const QByteArray& bytes)
{
    m_written += bytes.size();
    if (bytes.size() >= kWriteBufferSize) {
        flush();
        if (m_device.write(bytes) != bytes.size())
            throw WriteError("Cannot write to " + m_device.errorString().toStdString());
        return;
    }
    m_buffer += bytes;
    if (m_buffer.size() >= kWriteBufferSize)
        flush();
}

void TagWriter::write(const char* bytes)
{
    write(QByteArray::fromRawData(bytes, qstrlen(bytes)));
}

void TagWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (m_device.write(m_buffer) != m_buffer.size())
        throw WriteError("Cannot write: " + m_device.errorString().toStdString());
    m_buffer.clear();
}

namespace {

QByteArray tagName(const QString& name)
{
    return toAnsi(trimControl(name));
}

void writeElement(TagWriter& out, const QByteArray& name, const QByteArray& content)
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
    writeElement(out, tagName(name), escapeTagText(toAnsi(text)));
}

void WriteTagInt(TagWriter& out, const QString& name, qint64 value)
{
    writeElement(out, tagName(name), QByteArray::number(value));
}

void WriteTagBool(TagWriter& out, const QString& name, bool value)
{
    writeElement(out, tagName(name), value ? "1" : "0");
}

void WriteTagFile(TagWriter& out, const QString& name, const QString& path)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    writeElement(out, tagName(name), encodeFileBase64(file.readAll()));
}

QByteArray encodeFileBase64(const QByteArray& bytes)
{
    const QByteArray plain = bytes.toBase64();
    constexpr qsizetype kLine = 76;
    QByteArray result;
    result.reserve(plain.size() + plain.size() / kLine * 2 + 2);
    for (qsizetype pos = 0; pos < plain.size(); pos += kLine) {
        const qsizetype length = std::min(kLine, plain.size() - pos);
        result.append(plain.constData() + pos, length);
        if (length == kLine)
            result += "\r\n";
    }
    return result;
}

QByteArray decodeFileBase64(const QByteArray& text)
{
    // Qt's decoder skips every character outside the alphabet (line breaks included).
    return QByteArray::fromBase64(text);
}

// --- reading -------------------------------------------------------------------------------

TagSource::TagSource(QByteArray text) : m_text(std::move(text)) {}

void TagSource::ensureIndexed()
{
    if (m_indexed)
        return;
    m_indexed = true;
    const char* data = m_text.constData();
    const int size = static_cast<int>(m_text.size());
    int pos = 0;
    while (pos < size) {
        const char* lt = static_cast<const char*>(memchr(data + pos, '<', size - pos));
        if (!lt)
            break;
        const int begin = static_cast<int>(lt - data);
        int scan = begin + 1;
        while (scan < size && data[scan] != '>' && data[scan] != '<')
            ++scan;
        if (scan >= size)
            break;
        if (data[scan] == '<') {
            pos = scan; // the next '<' may open a real tag
            continue;
        }
        Tag tag;
        tag.begin = begin;
        tag.end = scan + 1;
        tag.closing = begin + 1 < scan && data[begin + 1] == '/';
        tag.hash = qHash(QByteArrayView(data + tag.nameBegin(), tag.nameLength()));
        m_tags.push_back(tag);
        pos = scan + 1;
    }
}

bool TagSource::tagIs(const Tag& tag, const QByteArray& name, uint hash, bool closing) const
{
    return !tag.removed && tag.closing == closing && tag.hash == hash &&
           tag.nameLength() == name.size() &&
           memcmp(m_text.constData() + tag.nameBegin(), name.constData(), name.size()) == 0;
}

size_t& TagSource::cursorFor(const QByteArray& name, uint hash)
{
    // Readers ask for a few dozen names per source at most; a flat list beats a tree here.
    for (Cursor& cursor : m_cursors) {
        if (cursor.hash == hash && cursor.name == name)
            return cursor.next;
    }
    m_cursors.push_back({name, hash, 0});
    return m_cursors.back().next;
}

qsizetype TagSource::countOpenings(const QByteArray& name)
{
    ensureIndexed();
    const uint hash = qHash(QByteArrayView(name));
    qsizetype count = 0;
    for (size_t i = cursorFor(name, hash); i < m_tags.size(); ++i) {
        if (tagIs(m_tags[i], name, hash, false))
            ++count;
    }
    return count;
}

QByteArray TagSource::liveText(int from, int to) const
{
    if (from >= to)
        return {};
    QByteArray result;
    int pos = from;
    auto it = m_removed.upper_bound(from);
    if (it != m_removed.begin()) {
        auto before = std::prev(it);
        if (before->second > pos)
            pos = before->second;
    }
    for (; it != m_removed.end() && it->first < to; ++it) {
        if (it->first > pos)
            result.append(m_text.constData() + pos, it->first - pos);
        pos = std::max(pos, it->second);
    }
    if (pos < to)
        result.append(m_text.constData() + pos, to - pos);
    return result;
}

void TagSource::removeRange(int begin, int end, size_t firstTag, size_t lastTag)
{
    for (size_t i = firstTag; i <= lastTag && i < m_tags.size(); ++i)
        m_tags[i].removed = true;
    // Merge with neighbouring ranges so the map stays small for sequential reads.
    auto it = m_removed.lower_bound(begin);
    if (it != m_removed.begin()) {
        auto before = std::prev(it);
        if (before->second >= begin) {
            begin = before->first;
            end = std::max(end, before->second);
            it = m_removed.erase(before);
        }
    }
    while (it != m_removed.end() && it->first <= end) {
        end = std::max(end, it->second);
        it = m_removed.erase(it);
    }
    m_removed.emplace(begin, end);
}

QByteArray TagSource::text() const
{
    return liveText(0, static_cast<int>(m_text.size()));
}

bool TagSource::isBlank() const
{
    const auto isBlankByte = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    int pos = 0;
    for (const auto& [begin, end] : m_removed) {
        for (; pos < begin; ++pos) {
            if (!isBlankByte(m_text[pos]))
                return false;
        }
        pos = std::max(pos, end);
    }
    for (; pos < m_text.size(); ++pos) {
        if (!isBlankByte(m_text[pos]))
            return false;
    }
    return true;
}

size_t TagSource::advanceToOpening(size_t& cursor, const QByteArray& name, uint hash) const
{
    // The cursor only moves forward, so a search never scans the same tags twice.
    while (cursor < m_tags.size() && !tagIs(m_tags[cursor], name, hash, false))
        ++cursor;
    return cursor;
}

QByteArray TagSource::take(const QByteArray& name)
{
    ensureIndexed();
    const uint hash = qHash(QByteArrayView(name));
    size_t& cursor = cursorFor(name, hash);
    const size_t open = advanceToOpening(cursor, name, hash);
    if (open >= m_tags.size())
        return {};

    int depth = 1;
    size_t close = open + 1;
    for (; close < m_tags.size(); ++close) {
        const Tag& tag = m_tags[close];
        if (tagIs(tag, name, hash, false)) {
            ++depth;
        } else if (tagIs(tag, name, hash, true)) {
            if (--depth == 0)
                break;
        }
    }
    if (close >= m_tags.size())
        throw TagFormatError("Invalid XML when reading tag " + name.toStdString() + ">");

    const Tag& opening = m_tags[open];
    const Tag& closing = m_tags[close];
    QByteArray content = liveText(opening.end, closing.begin);
    removeRange(opening.begin, closing.end, open, close);
    cursor = open + 1;
    ++m_takeCount;
    return unescapeTagText(content);
}

QByteArray TagSource::takeUnclosed(const QByteArray& name)
{
    ensureIndexed();
    const uint hash = qHash(QByteArrayView(name));
    size_t& cursor = cursorFor(name, hash);
    const size_t open = advanceToOpening(cursor, name, hash);
    if (open >= m_tags.size())
        return {};
    const Tag& opening = m_tags[open];
    const int end = static_cast<int>(m_text.size());
    QByteArray content = liveText(opening.end, end);
    removeRange(opening.begin, end, open, m_tags.size() - 1);
    cursor = m_tags.size();
    ++m_takeCount;
    return unescapeTagText(content);
}

QByteArray TagSource::firstElementName()
{
    ensureIndexed();
    for (const Tag& tag : m_tags) {
        if (tag.removed)
            continue;
        if (tag.closing)
            return {};
        return m_text.mid(tag.nameBegin(), tag.nameLength());
    }
    return {};
}

namespace {

// Format errors met by the reading primitives on this thread, so that a reader can tell whether
// a document was whole.
thread_local int t_tagFormatErrors = 0;

} // namespace

int TagFormatErrors()
{
    return t_tagFormatErrors;
}

QByteArray ReadTagBytes(TagSource& source, const QString& name)
{
    const QByteArray trimmed = tagName(name);
    try {
        return source.take(trimmed);
    } catch (const TagFormatError& error) {
        ++t_tagFormatErrors;
        ReportException(error, 7);
        return {};
    }
}

QByteArray ReadContainerBytes(TagSource& source, const QString& name)
{
    const QByteArray trimmed = tagName(name);
    try {
        return source.take(trimmed);
    } catch (const TagFormatError& error) {
        ++t_tagFormatErrors;
        ReportException(error, 7);
        return source.takeUnclosed(trimmed);
    }
}

QString ReadTag(TagSource& source, const QString& name)
{
    return fromAnsi(ReadTagBytes(source, name));
}

int ReadTagInt(TagSource& source, const QString& name)
{
    const QByteArray content = ReadTagBytes(source, name);
    if (!IsNumber(content))
        return -1;
    return toIntegerOrThrow(content);
}

bool ReadTagBool(TagSource& source, const QString& name)
{
    return ReadTagBytes(source, name) == "1";
}

QString ReadTagFile(TagSource& source, const QString& name, const QString& targetPath)
{
    try {
        const QByteArray content = ReadTagBytes(source, name);
        QFile::remove(targetPath);
        if (trimControl(content).isEmpty())
            return targetPath;
        QFile file(targetPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        const QByteArray bytes = decodeFileBase64(content);
        if (file.write(bytes) != bytes.size())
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

// Files with the same bytes share a folder, so reading the same document again gives the same
// paths; the name is what keeps two different pictures of the same name apart.
constexpr QLatin1StringView kNothingStoredFolder("none");

QString contentFolderName(const QByteArray& bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24));
}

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

QString ExtractTagFile(TagSource& source, const QString& name, const QString& storedPath,
                       const QString& fallbackName)
{
    try {
        const QByteArray content = ReadTagBytes(source, name);
        if (storedPath.isEmpty() && fallbackName.isEmpty())
            return {};
        const QString fileName = safeFileName(storedPath, fallbackName);
        if (trimControl(content).isEmpty())
            return PrivateTemp::sessionFolder() + kNothingStoredFolder + QLatin1Char('/') +
                   fileName;
        const QByteArray bytes = decodeFileBase64(content);
        const QString path = PrivateTemp::sessionSubFolder(contentFolderName(bytes)) + fileName;
        // Undo and redo read the same pictures again and again: an identical file stays.
        const QFileInfo existing(path);
        if (existing.isFile() && !existing.isSymLink() && existing.size() == bytes.size())
            return path;
        QFile::remove(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            file.write(bytes) != bytes.size())
            return {};
        return path;
    } catch (const std::exception&) {
        return {};
    }
}

QByteArray NormaliseTextLines(const QByteArray& bytes)
{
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

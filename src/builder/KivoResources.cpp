/*
 * Reads and rewrites a resource directory kept in a reserved section of a 64-bit little-endian ELF
 * executable. locateSection finds that section's byte range through the section header table and
 * its names; readFromExecutable reads the range and fromSectionBytes parses it into a list of
 * entries. find and put query and change that list in memory, where entries are keyed by type,
 * language and either name or number. writeToExecutable serializes the list with toSectionBytes,
 * padded to the section's exact size, and overwrites only that range, so the file's layout never
 * moves. Every failure is raised as a ResourceError whose message names the file.
 */
#include "builder/KivoResources.h"

#include <QFile>
#include <QtEndian>

#include <elf.h>

#include <cstddef>
#include <limits>
#include <optional>

namespace kivo {
namespace {

constexpr char kMagic[] = {'K', 'V', 'R', 'S'};
// fromSectionBytes refuses any directory whose version differs from this one.
constexpr quint16 kVersion = 1;
// Icon files and icon group directories share their 6-byte header; the group's entries are
// 14 bytes long.
constexpr qsizetype kIconHeaderSize = 6;
constexpr qsizetype kGroupEntrySize = 14;

[[noreturn]] void fail(const QString& message)
{
    throw ResourceError(message.toStdString());
}

template <typename T> T readLittleEndian(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

template <typename T> void appendLittleEndian(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// A named resource matches on type, language and name alone; its number is not compared. Unnamed
// resources have equal empty names, so their numbers decide.
bool sameKey(const KivoResource& a, const KivoResource& b)
{
    return a.type == b.type && a.language == b.language && a.name == b.name &&
           (a.isNamed() || a.id == b.id);
}

struct SectionRange
{
    quint64 offset = 0;
    quint64 size = 0;
};

// The fields of a section header that finding a section needs.
struct SectionHeader
{
    quint32 name = 0;
    quint32 type = 0;
    quint32 link = 0;
    quint64 offset = 0;
    quint64 size = 0;
};

// Reads entry index of a table of Elf64_Shdr records; index 3 starts at byte 3 × 64 = 192. The
// caller must pass a table that holds at least index + 1 entries.
SectionHeader sectionHeader(const QByteArray& table, quint64 index)
{
    const auto at = qsizetype(index * sizeof(Elf64_Shdr));
    const auto u32 = [&](std::size_t field) {
        return readLittleEndian<quint32>(table, at + qsizetype(field));
    };
    const auto u64 = [&](std::size_t field) {
        return readLittleEndian<quint64>(table, at + qsizetype(field));
    };
    return {u32(offsetof(Elf64_Shdr, sh_name)), u32(offsetof(Elf64_Shdr, sh_type)),
            u32(offsetof(Elf64_Shdr, sh_link)), u64(offsetof(Elf64_Shdr, sh_offset)),
            u64(offsetof(Elf64_Shdr, sh_size))};
}

// Reads exactly length bytes at offset; a range outside the file is the file's fault, not a
// short read, so both are reported as what they are.
QByteArray readAt(QFile& file, quint64 offset, quint64 length, const QString& what)
{
    const auto fileSize = quint64(file.size());
    // Comparing length with fileSize - offset instead of offset + length keeps a huge offset from
    // wrapping around and passing.
    if (offset > fileSize || length > fileSize - offset) {
        fail(QStringLiteral("%1 is damaged: its %2 lies outside the file")
                 .arg(file.fileName(), what));
    }
    QByteArray bytes;
    // A failed seek leaves bytes empty, so the length check below reports it as a read error.
    if (file.seek(qint64(offset)))
        bytes = file.read(qint64(length));
    if (quint64(bytes.size()) != length) {
        fail(QStringLiteral("%1 cannot be read: %2").arg(file.fileName(), file.errorString()));
    }
    return bytes;
}

// Finds the reserved section through the section header table and the section names. Every
// offset and size is checked against the file before it is used, so a damaged or foreign
// file ends here with an error instead of sending a write somewhere else.
SectionRange locateSection(QFile& file)
{
    const QString path = file.fileName();
    const auto fileSize = quint64(file.size());
    const auto notElf = [&] {
        fail(QStringLiteral("%1 is not a 64-bit little-endian ELF executable").arg(path));
    };
    if (fileSize < sizeof(Elf64_Ehdr))
        notElf();
    const QByteArray header = readAt(file, 0, sizeof(Elf64_Ehdr), QStringLiteral("header"));
    // Only 64-bit, little-endian, current-version ELF files pass, because every field below is
    // read as little-endian at the 64-bit offsets.
    if (!header.startsWith(ELFMAG) || header[EI_CLASS] != ELFCLASS64 ||
        header[EI_DATA] != ELFDATA2LSB || header[EI_VERSION] != EV_CURRENT) {
        notElf();
    }
    const auto fileType = readLittleEndian<quint16>(header, offsetof(Elf64_Ehdr, e_type));
    // Shared objects are accepted along with plain executables; position-independent executables
    // have this type.
    if (fileType != ET_EXEC && fileType != ET_DYN)
        notElf();

    const auto tableOffset = readLittleEndian<quint64>(header, offsetof(Elf64_Ehdr, e_shoff));
    const auto entrySize = readLittleEndian<quint16>(header, offsetof(Elf64_Ehdr, e_shentsize));
    quint64 count = readLittleEndian<quint16>(header, offsetof(Elf64_Ehdr, e_shnum));
    quint64 namesIndex = readLittleEndian<quint16>(header, offsetof(Elf64_Ehdr, e_shstrndx));
    const auto damaged = [&](const QString& why) {
        fail(QStringLiteral("The section table of %1 is damaged: %2").arg(path, why));
    };
    // A section table offset of zero means the file has no section table.
    if (tableOffset == 0)
        fail(QStringLiteral("%1 has no section table").arg(path));
    // sectionHeader steps through the table by sizeof(Elf64_Shdr), so any other entry size would
    // misread every entry.
    if (entrySize != sizeof(Elf64_Shdr))
        damaged(QStringLiteral("unexpected entry size %1").arg(entrySize));

    // Tables with very many sections keep the real count and the names' index in entry 0.
    if (count == 0 || namesIndex == SHN_XINDEX) {
        // Only entry 0 is read here: its size field holds the real section count and its link
        // field the real index of the names section.
        const SectionHeader first = sectionHeader(
            readAt(file, tableOffset, sizeof(Elf64_Shdr), QStringLiteral("section table")), 0);
        if (count == 0)
            count = first.size;
        if (namesIndex == SHN_XINDEX)
            namesIndex = first.link;
    }
    // Bounding the count by the file's size before multiplying keeps the table read from
    // overflowing; a 4096-byte file can hold at most 64 entries.
    if (count == 0 || count > fileSize / sizeof(Elf64_Shdr))
        damaged(QStringLiteral("%1 sections").arg(count));
    const QByteArray table =
        readAt(file, tableOffset, count * sizeof(Elf64_Shdr), QStringLiteral("section table"));
    // Index zero means the file names no section table of names.
    if (namesIndex == SHN_UNDEF || namesIndex >= count)
        damaged(QStringLiteral("no section names"));
    const SectionHeader namesHeader = sectionHeader(table, namesIndex);
    // A section without file bytes has an offset and size that describe no data, so its names
    // cannot be read from them.
    if (namesHeader.type == SHT_NOBITS)
        damaged(QStringLiteral("no section names"));
    const QByteArray names =
        readAt(file, namesHeader.offset, namesHeader.size, QStringLiteral("section names"));

    std::optional<SectionHeader> found;
    for (quint64 i = 0; i < count; ++i) {
        const SectionHeader section = sectionHeader(table, i);
        const quint64 nameOffset = section.name;
        // A name offset past the end of the names, or one with no terminating zero after it, gives
        // -1 and fails below.
        const qsizetype end =
            nameOffset < quint64(names.size()) ? names.indexOf('\0', qsizetype(nameOffset)) : -1;
        if (end < 0)
            damaged(QStringLiteral("section %1 has no name").arg(i));
        if (names.sliced(qsizetype(nameOffset), end - qsizetype(nameOffset)) !=
            kResourceSectionName) {
            continue;
        }
        // Two sections with this name leave it unclear which to rewrite, so the file is refused.
        if (found)
            damaged(QStringLiteral("two %1 sections").arg(kResourceSectionName));
        found = section;
    }
    if (!found) {
        fail(QStringLiteral("%1 has no %2 section; it is not a Kivo runtime stub")
                 .arg(path, kResourceSectionName));
    }
    if (found->type == SHT_NOBITS) {
        fail(QStringLiteral("The %1 section of %2 has no bytes in the file")
                 .arg(kResourceSectionName, path));
    }
    const SectionRange range{found->offset, found->size};
    if (range.offset > fileSize || range.size > fileSize - range.offset)
        damaged(QStringLiteral("the %1 section lies outside the file").arg(kResourceSectionName));
    // The section must at least hold the directory's header, or neither reading nor writing can
    // fit.
    if (range.size < quint64(KivoResources::kHeaderSize)) {
        fail(QStringLiteral("The %1 section of %2 is too small (%3 bytes)")
                 .arg(kResourceSectionName, path)
                 .arg(range.size));
    }
    return range;
}

// Returns a null image when the data cannot be decoded. groupEntry must point at a 14-byte group
// entry whose first 8 bytes are copied into the wrapper.
QImage decodeIconImage(const QByteArray& data, const char* groupEntry)
{
    static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
    // Entries that start with the PNG signature are whole PNG files and are decoded directly.
    if (data.startsWith(kPngSignature))
        return QImage::fromData(data, "PNG");
    // Anything else is a bitmap as icon files store it (header, colours, mask); Qt reads those
    // only from inside an icon file, so it gets a file with this one image.
    QByteArray file;
    // The wrapper's header is reserved 0, type 1 for icon and a count of 1.
    appendLittleEndian<quint16>(file, 0);
    appendLittleEndian<quint16>(file, 1);
    appendLittleEndian<quint16>(file, 1);
    file.append(groupEntry, 8); // width, height, colours, reserved, planes, bits per pixel
    appendLittleEndian<quint32>(file, quint32(data.size()));
    // The image data starts right after the 6-byte header and the one 16-byte entry, at byte 22.
    appendLittleEndian<quint32>(file, quint32(kIconHeaderSize + 16));
    file.append(data);
    return QImage::fromData(file, "ICO");
}

} // namespace

// Reads the version at byte 4, the entry count at byte 6 and the directory's used length at byte
// 8; bytes of the section past that length are ignored.
KivoResources KivoResources::fromSectionBytes(const QByteArray& section)
{
    const auto damaged = [](const QString& why) {
        fail(QStringLiteral("The resource directory is damaged: %1").arg(why));
    };
    if (section.size() < kHeaderSize || !section.startsWith(QByteArrayView(kMagic, 4)))
        damaged(QStringLiteral("it has no header"));
    const auto version = readLittleEndian<quint16>(section, 4);
    if (version != kVersion)
        fail(QStringLiteral("The resource directory has the unknown version %1").arg(version));
    const auto count = readLittleEndian<quint16>(section, 6);
    const auto length = readLittleEndian<quint32>(section, 8);
    if (length < kHeaderSize || length > quint64(section.size()))
        damaged(QStringLiteral("its length %1 does not fit its section").arg(length));

    KivoResources resources;
    qsizetype pos = kHeaderSize;
    // pos never goes past length, since every step below is checked against length - pos first.
    for (int i = 0; i < count; ++i) {
        const auto cutShort = [&] { damaged(QStringLiteral("entry %1 is cut short").arg(i)); };
        if (length - pos < kEntryHeaderSize)
            cutShort();
        KivoResource entry;
        entry.type = readLittleEndian<quint16>(section, pos);
        entry.language = readLittleEndian<quint16>(section, pos + 2);
        const auto nameLength = readLittleEndian<quint16>(section, pos + 4);
        entry.id = readLittleEndian<quint16>(section, pos + 6);
        const auto dataLength = readLittleEndian<quint32>(section, pos + 8);
        pos += kEntryHeaderSize;
        // The sum is taken in 64 bits so that it cannot wrap; with length 100, pos 40, a 10-byte
        // name and 60 data bytes, 70 > 60 and the entry is cut short.
        if (quint64(nameLength) + dataLength > quint64(length - pos))
            cutShort();
        // A named entry must carry number 0, as toSectionBytes writes it.
        if (nameLength > 0 && entry.id != 0)
            damaged(QStringLiteral("entry %1 has both a name and a number").arg(i));
        entry.name = section.sliced(pos, nameLength);
        entry.data = section.sliced(pos + nameLength, dataLength);
        pos += nameLength + qsizetype(dataLength);
        // Each entry is compared with all earlier ones, so two entries with the same key are
        // refused and find and put always have at most one match.
        for (const KivoResource& earlier : resources.m_entries) {
            if (sameKey(earlier, entry))
                damaged(QStringLiteral("entry %1 repeats an earlier one").arg(i));
        }
        resources.m_entries.append(entry);
    }
    // The entries must use up the stated length exactly; leftover bytes inside it mean the count
    // or a length is wrong.
    if (pos != qsizetype(length))
        damaged(QStringLiteral("its length does not match its %1 entries").arg(count));
    return resources;
}

KivoResources KivoResources::readFromExecutable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1 cannot be opened: %2").arg(path, file.errorString()));
    const SectionRange range = locateSection(file);
    const QByteArray section =
        readAt(file, range.offset, range.size, QString::fromLatin1(kResourceSectionName));
    // The error is raised again with the file's path in front; fail never returns, so the catch
    // needs no return.
    try {
        return fromSectionBytes(section);
    } catch (const ResourceError& error) {
        fail(QStringLiteral("%1: %2").arg(path, QString::fromStdString(error.what())));
    }
}

// The count and name length are written as 16-bit fields and the total length as a 32-bit field,
// hence the limits below. The header written here is 16 bytes and each entry header 12, so two
// unnamed entries with 100 and 50 data bytes need 16 + 24 + 150 = 190 bytes.
QByteArray KivoResources::toSectionBytes(qsizetype sectionSize) const
{
    if (m_entries.size() > std::numeric_limits<quint16>::max())
        fail(QStringLiteral("There are too many resources (%1)").arg(m_entries.size()));
    qint64 needed = kHeaderSize;
    for (const KivoResource& entry : m_entries) {
        if (entry.name.size() > std::numeric_limits<quint16>::max())
            fail(QStringLiteral("The resource name %1 is too long").arg(entry.name));
        needed += kEntryHeaderSize + entry.name.size() + entry.data.size();
    }
    // The directory must fit in the section as it is, since the section is rewritten in place and
    // never grows.
    if (needed > sectionSize || needed > std::numeric_limits<quint32>::max()) {
        fail(QStringLiteral("The resources need %1 bytes, but the %2 section holds only %3")
                 .arg(needed)
                 .arg(kResourceSectionName)
                 .arg(sectionSize));
    }

    QByteArray out;
    out.reserve(sectionSize);
    out.append(kMagic, sizeof(kMagic));
    appendLittleEndian<quint16>(out, kVersion);
    appendLittleEndian<quint16>(out, quint16(m_entries.size()));
    appendLittleEndian<quint32>(out, quint32(needed));
    // Four zero bytes end the header; fromSectionBytes does not read them.
    appendLittleEndian<quint32>(out, 0);
    for (const KivoResource& entry : m_entries) {
        appendLittleEndian<quint16>(out, entry.type);
        appendLittleEndian<quint16>(out, entry.language);
        appendLittleEndian<quint16>(out, quint16(entry.name.size()));
        appendLittleEndian<quint16>(out, entry.isNamed() ? 0 : entry.id);
        appendLittleEndian<quint32>(out, quint32(entry.data.size()));
        out.append(entry.name);
        out.append(entry.data);
    }
    // Zeros after the directory make a rewrite with the same resources give the same bytes.
    out.append(sectionSize - out.size(), '\0');
    return out;
}

// The file is opened without truncation and must already exist. The section is located and the
// directory serialized before the first write, so an error in either leaves the file as it was;
// only the section's range is overwritten.
void KivoResources::writeToExecutable(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        fail(QStringLiteral("%1 cannot be opened for writing: %2").arg(path, file.errorString()));
    const SectionRange range = locateSection(file);
    QByteArray bytes;
    try {
        bytes = toSectionBytes(qsizetype(range.size));
    } catch (const ResourceError& error) {
        fail(QStringLiteral("%1: %2").arg(path, QString::fromStdString(error.what())));
    }
    if (!file.seek(qint64(range.offset)) || file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
}

const KivoResource* KivoResources::find(quint16 type, quint16 id, quint16 language) const
{
    // The key's name stays empty, so only unnamed entries with this number can match.
    KivoResource key;
    key.type = type;
    key.id = id;
    key.language = language;
    for (const KivoResource& entry : m_entries) {
        if (sameKey(entry, key))
            return &entry;
    }
    return nullptr;
}

const KivoResource* KivoResources::find(quint16 type, const QByteArray& name,
                                        quint16 language) const
{
    // Only the name is compared besides type and language; the stored number of a named entry is
    // 0.
    for (const KivoResource& entry : m_entries) {
        if (entry.type == type && entry.language == language && entry.name == name)
            return &entry;
    }
    return nullptr;
}

// A matching entry is replaced where it stands, so entries keep the order in which their keys
// first arrived; only a new key is appended.
void KivoResources::put(const KivoResource& resource)
{
    for (KivoResource& entry : m_entries) {
        if (sameKey(entry, resource)) {
            entry = resource;
            return;
        }
    }
    m_entries.append(resource);
}

// Returns an empty list when no group of that name exists and raises a ResourceError when the
// group's directory is damaged. Icon resources that are missing or cannot be decoded are skipped,
// so the list can be shorter than the group's count.
QList<QImage> KivoResources::iconImages(const QByteArray& groupName, quint16 language) const
{
    const KivoResource* group = find(kResourceTypeIconGroup, groupName, language);
    if (group == nullptr)
        return {};
    const QByteArray& directory = group->data;
    // count is -1 when the directory is too short to hold a count, which fails below.
    const qsizetype count =
        directory.size() >= kIconHeaderSize ? readLittleEndian<quint16>(directory, 4) : -1;
    // A group of 3 images must be exactly 6 + 3 × 14 = 48 bytes.
    if (count < 0 || directory.size() != kIconHeaderSize + kGroupEntrySize * count) {
        fail(QStringLiteral("The icon group %1 is damaged (%2 bytes)")
                 .arg(QString::fromUtf8(groupName))
                 .arg(directory.size()));
    }
    QList<QImage> images;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = kIconHeaderSize + kGroupEntrySize * i;
        const KivoResource* icon =
            find(kResourceTypeIcon, readLittleEndian<quint16>(directory, at + 12), language);
        if (icon == nullptr)
            continue;
        const QImage image = decodeIconImage(icon->data, directory.constData() + at);
        if (!image.isNull())
            images.append(image);
    }
    return images;
}

} // namespace kivo

/*
 * Tests IconChanger::changeIcon against a fresh copy of the runtime stub in a temporary folder.
 * The helpers build icon files byte by byte from PNG and 32-bit bitmap images and run the change.
 * The .kivores section is then read back, located with readelf and parsed directly, to see which
 * resources were written. Success tests compare the bytes outside the section, the stored image
 * and group entries, and what KivoResources decodes. A parameterised suite feeds broken icons and
 * spoiled images, then checks the ResourceError message and that the image file is byte-for-byte
 * unchanged.
 */
#include "builder/IconChanger.h"
#include "builder/KivoResources.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace kivo;

// Readable failures: sizes and a few leading bytes instead of megabytes of file.
void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << bytes.size() << " bytes "
         << bytes.first(qMin<qsizetype>(bytes.size(), 16)).toHex(' ').constData();
}

// Quotes the text so blanks at either end stay visible in a failure message.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// One image of an icon file as the test assembles it.
struct IconImage
{
    // Also the square's side: iconFile writes this one value as both width and height, and the
    // decoding check compares it with the picture's width.
    int size = 0; // pixels; 256 is stored as 0 in the directory
    // Goes into the directory entry's bit-count field; nothing compares it with the image bytes.
    int bitsPerPixel = 32;
    QByteArray bytes;
};

// Appends value as sizeof(T) little-endian bytes whatever the host order, e.g.
// appendLe<quint16>(out, 1) adds 01 00.
template <typename T> void appendLe(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Precondition: at + sizeof(T) must lie within bytes, since the read goes straight to the raw
// data.
template <typename T> T readLe(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<T>(bytes.constData() + at);
}

// Encodes a size-by-size square of one colour as PNG in memory; the uniform fill lets any pixel
// stand for the whole picture later.
QByteArray pngImage(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 32-bit bitmap as icon files store it: the header with the doubled height, the colour rows
// bottom-up, then an all-opaque mask.
QByteArray bitmapImage(int size, QColor colour)
{
    QByteArray bytes;
    // The 40-byte header: its own size, width, height counting colour and mask rows, one plane, 32
    // bits, no compression, then the colour data size.
    appendLe<quint32>(bytes, 40);
    appendLe<qint32>(bytes, size);
    appendLe<qint32>(bytes, size * 2);
    appendLe<quint16>(bytes, 1);
    appendLe<quint16>(bytes, 32);
    appendLe<quint32>(bytes, 0);
    // Colour data size, e.g. 32 px gives 32 * 32 * 4 = 4096 bytes.
    appendLe<quint32>(bytes, quint32(size * size * 4));
    // The last four 32-bit header fields stay zero; 24 bytes so far plus these 16 make the 40.
    bytes.append(16, '\0');
    for (int i = 0; i < size * size; ++i)
        appendLe<quint32>(bytes, colour.rgba());
    // Mask rows hold one bit per pixel padded to 4 bytes: for 32 px, (32 + 31) / 32 * 4 = 4 bytes
    // a row, 128 bytes in all.
    const qsizetype maskRowBytes = (size + 31) / 32 * 4;
    bytes.append(maskRowBytes * size, '\0');
    return bytes;
}

// Builds an icon file: a 6-byte header (reserved 0, type 1, count), one 16-byte directory entry
// per image, then the images in the same order. Offsets count from the end of the directory: with
// three images the first starts at 6 + 16 * 3 = 54, and each next one starts where the previous
// ended.
QByteArray iconFile(const QList<IconImage>& images)
{
    QByteArray file;
    appendLe<quint16>(file, 0);
    appendLe<quint16>(file, 1);
    appendLe<quint16>(file, quint16(images.size()));
    quint32 offset = 6 + 16 * images.size();
    for (const IconImage& image : images) {
        file.append(char(image.size % 256));
        file.append(char(image.size % 256));
        file.append(2, '\0');
        appendLe<quint16>(file, 1);
        appendLe<quint16>(file, quint16(image.bitsPerPixel));
        appendLe<quint32>(file, quint32(image.bytes.size()));
        appendLe<quint32>(file, offset);
        offset += image.bytes.size();
    }
    for (const IconImage& image : images)
        file.append(image.bytes);
    return file;
}

// Yields an empty array when the file cannot be opened, so a missing file compares as empty
// instead of stopping the test here.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT_ in a void helper leaves only this function; the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Offset and size of the section's bytes in the file; both stay -1 when readelf fails or lists no
// such section.
struct SectionInFile
{
    qint64 offset = -1;
    qint64 size = -1;
};

// Where binutils, not our own ELF reading, says the section is; it must have file bytes.
SectionInFile sectionInFile(const QString& executable)
{
    // readelf -S -W prints one section per line; the pattern needs type PROGBITS, skips the
    // address and captures file offset and size as hex.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"),
                  {QStringLiteral("-S"), QStringLiteral("-W"), executable});
    // waitForFinished uses Qt's 30 s default; a timeout or a non-zero exit yields the -1 pair.
    if (!readelf.waitForFinished() || readelf.exitCode() != 0)
        return {};
    static const QRegularExpression kLine(
        QStringLiteral(R"(\.kivores\s+PROGBITS\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+))"));
    const QRegularExpressionMatch match =
        kLine.match(QString::fromLatin1(readelf.readAllStandardOutput()));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toLongLong(nullptr, 16), match.captured(2).toLongLong(nullptr, 16)};
}

// One resource as stored; type, id, name and language together form its key, and data is its
// content.
struct StoredResource
{
    quint16 type = 0;
    quint16 id = 0;
    QByteArray name;
    quint16 language = 0;
    QByteArray data;
};

// Reads the directory straight from the bytes: header "KVRS", version, count, length, then
// entries of type, language, name length, identifier, data length, name, data.
QList<StoredResource> storedResources(const QString& executable)
{
    // With -1 from a failed lookup the size check below returns an empty list before anything is
    // parsed.
    const SectionInFile where = sectionInFile(executable);
    const QByteArray section = readFile(executable).mid(where.offset, where.size);
    QList<StoredResource> resources;
    // Needs the 16-byte header, the magic and version 1; otherwise the list is empty and the
    // tests' count checks report it.
    if (where.size < 16 || !section.startsWith("KVRS") || readLe<quint16>(section, 4) != 1)
        return resources;
    qsizetype at = 16;
    // The count is the 16-bit field at offset 6.
    for (int i = 0; i < readLe<quint16>(section, 6); ++i) {
        // Fields lie at +0 type, +2 language, +4 name length, +6 id and +8 a 32-bit data length;
        // the name starts at +12 and the data follows it.
        StoredResource resource{readLe<quint16>(section, at),
                                readLe<quint16>(section, at + 6),
                                {},
                                readLe<quint16>(section, at + 2),
                                {}};
        const auto nameLength = readLe<quint16>(section, at + 4);
        const auto dataLength = readLe<quint32>(section, at + 8);
        resource.name = section.mid(at + 12, nameLength);
        resource.data = section.mid(at + 12 + nameLength, dataLength);
        resources.append(resource);
        // Steps past header, name and data: an entry named gokivogo with 48 data bytes moves at by
        // 12 + 8 + 48 = 68.
        at += 12 + nameLength + dataLength;
    }
    return resources;
}

// Returns the first entry matching all four key parts, or nullptr; the pointer refers into
// resources and is valid only while that list lives unchanged.
const StoredResource* findStored(const QList<StoredResource>& resources, quint16 type, quint16 id,
                                 const QByteArray& name, quint16 language)
{
    for (const StoredResource& resource : resources) {
        if (resource.type == type && resource.id == id && resource.name == name &&
            resource.language == language) {
            return &resource;
        }
    }
    return nullptr;
}

// Each test gets its own temporary folder and a fresh copy of the stub as program.exe, so changes
// never touch the built stub itself.
class IconChangerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_image = m_dir.filePath(QStringLiteral("program.exe"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe"), m_image));
    }

    QString writeIcon(const QString& name, const QList<IconImage>& images)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, iconFile(images));
        return path;
    }

    QTemporaryDir m_dir;
    QString m_image;
};

// Two PNGs around a bitmap, with the 256 px image written as size 0 in the directory, so both
// image forms and the size wrap are covered.
const QList<IconImage> kThreeImages = {
    {16, 32, pngImage(16, Qt::red)},
    {32, 32, bitmapImage(32, Qt::green)},
    {256, 32, pngImage(256, Qt::blue)},
};

TEST_F(IconChangerTest, WritesEachImageAndTheirGroupInsideTheSectionOnly)
{
    const QByteArray stub = readFile(m_image);
    const SectionInFile where = sectionInFile(m_image);
    ASSERT_GT(where.size, 0);
    const QString icon = writeIcon(QStringLiteral("three.ico"), kThreeImages);
    const QByteArray iconBytes = readFile(icon);

    // Rewrites program.exe in place, with gokivogo as the name of the group it writes.
    IconChanger::changeIcon(m_image, icon, QStringLiteral("gokivogo"));

    const QByteArray changed = readFile(m_image);
    // The file keeps its length and every byte before and after the section; only the section's
    // contents may change.
    ASSERT_EQ(changed.size(), stub.size());
    EXPECT_EQ(changed.first(where.offset), stub.first(where.offset));
    EXPECT_EQ(changed.sliced(where.offset + where.size), stub.sliced(where.offset + where.size));

    const QList<StoredResource> stored = storedResources(m_image);
    // Three images plus one group, all under language 1033.
    ASSERT_EQ(stored.size(), 4);
    for (quint16 i = 0; i < 3; ++i) {
        const StoredResource* image = findStored(stored, 3, i, {}, 1033);
        ASSERT_NE(image, nullptr) << "icon " << i;
        EXPECT_EQ(image->data, kThreeImages[i].bytes) << "icon " << i;
    }
    // The group is the type 14 entry with id 0 under the given name.
    const StoredResource* group = findStored(stored, 14, 0, "gokivogo", 1033);
    ASSERT_NE(group, nullptr);
    // The icon header's 6 bytes plus 14 per image: 6 + 14 * 3 = 48.
    ASSERT_EQ(group->data.size(), 48);
    EXPECT_EQ(group->data.first(6), iconBytes.first(6));
    for (int i = 0; i < 3; ++i) {
        // Each group entry copies the first 12 bytes of the matching 16-byte directory entry,
        // drops the 4-byte file offset, and ends in the 16-bit id of the stored image, here equal
        // to its index.
        EXPECT_EQ(group->data.mid(6 + 14 * i, 12), iconBytes.mid(6 + 16 * i, 12)) << "entry " << i;
        EXPECT_EQ(readLe<quint16>(group->data, 6 + 14 * i + 12), i) << "entry " << i;
    }

    // What the runtime makes of its own section: the three pictures, bitmap included.
    const QList<QImage> pictures =
        KivoResources::fromSectionBytes(changed.mid(where.offset, where.size))
            .iconImages(kProgramIconGroup, kLanguageEnglishUs);
    // Widths 16, 32 and 256 show the 0 in the directory is read back as 256; pixel (5, 7) lies
    // inside even the 16 px picture.
    ASSERT_EQ(pictures.size(), 3);
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pictures[i].width(), kThreeImages[i].size) << "picture " << i;
        EXPECT_EQ(pictures[i].pixel(5, 7), colours[i].rgba()) << "picture " << i;
    }
}

TEST_F(IconChangerTest, RewritingReplacesOnlyTheImagesTheNewIconHas)
{
    const QString three = writeIcon(QStringLiteral("three.ico"), kThreeImages);
    IconChanger::changeIcon(m_image, three, QStringLiteral("gokivogo"));
    const QByteArray first = readFile(m_image);
    // Repeating the same change leaves the file byte-for-byte the same.
    IconChanger::changeIcon(m_image, three, QStringLiteral("gokivogo"));
    EXPECT_EQ(readFile(m_image), first);

    // A single 48 px image, so the change writes only id 0.
    const QByteArray single = pngImage(48, Qt::yellow);
    IconChanger::changeIcon(m_image, writeIcon(QStringLiteral("one.ico"), {{48, 32, single}}),
                            QStringLiteral("gokivogo"));

    // The file keeps its length.
    EXPECT_EQ(readFile(m_image).size(), first.size());
    const QList<StoredResource> stored = storedResources(m_image);
    ASSERT_EQ(stored.size(), 4);
    // Id 0 now holds the new picture; ids 1 and 2 still hold the first icon's bytes.
    const QByteArray expected[] = {single, kThreeImages[1].bytes, kThreeImages[2].bytes};
    for (quint16 i = 0; i < 3; ++i) {
        const StoredResource* image = findStored(stored, 3, i, {}, 1033);
        ASSERT_NE(image, nullptr) << "icon " << i;
        EXPECT_EQ(image->data, expected[i]) << "icon " << i;
    }
    // The old images 1 and 2 stay behind, but the group names only image 0.
    const StoredResource* group = findStored(stored, 14, 0, "gokivogo", 1033);
    ASSERT_NE(group, nullptr);
    // One entry: 6 + 14 = 20 bytes, count 1 at offset 4, and stored id 0 in the entry's last two
    // bytes at 18.
    ASSERT_EQ(group->data.size(), 20);
    EXPECT_EQ(readLe<quint16>(group->data, 4), 1);
    EXPECT_EQ(readLe<quint16>(group->data, 18), 0);
}

TEST_F(IconChangerTest, KeepsResourcesOutsideTheNewIcon)
{
    // A resource stored before the change, and whether the change writes over its key.
    struct Seed
    {
        KivoResource resource;
        bool replaced;
    };
    // Just two seeds share a key with what the change writes at language 1033: image id 1 and the
    // gokivogo group. The other image and group differ by language, id 3 lies beyond the three new
    // ids, the other group differs by name, and type 24 is never written.
    const Seed seeds[] = {
        {{3, 0, {}, 1031, "icon 0 in German"}, false},
        {{3, 3, {}, 1033, "icon 3"}, false},
        {{3, 1, {}, 1033, "old icon 1"}, true},
        {{14, 0, "other", 1033, "another group"}, false},
        {{14, 0, "gokivogo", 1031, "the German group"}, false},
        {{14, 0, "gokivogo", 1033, "the old group"}, true},
        {{24, 1, {}, 1033, "<assembly/>"}, false},
    };
    KivoResources existing;
    for (const Seed& seed : seeds)
        existing.put(seed.resource);
    // Fills the stub's section with the seeds before the change runs.
    existing.writeToExecutable(m_image);

    IconChanger::changeIcon(m_image, writeIcon(QStringLiteral("three.ico"), kThreeImages),
                            QStringLiteral("gokivogo"));

    const QList<StoredResource> stored = storedResources(m_image);
    // Five untouched seeds plus three images and the group; two of those four reuse seeded keys,
    // so 7 + 4 - 2 = 9.
    EXPECT_EQ(stored.size(), 5 + 4);
    for (const Seed& seed : seeds) {
        const KivoResource& r = seed.resource;
        const StoredResource* found = findStored(stored, r.type, r.id, r.name, r.language);
        ASSERT_NE(found, nullptr) << r.data.constData();
        // Content must differ for the replaced keys and match for the rest.
        EXPECT_EQ(found->data == r.data, !seed.replaced) << r.data.constData();
    }
}

// Each case makes the icon file (returning its path) and may spoil the image first.
struct FailureCase
{
    const char* name;
    // Gets the test's folder and the stub copy; it may overwrite that copy before the test takes
    // its snapshot.
    std::function<QString(const QDir& dir, const QString& image)> prepare;
    const char* message; // "{icon}" stands for the icon path
    // True: the message must equal the expected text; false: it need only contain it.
    bool wholeMessage;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

// Writes the bytes as broken.ico in dir and returns the path; every case that uses it writes to
// that same name.
QString iconWith(const QDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("broken.ico"));
    writeFile(path, bytes);
    return path;
}

// A valid one-image icon for the cases that spoil only the executable, and the base of the
// truncated-icon case.
const QByteArray kOneImageIcon = iconFile({{16, 32, pngImage(16, Qt::red)}});

// Missing and blank paths compare the whole message with the path filled in; the remaining cases
// look for a fragment.
const FailureCase kFailures[] = {
    {"MissingIconFile",
     [](const QDir& dir, const QString&) { return dir.filePath(QStringLiteral("none.ico")); },
     "Invalide filename {icon}", true},
    {"BlankIconPath", [](const QDir&, const QString&) { return QStringLiteral("  "); },
     "Invalide filename {icon}", true},
    {"IconWithoutImages",
     [](const QDir& dir, const QString&) { return iconWith(dir, iconFile({})); }, "holds no images",
     false},
    {"IconDirectoryCutShort",
     [](const QDir& dir, const QString&) {
         // One 16 px entry with three data bytes: a 6 + 16 + 3 = 25-byte file.
         QByteArray bytes = iconFile({{16, 32, "abc"}});
         // Sets the low byte of the count to 3, so the directory claims 6 + 16 * 3 = 54 bytes in a
         // 25-byte file.
         bytes[4] = 3;
         return iconWith(dir, bytes);
     },
     "cut short", false},
    {"IconImagePastTheEnd",
     [](const QDir& dir, const QString&) { return iconWith(dir, kOneImageIcon.chopped(1)); },
     "lies outside the file", false},
    {"PictureThatIsNoIcon",
     [](const QDir& dir, const QString&) { return iconWith(dir, pngImage(16, Qt::red)); },
     "is not an icon file", false},
    {"ImageThatIsNoExecutable",
     [](const QDir& dir, const QString& image) {
         // Overwrites the stub copy with 260 bytes of text and no ELF header.
         writeFile(image, QByteArray("MZ not quite an executable").repeated(10));
         return iconWith(dir, kOneImageIcon);
     },
     "is not a 64-bit little-endian ELF executable", false},
    {"ExecutableWithoutSection",
     [](const QDir& dir, const QString& image) {
         // The running test binary, a real ELF executable, expected here to have no .kivores
         // section.
         writeFile(image, readFile(QStringLiteral("/proc/self/exe")));
         return iconWith(dir, kOneImageIcon);
     },
     "has no .kivores section", false},
    {"ExecutableCutShort",
     [](const QDir& dir, const QString& image) {
         // Keeps only the first 4096 bytes, so whatever the headers point to beyond that length is
         // missing.
         writeFile(image, readFile(image).first(4096));
         return iconWith(dir, kOneImageIcon);
     },
     "is damaged", false},
    {"DamagedResourceDirectory",
     [](const QDir& dir, const QString& image) {
         QByteArray bytes = readFile(image);
         // Puts 'x' into the directory header 8 bytes in, past the magic, version and count, which
         // stay intact.
         bytes[sectionInFile(image).offset + 8] = 'x';
         writeFile(image, bytes);
         return iconWith(dir, kOneImageIcon);
     },
     "resource directory is damaged", false},
    {"IconLargerThanTheSection",
     [](const QDir& dir, const QString& image) {
         // One image as large as the whole section, leaving no room for the directory header, the
         // group or its entry.
         return iconWith(dir, iconFile({{0, 32, QByteArray(sectionInFile(image).size, 'p')}}));
     },
     ".kivores section holds only", false},
};

// Runs each FailureCase with the fixture's fresh stub copy.
class IconChangerFailureTest : public IconChangerTest,
                               public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(IconChangerFailureTest, RaisesAndLeavesTheImageAsItWas)
{
    const FailureCase& failure = GetParam();
    // Preparation runs first, so the snapshot below is of the image as the case left it.
    const QString icon = failure.prepare(QDir(m_dir.path()), m_image);
    const QByteArray before = readFile(m_image);
    const QString expected =
        QString::fromUtf8(failure.message).replace(QStringLiteral("{icon}"), icon);

    // An exception of any other type escapes the catch and gtest fails the test with it.
    try {
        IconChanger::changeIcon(m_image, icon, QStringLiteral("gokivogo"));
        ADD_FAILURE() << "no error";
    } catch (const ResourceError& error) {
        const QString message = QString::fromStdString(error.what());
        if (failure.wholeMessage)
            EXPECT_EQ(message, expected);
        else
            EXPECT_TRUE(message.contains(expected)) << error.what();
    }
    // Checked after either outcome: the image must be as the case left it.
    EXPECT_EQ(readFile(m_image), before);
}

// Names each instance after its case, e.g.
// Cases/IconChangerFailureTest.RaisesAndLeavesTheImageAsItWas/MissingIconFile.
INSTANTIATE_TEST_SUITE_P(Cases, IconChangerFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

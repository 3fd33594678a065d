/*
 * Tests the tag codec that writes and reads element text. written() runs a body against a
 * TagWriter on an in-memory buffer and returns the bytes. Reads go through a TagSource, where each
 * successful read removes the element it found, so later reads see the rest and can take elements
 * in any order. The tests cover escaping and the 8-bit encoding, nesting and name matching, error
 * reports, the integer and boolean rules, Base64 file elements, extracting embedded files into the
 * process's private folder, file-name helpers and path placeholders.
 */
#include "TestSupport.h"
#include "platform/PrivateTemp.h"
#include <ostream>

#include "platform/Folders.h"

#include <QBuffer>
#include <QDir>
#include <QStandardPaths>

#include <cctype>
#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

QByteArray written(const std::function<void(TagWriter&)>& body)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer is flushed and goes out of scope before buffer.data() is read.
        TagWriter out(buffer);
        body(out);
        out.flush();
    }
    return buffer.data();
}

} // namespace

TEST(TagCodec, TextValuesEscapeAngleBracketsOnly)
{
    const QByteArray doc = written([](TagWriter& out) {
        // The tag name is trimmed. Only < and > become &le; and &ge;, while & is written
        // unchanged.
        WriteTag(out, QStringLiteral("  Caption "), QStringLiteral("a<b>&c"));
    });
    EXPECT_EQ(doc, "<Caption>a&le;b&ge;&c</Caption>");
    TagSource source(doc);
    EXPECT_EQ(ReadTag(source, QStringLiteral("Caption")), QStringLiteral("a<b>&c"));
}

TEST(TagCodec, LiteralEscapeTextReadsBackAsBracket)
{
    // Because & is not escaped on write, text that already contains &le; comes back as <, so it
    // does not round-trip.
    TagSource source(written(
        [](TagWriter& out) { WriteTag(out, QStringLiteral("T"), QStringLiteral("x&le;y")); }));
    EXPECT_EQ(ReadTag(source, QStringLiteral("T")), QStringLiteral("x<y"));
}

TEST(TagCodec, NonAsciiTextIsWindows1252)
{
    const QByteArray doc = written(
        [](TagWriter& out) { WriteTag(out, QStringLiteral("T"), QStringLiteral("Grüße €")); });
    // ü, ß and € become the single bytes 0xFC, 0xDF and 0x80. The literal is split because
    // otherwise \xdf would absorb the e that follows it as another hex digit.
    EXPECT_EQ(doc, QByteArray("<T>Gr\xfc\xdf"
                              "e \x80</T>"));
    TagSource source(doc);
    EXPECT_EQ(ReadTag(source, QStringLiteral("T")), QStringLiteral("Grüße €"));
}

TEST(TagCodec, ReadingRemovesTheElementSoTheNextOneFollows)
{
    TagSource source(QByteArray("<A>1</A><A>2</A>"));
    EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(source.text(), "<A>2</A>");
    EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QStringLiteral("2"));
    EXPECT_EQ(source.text(), "");
    // A missing element reads as an empty string.
    EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QString());
}

TEST(TagCodec, NestedSameNameElementIsReturnedWhole)
{
    TagSource source(QByteArray("x<M><M>in</M><N>2</N></M>y<M>z</M>"));
    // The first <M> is paired with its own closing tag by counting the inner pair, so the content
    // keeps the nested <M>in</M>, and the text on either side of the element is joined.
    EXPECT_EQ(ReadTagBytes(source, QStringLiteral("M")), "<M>in</M><N>2</N>");
    EXPECT_EQ(source.text(), "xy<M>z</M>");
}

TEST(TagCodec, NameMatchIncludesTheClosingBracket)
{
    TagSource source(QByteArray("<NameX>a</NameX><Names>b</Names><Name>c</Name>"));
    // <Name counts as a match only when > follows, so <NameX> and <Names> are passed over.
    EXPECT_EQ(ReadTag(source, QStringLiteral("Name")), QStringLiteral("c"));
    EXPECT_EQ(source.text(), "<NameX>a</NameX><Names>b</Names>");
}

TEST(TagCodec, ElementsOfARecordAreFoundInAnyOrder)
{
    TagSource source(QByteArray("<A>1</A><B>2</B><C>3</C>"));
    // Reads can go in any order because each search covers all of the remaining text.
    EXPECT_EQ(ReadTag(source, QStringLiteral("C")), QStringLiteral("3"));
    EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(source.text(), "<B>2</B>");
}

TEST(TagCodec, ReadingAroundAnEarlierReadSeesTheTextWithoutIt)
{
    // Reading the inner element first leaves the outer one empty, as if it had been cut out.
    TagSource source(QByteArray("<A>x<B>1</B>y</A>"));
    // B is cut out first, so A then holds x directly followed by y.
    EXPECT_EQ(ReadTag(source, QStringLiteral("B")), QStringLiteral("1"));
    EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QStringLiteral("xy"));
}

TEST(TagCodec, MissingClosingTagIsReportedAndLeavesTheSource)
{
    ReportCollector collector;
    TagSource source(QByteArray("<A>1<B>2</B>"));
    // The name is trimmed. With no </A>, the read returns empty, makes one report and leaves the
    // text unchanged.
    EXPECT_EQ(ReadTag(source, QStringLiteral(" A ")), QString());
    EXPECT_EQ(source.text(), "<A>1<B>2</B>");
    ASSERT_EQ(collector.reports.size(), 1u);
    EXPECT_EQ(collector.reports[0].message, QStringLiteral("Invalid XML when reading tag A>"));
    EXPECT_EQ(collector.reports[0].callSite, 7);
    // The source is still readable.
    EXPECT_EQ(ReadTag(source, QStringLiteral("B")), QStringLiteral("2"));
}

TEST(TagCodec, UnbalancedSameNameElementIsAnError)
{
    ReportCollector collector;
    TagSource source(QByteArray("<A><A>1</A>"));
    // The outer <A> never closes, because the only </A> pairs with the inner one. That counts as a
    // missing closing tag and gives one report.
    EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QString());
    EXPECT_EQ(collector.reports.size(), 1u);
}

// One document and the value that ReadTagInt must return for element N.
struct IntCase
{
    const char* document;
    int expected;
};

inline void PrintTo(const IntCase& c, std::ostream* out)
{
    *out << "document " << c.document;
}

class ReadTagIntCases : public testing::TestWithParam<IntCase>
{};

TEST_P(ReadTagIntCases, FollowsTheNumberRule)
{
    TagSource source(QByteArray(GetParam().document));
    // Missing, empty, non-numeric and space-prefixed content all give -1. The space case fails
    // because IsNumber accepts only digits and minus.
    EXPECT_EQ(ReadTagInt(source, QStringLiteral("N")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TagCodec, ReadTagIntCases,
                         testing::Values(IntCase{"", -1}, IntCase{"<N></N>", -1},
                                         IntCase{"<N>abc</N>", -1}, IntCase{"<N> 5</N>", -1},
                                         IntCase{"<N>-42</N>", -42}, IntCase{"<N>0</N>", 0},
                                         IntCase{"<N>2147483647</N>", 2147483647}),
                         [](const testing::TestParamInfo<IntCase>& info) {
                             // The name comes from the element content. substr(3, size - 7)
                             // removes <N> and </N>; digits stay, - becomes Minus and a space
                             // becomes Space, so <N>-42</N> gives ContentMinus42. The empty
                             // document returns first, because substr would throw with 3 past the
                             // end.
                             const std::string document = info.param.document;
                             if (document.empty())
                                 return std::string("NoTag");
                             std::string name = "Content";
                             for (const char c : document.substr(3, document.size() - 7))
                                 name += std::isalnum(static_cast<unsigned char>(c))
                                             ? std::string(1, c)
                                         : c == '-' ? std::string("Minus")
                                                    : std::string("Space");
                             // Content with nothing appended means an empty element.
                             return name == "Content" ? std::string("EmptyTag") : name;
                         });

TEST(TagCodec, NumberLikeButInvalidIntegerRaisesConversionError)
{
    // These pass IsNumber, which allows - anywhere, but cannot convert to int, so ReadTagInt
    // throws ConvertError instead of returning -1.
    for (const char* document : {"<N>-</N>", "<N>1-2</N>", "<N>99999999999</N>"}) {
        TagSource source{QByteArray(document)};
        EXPECT_THROW(ReadTagInt(source, QStringLiteral("N")), ConvertError) << document;
    }
}

TEST(TagCodec, BooleanIsTrueOnlyForOne)
{
    // Only the exact text 1 is true. 11, true, empty content and a missing element are all false.
    const std::pair<const char*, bool> cases[] = {
        {"<B>1</B>", true},     {"<B>0</B>", false}, {"<B></B>", false},
        {"<B>true</B>", false}, {"", false},         {"<B>11</B>", false},
    };
    for (const auto& [document, expected] : cases) {
        TagSource source{QByteArray(document)};
        EXPECT_EQ(ReadTagBool(source, QStringLiteral("B")), expected) << document;
    }
}

TEST(TagCodec, IsNumberAcceptsDigitsAndMinusOnly)
{
    // Any non-empty mix of digits and minus passes, even - alone and 1-2. Spaces, dots and plus
    // fail.
    const std::pair<const char*, bool> cases[] = {
        {"", false},   {"12", true},   {"-3", true},  {"-", true},  {"1-2", true},
        {" 1", false}, {"1.5", false}, {"+1", false}, {"x", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsNumber(QString::fromLatin1(text)), expected) << text;
}

TEST(TagCodec, FileElementsUseBase64WithLineBreaksEvery76Characters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    // 57 bytes encode to exactly 76 Base64 characters, which is one full line.
    QByteArray bytes(57, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    writeBytes(path, bytes);

    const QByteArray doc =
        written([&](TagWriter& out) { WriteTagFile(out, QStringLiteral("F"), path); });
    // mid(3, size - 7) strips <F> and </F>, leaving 76 characters plus the CR LF that ends a full
    // line.
    const QByteArray content = doc.mid(3, doc.size() - 7);
    ASSERT_EQ(content.size(), 78);
    EXPECT_TRUE(content.endsWith("\r\n"));
    EXPECT_EQ(content.left(76), bytes.toBase64());

    // CR LF, space, !, * and tab are dropped before decoding, so only the eight alphabet
    // characters are decoded.
    EXPECT_EQ(decodeFileBase64("QUJD\r\n !*RE\tVG"), "ABCDEF");
    // 100 bytes: 136 characters, a break after the first 76 only.
    EXPECT_EQ(encodeFileBase64(QByteArray(100, 'x')).count("\r\n"), 1);

    // Reading ignores everything outside the alphabet and writes the file.
    TagSource source(doc);
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    // ReadTagFile returns the target path and writes the decoded bytes there.
    EXPECT_EQ(ReadTagFile(source, QStringLiteral("F"), target), target);
    EXPECT_EQ(readBytes(target), bytes);
}

TEST(TagCodec, MissingFileWritesNothingAndReadingNothingRemovesTheTarget)
{
    QTemporaryDir dir;
    // A missing source file produces no element at all, not even an empty <F></F>.
    EXPECT_EQ(written([&](TagWriter& out) {
                  WriteTagFile(out, QStringLiteral("F"), dir.filePath(QStringLiteral("none")));
              }),
              QByteArray());

    const QString target = dir.filePath(QStringLiteral("old.png"));
    writeBytes(target, "stale");
    // Whitespace-only content decodes to nothing, and the stale target file is deleted.
    TagSource source(QByteArray("<F>  </F>"));
    EXPECT_EQ(ReadTagFile(source, QStringLiteral("F"), target), target);
    EXPECT_FALSE(QFile::exists(target));
}

TEST(TagCodec, ReadTextFileJoinsLinesWithCrLfAndTrims)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    writeBytes(path, "  \r\na\nb\r\nc\rd\n\n");
    // Leading blank lines and trailing newlines are trimmed. LF and CR LF both end a line and are
    // rejoined with CR LF, while a lone CR is dropped, so c\rd becomes cd.
    EXPECT_EQ(ReadTextFile(path), "a\r\nb\r\ncd");
}

TEST(TagCodec, TempFileNamesLiveInThisProcesssPrivateFolder)
{
    EXPECT_TRUE(TempFolder().endsWith(QLatin1Char('/')));
    const QString name = TempFileName(QStringLiteral("logo.png"));
    ASSERT_TRUE(name.startsWith(PrivateTemp::sessionFolder()));
    ASSERT_TRUE(PrivateTemp::sessionFolder().startsWith(TempFolder()));
    // chopped(8) removes logo.png. What lies between the session folder and the name must be all
    // digits and at most 99999999.
    const QString number = name.mid(PrivateTemp::sessionFolder().size()).chopped(8);
    EXPECT_TRUE(IsNumber(number)) << name.toStdString();
    EXPECT_LE(number.toLongLong(), 99999999);
    EXPECT_TRUE(name.endsWith(QLatin1String("logo.png")));
}

// How a stored path comes back from a read.
struct Extraction
{
    const char* name;
    const char* storedPath;
    QByteArray content; // what the element holds
    // Used only when the stored path is empty. With no fallback, an empty path gives an empty
    // result.
    const char* fallbackName;
    const char* expectedFileName; // "" for an empty result
    // Whether a file must exist at the returned path afterwards.
    bool fileWritten;
};

void PrintTo(const Extraction& extraction, std::ostream* out)
{
    *out << extraction.name;
}

class ExtractTagFileTest : public testing::TestWithParam<Extraction>
{};

TEST_P(ExtractTagFileTest, KeepsTheFileNameInAStableFolder)
{
    const Extraction& c = GetParam();
    // The source is rebuilt on every call, so both calls see the same element text.
    const auto extract = [&c] {
        TagSource source("<F>" + c.content + "</F><G>after</G>");
        const QString path =
            ExtractTagFile(source, QStringLiteral("F"), QString::fromLatin1(c.storedPath),
                           QString::fromLatin1(c.fallbackName));
        // The element is consumed whatever comes of it.
        EXPECT_EQ(source.text(), "<G>after</G>");
        return path;
    };
    const QString first = extract();
    // An empty expected name means the whole result must be empty.
    if (*c.expectedFileName == '\0') {
        EXPECT_TRUE(first.isEmpty()) << first.toStdString();
        return;
    }
    EXPECT_TRUE(first.startsWith(PrivateTemp::sessionFolder())) << first.toStdString();
    // Only the file-name part of the stored path is kept. The folder under the session folder is
    // checked only by repeating the read.
    EXPECT_EQ(fileNamePart(first), QString::fromLatin1(c.expectedFileName));
    EXPECT_EQ(QFileInfo::exists(first), c.fileWritten);
    if (c.fileWritten) {
        EXPECT_EQ(readBytes(first), decodeFileBase64(c.content));
    }
    // Reading the same again, as the next open of the saved document does, gives the same path.
    EXPECT_EQ(extract(), first);
}

// The last part of the stored path is used even when the path already lies in a temp folder, and a
// digits-only name is kept. An empty element still gives a path but writes no file. .. and a
// trailing separator give no name, so file is used.
INSTANTIATE_TEST_SUITE_P(
    StoredPaths, ExtractTagFileTest,
    testing::Values(Extraction{"WindowsPath", "C:\\pics\\logo.png", "QUJD", "", "logo.png", true},
                    Extraction{"AlreadyExtracted", "/tmp/kivo-1/run-1-2/0123abcd/logo.png", "QUJD",
                               "", "logo.png", true},
                    Extraction{"DigitsStay", "/x/645359", "QUJD", "", "645359", true},
                    Extraction{"NothingStored", "C:\\gone\\bg.png", "", "", "bg.png", false},
                    Extraction{"EmptyPathStaysEmpty", "", "QUJD", "", "", false},
                    Extraction{"EmptyPathWithFallback", "", "QUJD", "icon.ico", "icon.ico", true},
                    Extraction{"ParentFolderIsNoName", "..", "QUJD", "", "file", true},
                    Extraction{"TrailingSeparator", "C:\\pics\\", "QUJD", "", "file", true}),
    [](const testing::TestParamInfo<Extraction>& info) { return std::string(info.param.name); });

TEST(TagCodec, SameNameDifferentPicturesStayApart)
{
    TagSource source(QByteArray("<F>QUJD</F><F>WFla</F>"));
    // Same stored name, different content: the paths differ, so one picture does not overwrite the
    // other.
    const QString first = ExtractTagFile(source, QStringLiteral("F"), QStringLiteral("a.png"));
    const QString second = ExtractTagFile(source, QStringLiteral("F"), QStringLiteral("a.png"));
    EXPECT_NE(first, second);
    EXPECT_EQ(readBytes(first), "ABC");
    EXPECT_EQ(readBytes(second), "XYZ");
}

TEST(TagCodec, FileNamePartAcceptsBothSeparators)
{
    EXPECT_EQ(fileNamePart(QStringLiteral("C:\\pics\\logo.png")), QStringLiteral("logo.png"));
    EXPECT_EQ(fileNamePart(QStringLiteral("/home/a/b.jpg")), QStringLiteral("b.jpg"));
    // Either separator ends the folder part, even when they are mixed.
    EXPECT_EQ(fileNamePart(QStringLiteral("C:\\x/y\\z.gif")), QStringLiteral("z.gif"));
    // A dot in a folder name is not an extension. The extension keeps its dot and its case.
    EXPECT_EQ(fileExtension(QStringLiteral("C:\\a.b\\splash")), QString());
    EXPECT_EQ(fileExtension(QStringLiteral("C:\\a\\splash.PNG")), QStringLiteral(".PNG"));
}

TEST(TagCodec, PathPlaceholdersExpandAndSlashesCollapse)
{
    // The desktop folder is read from Qt so the expectation matches this machine.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The override gives [PROGRAM FOLDER] and [program files] known values. It is cleared at the
    // end so later tests see the normal folder.
    Folders::setBuilderFolderOverride(QStringLiteral("/opt/kivo"));
    // Doubled slashes and backslashes become single ones, but the // after http: stays. Here
    // [program files] gives the override's parent folder, and the trailing / is dropped.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("[Desktop]/My\\\\Files/Report.TXT"), desktop + "/My\\Files/Report.TXT"},
        {QStringLiteral("[PROGRAM FOLDER]data/x.png"), QStringLiteral("/opt/kivo/data/x.png")},
        {QStringLiteral("[program files]/App/"), QStringLiteral("/opt/App")},
        {QStringLiteral("http://host//a//b"), QStringLiteral("http://host/a/b")},
        {QStringLiteral("plain/path"), QStringLiteral("plain/path")},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ExpandPathPlaceholders(input), expected) << input.toStdString();
    Folders::setBuilderFolderOverride(QString());
}

namespace {

// The encoder writes line by line: every length around a line's 57 bytes and the writer's
// pieces must give Qt's Base64 with a CR LF after every 76th character.
class Base64Writing : public testing::TestWithParam<int>
{};

TEST_P(Base64Writing, GivesQtsBase64BrokenEvery76Characters)
{
    // The byte pattern makes neighbouring bytes differ. Qt's toBase64 is the reference, and a CR
    // LF follows every full 76-character line, a full last line included, since the check is >=
    // 76.
    QByteArray bytes(GetParam(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 131 + 7);
    const QByteArray plain = bytes.toBase64();
    QByteArray expected;
    for (qsizetype pos = 0; pos < plain.size(); pos += 76) {
        expected += plain.mid(pos, 76);
        if (plain.size() - pos >= 76)
            expected += "\r\n";
    }
    EXPECT_EQ(encodeFileBase64(bytes), expected);
}

// 57 bytes fill one line and 114 fill two. The lengths one either side give a short or full last
// line, and 57 * 2048 + 2 writes many lines plus a short one.
INSTANTIATE_TEST_SUITE_P(Lengths, Base64Writing,
                         testing::Values(0, 1, 2, 3, 56, 57, 58, 113, 114, 115, 57 * 2048 + 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

} // namespace

// The reader keeps every nested element as a range of one buffer and decodes embedded files in
// pieces: these cases cover where that could differ from reading each element as a text of its
// own.

#include "TestSupport.h"

#include <QRandomGenerator>

#include <ostream>

using namespace kivo;
using namespace kivo::test;

namespace {

// How Base64 text reads: Qt's decoder is the reference for what "ignoring every character
// outside the alphabet" gives.
struct Base64Case
{
    const char* name;
    QByteArray text;
};

void PrintTo(const Base64Case& c, std::ostream* out)
{
    *out << c.name;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& byte : bytes)
        byte = char(generator.generate());
    return bytes;
}

// Base64 in the document's layout, then changed by the case.
QByteArray encoded(qsizetype size)
{
    return encodeFileBase64(randomBytes(size, quint32(size)));
}

QByteArray withAt(QByteArray text, qsizetype at, const char* inserted)
{
    return text.insert(at, inserted);
}

class Base64Reading : public testing::TestWithParam<Base64Case>
{};

TEST_P(Base64Reading, GivesWhatQtsDecoderGives)
{
    const QByteArray& text = GetParam().text;
    EXPECT_EQ(decodeFileBase64(text), QByteArray::fromBase64(text));
}

// The decoder reads 64 KB of text at a time: lines and padding around that boundary matter.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Base64Reading,
    testing::Values(Base64Case{"Empty", ""}, Base64Case{"OneCharacter", "Q"},
                    Base64Case{"TwoCharactersGiveOneByte", "QQ"},
                    Base64Case{"PaddedEnd", encoded(100)},
                    Base64Case{"WholeLines", encoded(57 * 4)},
                    Base64Case{"JustBelowAPiece", encoded(49151)},
                    Base64Case{"AcrossPieces", encoded(200003)},
                    Base64Case{"NoLineBreaks", randomBytes(100000, 7).toBase64()},
                    Base64Case{"PaddingInTheMiddle", withAt(encoded(90000), 65530, "==")},
                    Base64Case{"SpaceAtAPieceBoundary", withAt(encoded(90000), 65535, " ")},
                    Base64Case{"LoneCarriageReturn", withAt(encoded(90000), 300, "\r")},
                    Base64Case{"LoneLineFeed", withAt(encoded(90000), 65537, "\n")},
                    Base64Case{"ForeignCharacters", withAt(encoded(1000), 10, "-_*\t\x80")}),
    [](const testing::TestParamInfo<Base64Case>& info) { return std::string(info.param.name); });

} // namespace

TEST(TagReader, ElementsReadBeforeTheirContainerAreGoneFromIt)
{
    // The inner C is read first; what remains of A joins "<B" and ">" into a tag of its own, as
    // it would in a text cut where C was.
    TagSource source(QByteArray("<A>1<B<C>2</C>>3</B></A>"));
    EXPECT_EQ(ReadTag(source, QStringLiteral("C")), QStringLiteral("2"));
    TagSource a = ReadTagSource(source, QStringLiteral("A"));
    EXPECT_EQ(a.text(), "1<B>3</B>");
    EXPECT_EQ(ReadTag(a, QStringLiteral("B")), QStringLiteral("3"));
    EXPECT_EQ(a.text(), "1");
}

TEST(TagReader, EscapesJoinedAcrossAReadElementAreUnescaped)
{
    TagSource source(QByteArray("<A>x&l<C>1</C>e;y</A><D>&le;E&ge;5&le;/E&ge;</D>"));
    EXPECT_EQ(ReadTag(source, QStringLiteral("C")), QStringLiteral("1"));
    TagSource a = ReadTagSource(source, QStringLiteral("A"));
    EXPECT_EQ(a.text(), "x<y");
    // An element whose content holds escaped tags is a text with those tags once read.
    TagSource d = ReadTagSource(source, QStringLiteral("D"));
    EXPECT_EQ(ReadTag(d, QStringLiteral("E")), QStringLiteral("5"));
}

TEST(TagReader, NestedSourcesReadLikeTextsOfTheirOwn)
{
    const QByteArray document = "<R><L><I><N>a</N></I>junk<I><N>b</N><I><N>c</N></I></I></L>"
                                "<N>after</N></R>";
    TagSource source(document);
    TagSource r = ReadTagSource(source, QStringLiteral("R"));
    TagSource l = ReadTagSource(r, QStringLiteral("L"));
    EXPECT_EQ(l.countOpenings("I"), 3);
    TagSource first = ReadTagSource(l, QStringLiteral("I"));
    EXPECT_EQ(ReadTag(first, QStringLiteral("N")), QStringLiteral("a"));
    EXPECT_EQ(l.text(), "junk<I><N>b</N><I><N>c</N></I></I>");
    TagSource second = ReadTagSource(l, QStringLiteral("I"));
    EXPECT_EQ(second.text(), "<N>b</N><I><N>c</N></I>");
    EXPECT_EQ(second.firstElementName(), "N");
    EXPECT_EQ(ReadTag(second, QStringLiteral("N")), QStringLiteral("b"));
    EXPECT_EQ(ReadTag(second, QStringLiteral("N")), QStringLiteral("c"));
    EXPECT_TRUE(l.isBlank() == false && l.text() == "junk");
    EXPECT_EQ(ReadTag(r, QStringLiteral("N")), QStringLiteral("after"));
    EXPECT_TRUE(r.isEmpty());
}

TEST(TagReader, AnUnclosedElementIsReportedOnEveryReadButLookedForOnce)
{
    ReportCollector collector;
    TagSource source(QByteArray("<A>1<A>2<B>x</B>"));
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QString());
    EXPECT_EQ(collector.reports.size(), 3u);
    // Reading another element that holds none of its tags changes nothing for it.
    EXPECT_EQ(ReadTag(source, QStringLiteral("B")), QStringLiteral("x"));
    EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QString());
    EXPECT_EQ(source.text(), "<A>1<A>2");
}

TEST(TagReader, ReadingAnElementThatHoldsTheMissingTagsOfAnotherCanMendIt)
{
    ReportCollector collector;
    TagSource source(QByteArray("<A>1<W><A></W></A>"));
    EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QString()); // the inner <A> is unclosed
    EXPECT_EQ(ReadTag(source, QStringLiteral("W")), QStringLiteral("<A>"));
    EXPECT_EQ(ReadTag(source, QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(collector.reports.size(), 1u);
}

class DamagedReading : public PrivateTempTest
{};

TEST_F(DamagedReading, ADocumentOfUnclosedEntriesMakesOneReport)
{
    ReportCollector collector;
    QByteArray document = "<KivoProject><Properties><Type>1</Type><WindowCount>0</WindowCount>"
                          "<UserTypes>-1</UserTypes><Entities>499</Entities></Properties>"
                          "<ArrEntities>";
    document += QByteArray("<Entity>").repeated(500);
    TProject project;
    const ReadResult result = KivoProject::readDocument(project, document);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(project.ArrEntities.size(), 500u);
    // Every entry and each container cut short counts, but the document is reported once.
    EXPECT_EQ(result.error,
              QStringLiteral("The document is damaged: 502 elements are cut short or malformed."));
    ASSERT_EQ(collector.reports.size(), 1u);
    EXPECT_EQ(collector.reports[0].message,
              QStringLiteral("Invalid XML when reading tag KivoProject>"));
}

namespace {

// A step's record is read in one pass when it is flat; these records show what each key reads,
// flat or not, as one search per key finds it.
struct ActionRecordCase
{
    const char* name;
    QByteArray record;
    const char* key;
    QString expected;
};

void PrintTo(const ActionRecordCase& c, std::ostream* out)
{
    *out << c.name;
}

class ActionRecordReading : public testing::TestWithParam<ActionRecordCase>
{};

TEST_P(ActionRecordReading, GivesWhatASearchForTheKeyFinds)
{
    const ActionRecordCase& c = GetParam();
    const bool previousDelivery = setReportDelivery(false);
    TagSource source(QByteArray("<ActionItem>") + c.record + "</ActionItem>");
    TKivoAction action;
    action.ReadXML(source);
    setReportDelivery(previousDelivery);
    const QString key = QString::fromLatin1(c.key);
    const QString value = TKivoAction::isIntegerKey(key)
                              ? QString::number(action.ParamsI.value(key))
                              : action.ParamsS.value(key);
    EXPECT_EQ(value, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ActionRecordReading,
    testing::Values(
        ActionRecordCase{"Flat", "<ActionID>5</ActionID><Param1>hi</Param1>", "Param1", "hi"},
        ActionRecordCase{"FlatInteger", "<ActionID>5</ActionID><Param1>hi</Param1>", "ActionID",
                         "5"},
        ActionRecordCase{"MissingInteger", "<Param1>hi</Param1>", "ActionID", "-1"},
        ActionRecordCase{"LettersForAnInteger", "<ActionID>five</ActionID>", "ActionID", "-1"},
        ActionRecordCase{"FirstOfTwoWins", "<Param1>a</Param1><Param1>b</Param1>", "Param1", "a"},
        ActionRecordCase{"OtherOrderAndUnknownNames",
                         "<Zeta>1</Zeta><Caption>c</Caption><ActionID>2</ActionID>", "ActionID",
                         "2"},
        ActionRecordCase{"TextBetweenElements", "x<Caption>c</Caption>y", "Caption", "c"},
        ActionRecordCase{"EscapedBracketsBecomeATag", "<Param1>&le;b&ge;</Param1>", "Param1",
                         "<b>"},
        ActionRecordCase{"ValueHoldingAnElement",
                         "<Param1>x<Param3>y</Param3></Param1><Param3>z</Param3>", "Param1",
                         "x<Param3>y</Param3>"},
        ActionRecordCase{"ElementAfterOneHoldingItsName",
                         "<Param1>x<Param3>y</Param3></Param1><Param3>z</Param3>", "Param3", "z"},
        ActionRecordCase{"UnclosedValueKeepsTheNextKeys", "<Param1>x<ActionID>3</ActionID>",
                         "ActionID", "3"},
        ActionRecordCase{"UnclosedValueReadsEmpty", "<Param1>x<ActionID>3</ActionID>", "Param1",
                         ""}),
    [](const testing::TestParamInfo<ActionRecordCase>& info) {
        return std::string(info.param.name);
    });

} // namespace

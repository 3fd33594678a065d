/*
 * Tests the text form of name-value lists and the Window.Item references that name project items.
 * Encoding writes each row as name=value followed by a four-bar separator and drops rows with
 * blank names. Decoding splits each row at its first equals sign. itemsOfKinds collects items kind
 * by kind in the order the kinds are passed, then window by window, then in item order.
 */
#include "functions/PairList.h"
#include "FunctionsTestSupport.h"
#include "functions/ComponentReference.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// One encoding case; name labels both the generated test and its failure output.
struct EncodeCase
{
    const char* name;
    TPairList pairs;
    const char* encoded;
};

void PrintTo(const EncodeCase& c, std::ostream* out)
{
    *out << c.name;
}

class PairListEncodeTest : public ::testing::TestWithParam<EncodeCase>
{};

TEST_P(PairListEncodeTest, StoresRowsInOrder)
{
    // Compared as Latin-1 text because the expected strings are plain char literals.
    EXPECT_EQ(encodePairList(GetParam().pairs), QString::fromLatin1(GetParam().encoded));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PairListEncodeTest,
    ::testing::Values(
        EncodeCase{"Empty", {}, ""}, EncodeCase{"OnlyBlankRows", {{"", "x"}, {"  ", ""}}, ""},
        EncodeCase{
            "TwoRows", {{"Name", "Form1.Name"}, {"Age", "42"}}, "Name=Form1.Name||||Age=42||||"},
        EncodeCase{"BlankRowSkipped", {{"A", "1"}, {" ", "lost"}, {"B", ""}}, "A=1||||B=||||"},
        EncodeCase{"ValueWithEquals", {{"sslmode", "a=b"}}, "sslmode=a=b||||"}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

TEST(PairListTest, DecodeSplitsAtTheFirstEqualsSign)
{
    // "opt=a=b" keeps everything after the first equals sign as the value, and "bare" has none, so
    // it becomes a name with an empty value.
    const TPairList pairs = decodePairList("Name=Form1.Name||||opt=a=b||||bare||||");
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], (TNameValue{"Name", "Form1.Name"}));
    EXPECT_EQ(pairs[1], (TNameValue{"opt", "a=b"}));
    EXPECT_EQ(pairs[2], (TNameValue{"bare", ""}));
    EXPECT_TRUE(decodePairList(QString()).empty());
    // A separator alone gives no rows.
    EXPECT_TRUE(decodePairList("||||").empty());
}

TEST(PairListTest, EncodedListsDecodeToTheStoredRows)
{
    const TPairList rows = {{"id", "7"}, {"title", "Hello, world"}, {"expr", "x=1"}};
    EXPECT_EQ(decodePairList(encodePairList(rows)), rows);
}

TEST(ComponentReferenceTest, WindowDotItem)
{
    EXPECT_EQ(componentReference("Form1", "Button1"), QStringLiteral("Form1.Button1"));
    QString window;
    QString item;
    ASSERT_TRUE(splitComponentReference("Form1.Button1", window, item));
    EXPECT_EQ(window, QStringLiteral("Form1"));
    EXPECT_EQ(item, QStringLiteral("Button1"));
    // Text without a dot cannot be split, so the call gives false.
    EXPECT_FALSE(splitComponentReference("ProgramForm", window, item));
}

TEST(ComponentReferenceTest, ItemsKindByKindThenWindowsThenItems)
{
    const TProject project =
        test::makeProject({test::makeWindow("A", {test::makeItem(kItemTextBox, "Box"),
                                                  test::makeItem(kItemTextField, "F1")}),
                           test::makeWindow("B", {test::makeItem(kItemTextField, "F2")})});
    QStringList references;
    for (const TComponentRef& ref : itemsOfKinds(project, {kItemTextField, kItemTextBox}))
        references << ref.reference();
    // Both text fields come before the text box because kTextField is passed first; within a kind,
    // window A precedes window B.
    EXPECT_EQ(references, (QStringList{"A.F1", "B.F2", "A.Box"}));
    EXPECT_EQ(findItemIndex(project, 0, "F1"), 1);
    // Window index 2 is past the two windows, giving -1.
    EXPECT_EQ(findItemIndex(project, 2, "F1"), -1);
    EXPECT_EQ(findWindowIndex(project, "B"), 1);
}

} // namespace
} // namespace kivo

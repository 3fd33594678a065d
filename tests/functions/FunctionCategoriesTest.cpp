/*
 * Checks how offered function entries are grouped into accordion categories. buildOfferedEntries
 * first turns the project and its custom functions into one flat list of entries. buildCategories
 * then splits that list into seven fixed categories, then categories for items grouped by kind,
 * and, when custom functions are given, a final Custom Functions category. Each sub-button points
 * back into the flat list by ListBoxIndex. Other tests cover custom function identifiers, the
 * refusal of orders without a service, and the header pictures the build writes.
 */
#include "functions/FunctionCategories.h"
#include "FunctionsTestSupport.h"
#include "functions/ActionCatalogue.h"
#include "functions/CustomFunctionOrder.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using test::makeItem;
using test::makeProject;
using test::makeWindow;

// Categories are built from the entries that buildOfferedEntries fills in, so the two calls must
// run in this order.
std::vector<TButtonItem> categoriesOf(const TProject& project,
                                      const std::vector<TCustomFunctionEntry>& functions = {})
{
    std::vector<TExecution> entries;
    buildOfferedEntries(project, functions, entries);
    return buildCategories(project, entries);
}

// Collects each sub-button's index into the flat entries list, which is what the category contents
// are compared by.
std::vector<int> lines(const TButtonItem& category)
{
    std::vector<int> result;
    for (const TSubButton& sub : category.ArrSubButtons)
        result.push_back(sub.ListBoxIndex);
    return result;
}

TEST(FunctionCategoriesTest, SevenFixedCategoriesListTheGeneralActions)
{
    const auto categories = categoriesOf(makeProject({makeWindow("MainWindow")}));
    ASSERT_EQ(categories.size(), size_t(kFixedCategoryCount));
    EXPECT_EQ(categories[0].Caption, QStringLiteral("General Functions"));
    // The general functions are not a contiguous run: 0 to 5, then 12, 23, 25 and 30, with the
    // gaps taken by the other fixed categories below.
    EXPECT_EQ(lines(categories[0]), (std::vector<int>{0, 1, 2, 3, 4, 5, 12, 23, 25, 30}));
    EXPECT_EQ(categories[1].Caption, QStringLiteral("System Tray Functions"));
    EXPECT_EQ(lines(categories[2]), (std::vector<int>{9, 10, 11, 13, 18}));
    EXPECT_EQ(lines(categories[3]), (std::vector<int>{17, 19, 20, 24}));
    EXPECT_EQ(lines(categories[4]), (std::vector<int>{21, 22}));
    EXPECT_EQ(lines(categories[5]), (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(categories[6].Caption, QStringLiteral("Database Functions"));
    EXPECT_EQ(lines(categories[6]), (std::vector<int>{26, 27, 28, 29}));
    // General entries belong to no window, so WindowIndex is -1, and each entry's position in the
    // flat list equals its action identifier.
    for (const TSubButton& sub : categories[0].ArrSubButtons) {
        EXPECT_EQ(sub.WindowIndex, -1);
        EXPECT_EQ(sub.ActionID, sub.ListBoxIndex);
    }
}

TEST(FunctionCategoriesTest, OneCategoryPerItemKindByKindThenCustomFunctions)
{
    // Text Fields come before Buttons in the catalogue but after them in the accordion.
    const TProject project = makeProject(
        {makeWindow("Form1", {makeItem(kItemTextField, "Name"), makeItem(kItemButton, "Go"),
                              makeItem(kItemDropDown, "Menu"), makeItem(kItemCalendar, "Day")}),
         makeWindow("Form2", {makeItem(kItemButton, "Back")})});
    // The custom function is given as a name, a four-number identifier and a state; here the state
    // is finished.
    const auto categories = categoriesOf(
        project, {{QStringLiteral("Export"), QStringLiteral("1-2-3-4"), kCustomFunctionFinished}});
    std::vector<QString> captions;
    for (size_t k = kFixedCategoryCount; k < categories.size(); ++k)
        captions.push_back(categories[k].Caption);
    // Form2.Back follows Form1.Go because items of one kind are taken window by window. The
    // drop-down item Menu gets no category of its own in this result.
    EXPECT_EQ(captions, (std::vector<QString>{QStringLiteral("Button: Form1.Go"),
                                              QStringLiteral("Button: Form2.Back"),
                                              QStringLiteral("Text Field: Form1.Name"),
                                              QStringLiteral("Calendar: Form1.Day"),
                                              QStringLiteral("Custom Functions")}));
    // Index kFixedCategoryCount + 1 is Form2.Back, the second item category.
    const TButtonItem& back = categories[kFixedCategoryCount + 1];
    ASSERT_EQ(back.ArrSubButtons.size(), 2u);
    EXPECT_EQ(back.ArrSubButtons[0].ActionID, int(kActionButtonCaption));
    // An item's sub-buttons record where the item lives: window 1 for Form2, and component 0, its
    // first item.
    EXPECT_EQ(back.ArrSubButtons[0].WindowIndex, 1);
    EXPECT_EQ(back.ArrSubButtons[0].ComponentIndex, 0);
    // A finished custom function is offered twice.
    EXPECT_EQ(categories.back().ArrSubButtons.size(), 2u);
    const int line = back.ArrSubButtons[1].ListBoxIndex;
    // categoryOfLine maps a flat-list index back to the category holding it, and
    // positionInCategory gives its place there. An index that no category holds gives -1.
    EXPECT_EQ(categoryOfLine(categories, line), kFixedCategoryCount + 1);
    EXPECT_EQ(positionInCategory(back, line), 1);
    EXPECT_EQ(categoryOfLine(categories, 100000), -1);
}

TEST(FunctionCategoriesTest, NewCustomFunctionIdentifiersAreFourNumbers)
{
    // The pattern requires four groups of one to five digits joined by hyphens. Fifty calls are
    // checked rather than one.
    const QRegularExpression form(QStringLiteral("^\\d{1,5}-\\d{1,5}-\\d{1,5}-\\d{1,5}$"));
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(form.match(newCustomFunctionGuid()).hasMatch());
}

TEST(FunctionCategoriesTest, WithoutAServiceOrdersAreRefusedWithAPlainMessage)
{
    // noCustomFunctionService returns a service that lists no functions and throws when sendOrder
    // is called.
    CustomFunctionService& none = noCustomFunctionService();
    EXPECT_TRUE(none.currentFunctions().empty());
    TProject project;
    try {
        none.sendOrder(TCustomFunctionOrder{}, project);
        // Reached only if sendOrder returns normally.
        FAIL() << "an order without a service was accepted";
    } catch (const CustomFunctionServiceError& error) {
        // The message must be the class's own kMessage text, compared as C strings.
        EXPECT_STREQ(error.what(), NoCustomFunctionService::kMessage);
    }
}

// The header pictures the build draws: both states at 1x and 2x, rounded corners that let the
// dialog show through, and an open picture that can be told from the closed one.
TEST(FunctionCategoriesTest, HeaderPicturesAreDrawnAtBothSizes)
{
    for (const char* name : {"fnheader-open", "fnheader-closed"}) {
        // KIVO_OUT_DIR must expand to a string literal, because it is joined to the path by
        // literal concatenation.
        const QImage plain(QStringLiteral(KIVO_OUT_DIR "/data/%1.png").arg(QLatin1String(name)));
        QImage sharp(QStringLiteral(KIVO_OUT_DIR "/data/%1@2x.png").arg(QLatin1String(name)));
        ASSERT_FALSE(plain.isNull()) << name;
        ASSERT_FALSE(sharp.isNull()) << name;
        EXPECT_EQ(plain.size(), QSize(462, 40));
        sharp.setDevicePixelRatio(1);
        // The 2x file is twice the 1x size in each direction, 924 by 80 pixels.
        EXPECT_EQ(sharp.size(), QSize(924, 80));
        // Pixel (0,0) lies in a rounded corner and must be fully transparent, while (231,20) is
        // the centre of the 462 by 40 picture and must be opaque.
        EXPECT_EQ(qAlpha(plain.pixel(0, 0)), 0) << name;
        EXPECT_EQ(qAlpha(plain.pixel(231, 20)), 255) << name;
    }
    const QImage open(QStringLiteral(KIVO_OUT_DIR "/data/fnheader-open.png"));
    const QImage closed(QStringLiteral(KIVO_OUT_DIR "/data/fnheader-closed.png"));
    // The two centre pixels are compared to show that the open picture can be told from the closed
    // one.
    EXPECT_NE(open.pixel(231, 20), closed.pixel(231, 20));
}

} // namespace
} // namespace kivo

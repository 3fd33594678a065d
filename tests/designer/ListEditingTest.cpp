/*
 * Tests the list-editor helpers. They split editor text into lines, join lines back into stored
 * list values with "||||" after every entry, carry check states over when the line count changes,
 * and filter characters typed as default text.
 */
#include "designer/ListEditing.h"

#include <gtest/gtest.h>

using namespace kivo;

namespace {

TEST(ListEditing, linesOfTheEditorText)
{
    EXPECT_TRUE(editorLines("").isEmpty());
    // A trailing line break adds no empty last line, an empty line between others is kept, and
    // "\r\n" counts as one break.
    EXPECT_EQ(editorLines("a\nb\n"), (QStringList{"a", "b"}));
    EXPECT_EQ(editorLines("a\r\n\nc"), (QStringList{"a", "", "c"}));
}

TEST(ListEditing, listValues)
{
    EXPECT_EQ(joinListLines({"A", "B", "C"}), QString("A||||B||||C||||"));
    EXPECT_EQ(joinListLines({}), QString());
    // A line without a check state is written unchecked: "y" has no flag, so it becomes "fy".
    EXPECT_EQ(joinCheckListLines({"x", "y"}, {true}), QString("tx||||fy||||"));
    // Each tab caption is followed by its tab name, and every entry ends in the separator.
    EXPECT_EQ(joinTabLines({"One", "Two"}, {"___0_0", "___0_1"}),
              QString("One||||___0_0||||Two||||___0_1||||"));
    // Default text ends each line with "\r\n" instead of "||||".
    EXPECT_EQ(joinDefaultTextLines({"a", "b"}), QString("a\r\nb\r\n"));
}

TEST(ListEditing, aLineAddedAtTheEndStartsUnchecked)
{
    // Extra lines past the old states start unchecked, and surplus states are dropped.
    EXPECT_EQ(carriedCheckStates({true, false, true}, 4), (QList<bool>{true, false, true, false}));
    EXPECT_EQ(carriedCheckStates({true, false, true}, 2), (QList<bool>{true, false}));
}

TEST(ListEditing, defaultTextFilter)
{
    EXPECT_TRUE(defaultTextAccepts(QChar('a'), false));
    EXPECT_TRUE(defaultTextAccepts(QChar('7'), false));
    EXPECT_TRUE(defaultTextAccepts(QChar(' '), false));
    // Carriage return (13) is accepted; a comma passes only when the second argument is true.
    EXPECT_TRUE(defaultTextAccepts(QChar(13), false));
    EXPECT_FALSE(defaultTextAccepts(QChar(','), false));
    EXPECT_TRUE(defaultTextAccepts(QChar(','), true));
}

} // namespace

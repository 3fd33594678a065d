// The Run Log reads the trace a running program appends to: every step it wrote, live, and
// nothing it did not.

#include "builder/RunTrace.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// A failed step with every field set: a true condition, two values, a reason and a fractional
// time; the first test reads each field back from it.
const QByteArray kFailedLine =
    R"({"event":12,"window":"MainWindow","item":"Save","step":2,"action":18,)"
    R"("caption":"Save Data To File","condition":true,"values":["/no/such/folder/a.txt","hi"],)"
    R"("result":"failed","reason":"The folder /no/such/folder does not exist.","ms":0.25})";
// A skipped step whose condition was false, with an empty window, reason and value list.
const QByteArray kSkippedLine =
    R"({"event":36,"window":"","item":"Timer","step":1,"action":0,"caption":"Display a Message",)"
    R"("condition":false,"values":[],"result":"skipped","reason":"","ms":0})";
// A done step whose condition is JSON null, the case that must stay apart from a false condition.
const QByteArray kDoneLine =
    R"({"event":39,"window":"","item":"Program","step":1,"action":48,)"
    R"("caption":"Change The Text Of The Text Label MainWindow.Title","condition":null,)"
    R"("values":["Ready"],"result":"done","reason":"","ms":0.01})";

TEST(RunTraceLine, ReadsEveryFieldOfAFailedStep)
{
    const auto entry = parseRunTraceLine(kFailedLine);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->eventId, 12);
    EXPECT_EQ(entry->window, "MainWindow");
    EXPECT_EQ(entry->item, "Save");
    EXPECT_EQ(entry->step, 2);
    EXPECT_EQ(entry->actionId, 18);
    EXPECT_EQ(entry->caption, "Save Data To File");
    EXPECT_EQ(entry->condition, std::optional<bool>(true));
    EXPECT_EQ(entry->values, (QStringList{"/no/such/folder/a.txt", "hi"}));
    EXPECT_EQ(entry->result, RunTraceEntry::Result::Failed);
    // For a failed step the result word and the reason are joined by a colon and a space; the next
    // test shows that with an empty reason only the word remains.
    EXPECT_EQ(entry->resultText(), "failed: The folder /no/such/folder does not exist.");
    EXPECT_DOUBLE_EQ(entry->milliseconds, 0.25);
}

TEST(RunTraceLine, TellsAConditionThatFailedFromNoCondition)
{
    const auto skipped = parseRunTraceLine(kSkippedLine);
    const auto done = parseRunTraceLine(kDoneLine);
    ASSERT_TRUE(skipped && done);
    EXPECT_EQ(skipped->condition, std::optional<bool>(false));
    EXPECT_EQ(skipped->resultText(), "skipped");
    // A null condition parses to an empty optional, while the false of kSkippedLine gives an
    // optional that holds false.
    EXPECT_FALSE(done->condition.has_value());
    EXPECT_EQ(done->resultText(), "done");
    EXPECT_TRUE(done->window.isEmpty());
}

// Each parameter pairs a case name with a line that parseRunTraceLine must refuse.
class RunTraceLineRefused : public testing::TestWithParam<std::pair<const char*, const char*>>
{};

TEST_P(RunTraceLineRefused, IsNoStep)
{
    EXPECT_FALSE(parseRunTraceLine(QByteArray(GetParam().second)));
}

// The cases cover an empty line, JSON cut off inside a key, an array in place of an object, an
// unknown result word, a missing event, an event given as text, and a plain-text line.
INSTANTIATE_TEST_SUITE_P(
    Lines, RunTraceLineRefused,
    testing::Values(std::pair{"Empty", ""}, std::pair{"CutOff", R"({"event":12,"item":"A","res)"},
                    std::pair{"NotAnObject", R"([1,2,3])"},
                    std::pair{"UnknownResult", R"({"event":1,"item":"A","result":"maybe"})"},
                    std::pair{"NoEvent", R"({"item":"A","result":"done"})"},
                    std::pair{"EventAsText", R"({"event":"12","item":"A","result":"done"})"},
                    std::pair{"PlainText", "failed: Display a Message: no"}),
    [](const testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
        // The first half of each pair becomes the test's name, so a failing case is reported by
        // name.
        return std::string(info.param.first);
    });

class RunTraceReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Only the path is set; the file does not exist until a test appends to it, and the reader
        // must cope with that.
        m_path = m_dir.filePath("trace.jsonl");
    }

    // The file is opened for each write and closed on return, so the reader sees bytes appended
    // through a separate handle, as a running program's would be; Truncate as the mode empties the
    // file first.
    void append(const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Append)
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | mode));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(RunTraceReaderTest, FollowsTheFileAsStepsAreAppended)
{
    RunTraceReader reader(m_path);
    EXPECT_TRUE(reader.readNew().empty()); // the program has not written anything yet

    append(kDoneLine + '\n' + kSkippedLine + '\n');
    auto first = reader.readNew();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].item, "Program");
    EXPECT_EQ(first[1].item, "Timer");
    EXPECT_TRUE(reader.readNew().empty()); // nothing is read twice

    append(kFailedLine + '\n');
    auto second = reader.readNew();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].item, "Save");
}

TEST_F(RunTraceReaderTest, WaitsForALineStillBeingWritten)
{
    RunTraceReader reader(m_path);
    // These 40 bytes end without a newline, so the reader must hold them back and must not count
    // them as a damaged line.
    append(kFailedLine.left(40));
    EXPECT_TRUE(reader.readNew().empty());
    append(kFailedLine.mid(40) + '\n');
    const auto entries = reader.readNew();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].caption, "Save Data To File");
    EXPECT_EQ(reader.skippedLines(), 0);
}

TEST_F(RunTraceReaderTest, SkipsDamagedLinesAndKeepsTheRest)
{
    RunTraceReader reader(m_path);
    // Two damaged lines and one empty line sit among the valid ones; a count of 2 shows the empty
    // line is passed over without being counted.
    append("not json\n" + kDoneLine + "\n\n{\"broken\":\n" + kSkippedLine + '\n');
    const auto entries = reader.readNew();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].item, "Program");
    EXPECT_EQ(entries[1].item, "Timer");
    EXPECT_EQ(reader.skippedLines(), 2);
}

TEST_F(RunTraceReaderTest, StartsAgainWhenANewRunEmptiesTheFile)
{
    RunTraceReader reader(m_path);
    append(kDoneLine + '\n' + kSkippedLine + '\n');
    EXPECT_EQ(reader.readNew().size(), 2u);
    // The file now holds one line, shorter than the two already read, so the reader has to notice
    // the shrink and read again from the start.
    append(kFailedLine + '\n', QIODevice::Truncate);
    const auto entries = reader.readNew();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].item, "Save");
}

} // namespace

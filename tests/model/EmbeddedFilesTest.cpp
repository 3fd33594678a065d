// Files a document carries, read while writing them is deferred: each gets its own path at once
// and is written, byte for byte, only when asked for; a file that cannot be written says why
// and can be written once the obstacle is gone.

#include "TestSupport.h"

#include "model/EmbeddedFiles.h"

#include <QDir>
#include <QFileInfo>

#include <ostream>

namespace kivo::test {
namespace {

class EmbeddedFilesTest : public PrivateTempTest
{
protected:
    void SetUp() override
    {
        PrivateTempTest::SetUp();
        // Two pictures of the same name with different bytes, on two windows.
        ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("one"))));
        ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("two"))));
        m_first = tempPath(QStringLiteral("one/photo.png"));
        m_second = tempPath(QStringLiteral("two/photo.png"));
        writeBytes(m_first, QByteArray("first picture \r\n\x01\x02\xff", 20));
        writeBytes(m_second, QByteArray(5000, 'x'));

        TProject project;
        TWindow second = TProject::newMainWindow();
        second.Name = QStringLiteral("Second");
        project.ArrWindows.push_back(second);
        for (size_t window = 0; window < 2; ++window) {
            TItem image;
            image.ItemType = kItemImage;
            image.Name = QStringLiteral("Photo");
            image.Location = window == 0 ? m_first : m_second;
            project.ArrWindows[window].ArrItems.push_back(image);
        }
        m_document = tempPath(QStringLiteral("pictures.kivo"));
        KivoProject::writeProject(project, m_document);
    }
    void TearDown() override
    {
        EmbeddedFiles::forgetWaiting();
        PrivateTempTest::TearDown();
    }

    // Reads the document with its files left to be written when asked for.
    TProject readDeferred() const
    {
        TProject project;
        const EmbeddedFiles::Deferral deferral;
        const ReadResult read = KivoProject::readProject(project, m_document);
        EXPECT_TRUE(read.complete) << read.error.toStdString();
        return project;
    }

    QString m_first;
    QString m_second;
    QString m_document;
};

TEST_F(EmbeddedFilesTest, EachFileIsWrittenOnlyWhenAskedFor)
{
    const TProject project = readDeferred();
    const QString first = project.ArrWindows[0].ArrItems[0].Location;
    const QString second = project.ArrWindows[1].ArrItems[0].Location;
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("photo.png"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("photo.png"));
    EXPECT_TRUE(EmbeddedFiles::isWaiting(first));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));

    ASSERT_TRUE(EmbeddedFiles::ensure(first));
    EXPECT_EQ(readBytes(first), readBytes(m_first));
    EXPECT_FALSE(EmbeddedFiles::isWaiting(first));
    EXPECT_TRUE(EmbeddedFiles::written().contains(first));
    // Asking again changes nothing; the other file still waits.
    EXPECT_TRUE(EmbeddedFiles::ensure(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(EmbeddedFiles::isWaiting(second));

    ASSERT_TRUE(EmbeddedFiles::ensure(second));
    EXPECT_EQ(readBytes(second), readBytes(m_second));
}

TEST_F(EmbeddedFilesTest, AReadOutsideADeferralWritesEveryFileAtOnce)
{
    TProject project;
    ASSERT_TRUE(KivoProject::readProject(project, m_document).complete);
    const QString second = project.ArrWindows[1].ArrItems[0].Location;
    EXPECT_FALSE(EmbeddedFiles::isWaiting(second));
    EXPECT_EQ(readBytes(second), readBytes(m_second));
}

TEST_F(EmbeddedFilesTest, AFileThatCannotBeWrittenSaysWhyAndIsWrittenOnceItCan)
{
    const TProject project = readDeferred();
    const QString path = project.ArrWindows[1].ArrItems[0].Location;
    // Something that is no folder stands where the file's folder goes.
    const QString folder = QFileInfo(path).path();
    writeBytes(folder, "in the way");

    QString error;
    EXPECT_FALSE(EmbeddedFiles::ensure(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(EmbeddedFiles::isWaiting(path));

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(EmbeddedFiles::ensure(path, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), readBytes(m_second));
}

// How the waiting files' Base64 was broken into lines in the document they were read from.
struct StoredLines
{
    const char* name;
    // Rewrites the stored Base64 of the document's files.
    QByteArray (*restore)(QByteArray base64);
};

inline void PrintTo(const StoredLines& lines, std::ostream* out)
{
    *out << lines.name;
}

class WaitingFilesInANewDocument : public EmbeddedFilesTest,
                                   public testing::WithParamInterface<StoredLines>
{};

// Saving a project whose pictures were never shown carries them, byte for byte, without
// writing them out first; Base64 broken differently is written in the writer's lines.
TEST_P(WaitingFilesInANewDocument, CarryThemByteForByteWithoutWritingThemOut)
{
    const QByteArray canonical = readBytes(m_document);
    writeBytes(m_document, GetParam().restore(canonical));
    TProject project = readDeferred();
    const QString second = project.ArrWindows[1].ArrItems[0].Location;

    const QString saved = tempPath(QStringLiteral("saved.kivo"));
    KivoProject::writeProject(project, saved);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(EmbeddedFiles::isWaiting(second));
    // The same document but for the paths the pictures have now.
    EXPECT_TRUE(sameDocument(normaliseDocument(pathsToFileNames(readBytes(saved))),
                             normaliseDocument(pathsToFileNames(canonical))));

    TProject reread;
    ASSERT_TRUE(KivoProject::readProject(reread, saved).complete);
    EXPECT_EQ(readBytes(reread.ArrWindows[0].ArrItems[0].Location), readBytes(m_first));
    EXPECT_EQ(readBytes(reread.ArrWindows[1].ArrItems[0].Location), readBytes(m_second));
}

QByteArray unchanged(QByteArray document)
{
    return document;
}

// Every Base64 line break of the document's files dropped: one long line each.
QByteArray oneLongLine(QByteArray document)
{
    QByteArray result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = document.indexOf("LocationFile>", from);
        if (open < 0)
            break;
        const qsizetype begin = open + qstrlen("LocationFile>");
        const qsizetype end = document.indexOf("</", begin);
        result += document.mid(from, begin - from);
        result += document.mid(begin, end - begin).replace("\r\n", "");
        from = end + qstrlen("</LocationFile>");
        result += "</LocationFile>";
    }
    return result + document.mid(from);
}

INSTANTIATE_TEST_SUITE_P(EmbeddedFiles, WaitingFilesInANewDocument,
                         testing::Values(StoredLines{"WriterLines", unchanged},
                                         StoredLines{"OneLongLine", oneLongLine}),
                         [](const testing::TestParamInfo<StoredLines>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kivo::test

#include "designer/LoadPicture.h"
#include "platform/Folders.h"
#include "reporting/ErrorReport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace kivo {
namespace {

class LoadPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setReportDelivery(false);
        setReportObserver([this](const ExceptionReport& report) { reports.push_back(report); });
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        setReportObserver({});
        Folders::setBuilderFolderOverride(QString());
    }
    QString copyAs(const QString& source, const QString& name)
    {
        const QString target = dir.filePath(name);
        QFile::copy(source, target);
        return target;
    }
    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir dir;
    std::vector<ExceptionReport> reports;
    const QString jpg = QStringLiteral(KIVO_OUT_DIR "/data/1.jpg");
};

TEST_F(LoadPictureTest, ExtensionInAnyCaseChoosesTheDecoder)
{
    QImage bitmap;
    EXPECT_TRUE(LoadPicture(copyAs(jpg, QStringLiteral("photo.JPG")), bitmap));
    EXPECT_EQ(bitmap.size(), QSize(145, 105));
}

TEST_F(LoadPictureTest, OtherExtensionsLoadNothingAndKeepTheBitmap)
{
    QImage bitmap(3, 3, QImage::Format_RGB888);
    EXPECT_FALSE(LoadPicture(copyAs(jpg, QStringLiteral("photo.jpeg")), bitmap));
    EXPECT_EQ(bitmap.size(), QSize(3, 3));
    EXPECT_TRUE(reports.empty());
}

TEST_F(LoadPictureTest, BrokenJpegFallsBackToTheBuildersPicture)
{
    QImage bitmap;
    EXPECT_TRUE(LoadPicture(writeBytes(QStringLiteral("broken.jpg"), "not a picture"), bitmap));
    EXPECT_EQ(bitmap.size(), QSize(145, 105));
    EXPECT_TRUE(reports.empty());
}

TEST_F(LoadPictureTest, BrokenPngIsReportedAndKeepsTheBitmap)
{
    QImage bitmap(3, 3, QImage::Format_RGB888);
    EXPECT_FALSE(LoadPicture(writeBytes(QStringLiteral("broken.png"), "not a picture"), bitmap));
    EXPECT_EQ(bitmap.size(), QSize(3, 3));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].callSite, 3201);
}

} // namespace
} // namespace kivo

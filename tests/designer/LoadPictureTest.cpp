/*
 * Tests LoadPicture, which loads an image file into a QImage, choosing the decoder by file
 * extension. The fixture routes error reports into a list instead of delivering them. It also
 * points the builder folder at the build output, so the builder's own picture and data/1.jpg are
 * found there. TearDown undoes both settings so later tests see the normal setup. Each test writes
 * its own files into a temporary directory.
 */
#include "designer/LoadPicture.h"
#include "platform/Folders.h"
#include "reporting/ErrorReport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace kivo {
namespace {

class LoadPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reports are not sent anywhere; the observer collects each one, so a test can count them
        // and read their call site.
        setReportDelivery(false);
        setReportObserver([this](const ExceptionReport& report) { reports.push_back(report); });
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // An empty observer stops collecting, since the lambda captures this fixture, which is
        // destroyed after the test.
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
    // A JPEG from the build output, used where the content must be a real picture.
    const QString jpg = QStringLiteral(KIVO_OUT_DIR "/data/1.jpg");
};

TEST_F(LoadPictureTest, ExtensionInAnyCaseChoosesTheDecoder)
{
    // A picture of its own size and colour: the builder's fallback picture (also a JPEG) cannot
    // pass for it.
    QImage red(31, 17, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 20));
    const QString photo = dir.filePath(QStringLiteral("photo.JPG"));
    // Quality 95 keeps the centre pixel close to the fill colour after lossy compression, so the
    // colour bounds below hold.
    ASSERT_TRUE(red.save(photo, "JPEG", 95));
    QImage bitmap;
    // The upper-case ".JPG" extension still selects the JPEG decoder.
    EXPECT_TRUE(LoadPicture(photo, bitmap));
    EXPECT_EQ(bitmap.size(), QSize(31, 17));
    const QColor centre = bitmap.pixelColor(15, 8);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 50);
}

TEST_F(LoadPictureTest, OtherExtensionsLoadNothingAndKeepTheBitmap)
{
    QImage bitmap(3, 3, QImage::Format_RGB888);
    // ".jpeg" is not an accepted extension. Although the file is a valid JPEG, nothing loads, no
    // report is raised, and the bitmap keeps its 3 x 3 size.
    EXPECT_FALSE(LoadPicture(copyAs(jpg, QStringLiteral("photo.jpeg")), bitmap));
    EXPECT_EQ(bitmap.size(), QSize(3, 3));
    EXPECT_TRUE(reports.empty());
}

TEST_F(LoadPictureTest, BrokenJpegFallsBackToTheBuildersPicture)
{
    QImage bitmap;
    // A ".jpg" that fails to decode still returns true and raises no report. The builder's
    // picture, 145 x 105, takes its place.
    EXPECT_TRUE(LoadPicture(writeBytes(QStringLiteral("broken.jpg"), "not a picture"), bitmap));
    EXPECT_EQ(bitmap.size(), QSize(145, 105));
    EXPECT_TRUE(reports.empty());
}

TEST_F(LoadPictureTest, BrokenPngIsReportedAndKeepsTheBitmap)
{
    QImage bitmap(3, 3, QImage::Format_RGB888);
    // A ".png" that fails to decode returns false, leaves the bitmap as it was, and raises exactly
    // one report, from call site 3201.
    EXPECT_FALSE(LoadPicture(writeBytes(QStringLiteral("broken.png"), "not a picture"), bitmap));
    EXPECT_EQ(bitmap.size(), QSize(3, 3));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].callSite, 3201);
}

} // namespace
} // namespace kivo

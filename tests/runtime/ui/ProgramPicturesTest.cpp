// A built program writes the pictures of a window out of its document only when that window is
// first shown, and they then look as designed; damage anywhere in the document is still found
// at the start, whether the damaged picture's window is ever shown or not.

#include "itemwidgets/ItemWidgetImageButton.h"
#include "itemwidgets/ItemWidgetPicture.h"
#include "model/EmbeddedFiles.h"
#include "model/KivoProjectU.h"
#include "runtime/ProgramImage.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace kivo {
namespace {

// Checks that pictures embedded in a built program stay unwritten until their window is shown, and
// that a damaged picture anywhere makes the whole load fail. Each test builds a project in memory
// with project() and writes it into a copy of the stub executable with makeProgram(). It then
// reads the program back with ProgramImage::load. The first test runs the program, shows the
// second window, and compares the written file and the shown pixmap with the originals. The second
// test corrupts one tag and expects the load to fail without writing any file.
const QString kStub = QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe");
const QString kSecond = QStringLiteral("Second");

// Where the second window's picture sits: an image item's Location, an image button's mouse-off
// picture, or the window background. project(), secondWindowPicture() and shownPicture() each
// switch on it.
enum class Holder { Image, ImageButton, Background };

// Every item gets the same 60x40 box at (10,10) under Panel10, so the picture's widget is placed
// the same way in each Holder case.
TItem makeItem(int type, const QString& name)
{
    TItem item;
    item.ItemType = type;
    item.Name = name;
    item.X = 10;
    item.Y = 10;
    item.Width = 60;
    item.Height = 40;
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.ParentName = QStringLiteral("Panel10");
    return item;
}

// A 6x4 picture split down the middle: columns 0-2 take left and columns 3-5 take right, so a
// mirrored, cropped or recoloured result would no longer compare equal to it.
QImage pattern(const QColor& left, const QColor& right)
{
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x < 3 ? left : right);
    }
    return image;
}

// An unreadable or absent file gives an empty array, so comparing it with the original fails
// instead of aborting the test.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace
} // namespace kivo

// Needed so QTest::addColumn<Holder> and QFETCH can carry the enum through the data table.
Q_DECLARE_METATYPE(kivo::Holder)

namespace kivo {

class ProgramPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void picturesOfAWindowAreWrittenWhenItIsFirstShown_data();
    void picturesOfAWindowAreWrittenWhenItIsFirstShown();
    void damageInAPictureOfAnUnshownWindowStillRefusesTheProgram();

private:
    // Window 0 shows its own picture; window "Second" holds the picture under test.
    TProject project(Holder holder) const;
    QString makeProgram(const QString& name, TProject project);
    static QString secondWindowPicture(const TProject& project, Holder holder);
    static QPixmap shownPicture(RuntimeWindow& window, Holder holder);

    // Holds both source pictures and every built program; QTemporaryDir deletes it when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    QString m_mainPicture;
    QString m_secondPicture;
    // The second picture as drawn, kept so the pixmap the window shows can be compared with it
    // pixel by pixel.
    QImage m_secondImage;
};

void ProgramPicturesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
    m_mainPicture = m_dir.filePath(QStringLiteral("main.png"));
    QVERIFY(pattern(Qt::blue, Qt::yellow).save(m_mainPicture));
    m_secondPicture = m_dir.filePath(QStringLiteral("second.png"));
    m_secondImage = pattern(Qt::red, Qt::green);
    QVERIFY(m_secondImage.save(m_secondPicture));
}

void ProgramPicturesTest::cleanup()
{
    // Runs after every test function and after every data row. EmbeddedFiles is used through
    // static calls, so its waiting state would carry over between rows unless it is forgotten
    // here.
    EmbeddedFiles::forgetWaiting();
}

TProject ProgramPicturesTest::project(Holder holder) const
{
    TProject project;
    // Indexing [0] relies on a default TProject already holding a first window.
    TWindow& main = project.ArrWindows[0];
    main.Name = QStringLiteral("MainWindow");
    TItem logo = makeItem(kItemImage, QStringLiteral("Logo"));
    logo.Location = m_mainPicture;
    main.ArrItems.push_back(logo);

    TWindow second = TProject::newMainWindow();
    second.Name = kSecond;
    switch (holder) {
    case Holder::Image: {
        TItem image = makeItem(kItemImage, QStringLiteral("Photo"));
        image.Location = m_secondPicture;
        second.ArrItems.push_back(image);
        break;
    }
    case Holder::ImageButton: {
        TItem button = makeItem(kItemImageButton, QStringLiteral("Photo"));
        button.MouseOffLocation = m_secondPicture;
        second.ArrItems.push_back(button);
        break;
    }
    case Holder::Background:
        second.BGType = kBGImage;
        second.BGImage = m_secondPicture;
        break;
    }
    // The second window is appended after the first, so it is ArrWindows[1], the index
    // secondWindowPicture() reads.
    project.ArrWindows.push_back(second);
    return project;
}

QString ProgramPicturesTest::makeProgram(const QString& name, TProject project)
{
    const QString path = m_dir.filePath(name + QStringLiteral(".exe"));
    // QFile::copy refuses to overwrite, so a program left by an earlier data row is removed first.
    QFile::remove(path);
    // An empty path tells the caller the stub could not be copied.
    if (!QFile::copy(kStub, path))
        return {};
    KivoProject::writeProject(project, path);
    return path;
}

QString ProgramPicturesTest::secondWindowPicture(const TProject& project, Holder holder)
{
    const TWindow& second = project.ArrWindows[1];
    switch (holder) {
    case Holder::Image:
        return second.ArrItems[0].Location;
    case Holder::ImageButton:
        return second.ArrItems[0].MouseOffLocation;
    case Holder::Background:
        return second.BGImage;
    }
    // Reached only for a value outside the enum.
    return {};
}

QPixmap ProgramPicturesTest::shownPicture(RuntimeWindow& window, Holder holder)
{
    // Both item cases name their item Photo; the background case does not use the widget.
    QWidget* widget = window.items().widget(QStringLiteral("Photo"));
    switch (holder) {
    case Holder::Image:
        if (auto* picture = qobject_cast<ItemPicture*>(widget))
            return picture->picture();
        break;
    case Holder::ImageButton:
        if (auto* button = qobject_cast<ItemImageButton*>(widget))
            return button->picture(ItemImageButton::State::MouseOff);
        break;
    case Holder::Background:
        return window.surface()->backgroundPicture();
    }
    return {};
}

void ProgramPicturesTest::picturesOfAWindowAreWrittenWhenItIsFirstShown_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::newRow("image") << Holder::Image;
    QTest::newRow("image button") << Holder::ImageButton;
    QTest::newRow("window background") << Holder::Background;
}

void ProgramPicturesTest::picturesOfAWindowAreWrittenWhenItIsFirstShown()
{
    QFETCH(Holder, holder);
    const QString program = makeProgram(QStringLiteral("pictures"), project(holder));
    QVERIFY(!program.isEmpty());

    TProject loaded;
    ExtractedFiles extracted;
    const ProgramLoad load = ProgramImage::load(program, loaded);
    QVERIFY2(load.ok, qPrintable(load.error));
    extracted.add(load.extractedFiles);
    // After loading, the paths point at where the embedded copies will be written, not at the
    // originals in m_dir, as the checks below show.
    const QString mainPath = loaded.ArrWindows[0].ArrItems[0].Location;
    const QString secondPath = secondWindowPicture(loaded, holder);
    // Named like the originals, but not written yet.
    QCOMPARE(QFileInfo(secondPath).fileName(), QStringLiteral("second.png"));
    QVERIFY(EmbeddedFiles::isWaiting(secondPath));
    QVERIFY(!QFileInfo::exists(secondPath));
    QVERIFY(!QFileInfo::exists(mainPath));

    RuntimeProgram running(loaded);
    running.start();
    // Starting shows the main window; processing events lets that showing write its picture before
    // the checks run.
    QCoreApplication::processEvents();
    // The main window's picture is there; the unshown window's is still not.
    QVERIFY(QFileInfo::exists(mainPath));
    QVERIFY(EmbeddedFiles::written().contains(mainPath));
    QVERIFY(!QFileInfo::exists(secondPath));

    RuntimeWindow* second = running.window(kSecond);
    QVERIFY(second);
    // Before show() the Photo widget, or the window background, holds no picture yet.
    QVERIFY(shownPicture(*second, holder).isNull());
    second->show();
    QCoreApplication::processEvents();
    // The written file must match the original byte for byte, not just decode to the same image.
    QCOMPARE(fileBytes(secondPath), fileBytes(m_secondPicture));
    QVERIFY(!EmbeddedFiles::isWaiting(secondPath));
    const QPixmap shown = shownPicture(*second, holder);
    QVERIFY(!shown.isNull());
    // Converting to Format_RGB32, the format pattern() built, makes QImage equality compare pixels
    // rather than fail on a differing format.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_RGB32), m_secondImage);
}

void ProgramPicturesTest::damageInAPictureOfAnUnshownWindowStillRefusesTheProgram()
{
    const QString program = makeProgram(QStringLiteral("damaged"), project(Holder::Image));
    QVERIFY(!program.isEmpty());
    // The second window's picture loses its closing tag: the last one in the document.
    QByteArray bytes = fileBytes(program);
    const qsizetype closing = bytes.lastIndexOf("</LocationFile>");
    // The second window's name is written before its picture, so a last closing tag that lies
    // after that name shows the damage hits the unshown window's picture, not the main one's.
    QVERIFY(closing > bytes.indexOf("<Name>Second</Name>"));
    // The 15 bytes of </LocationFile> are swapped for 15 others, so the file keeps its length and
    // nothing after the tag shifts.
    bytes.replace(closing, 15, "</LocationFilx>");
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    TProject loaded;
    ExtractedFiles extracted;
    // Counted before loading, so only files written by this load affect the final check.
    const qsizetype writtenBefore = EmbeddedFiles::written().size();
    const ProgramLoad load = ProgramImage::load(program, loaded);
    extracted.add(load.extractedFiles);
    QVERIFY(!load.ok);
    QVERIFY2(load.error.contains(QStringLiteral("damaged")), qPrintable(load.error));
    // An unchanged count shows the load failed before any picture was written, the main window's
    // included.
    QCOMPARE(EmbeddedFiles::written().size(), writtenBefore);
}

} // namespace kivo

QTEST_MAIN(kivo::ProgramPicturesTest)
#include "ProgramPicturesTest.moc"

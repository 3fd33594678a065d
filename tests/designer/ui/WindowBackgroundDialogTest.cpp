/*
 * Tests the dialog that edits the current window's background, which can be a colour, a picture or
 * neither. Before each test, init builds a fresh project whose current window is the second one
 * and paints it in a DesignViewport. It also routes the surface's undo-snapshot and change
 * callbacks into a list and a counter, so every edit can be checked for exactly one snapshot and
 * one mark. openDialog gives the dialog colour and file choosers whose answers the test sets
 * beforehand, so no real chooser opens. Checks then read the window record, the dialog's controls
 * and pixels grabbed from the surface.
 */
#include "designer/ui/WindowBackgroundDialog.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "model/ColorText.h"

#include "DesignerTestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace kivo;
using namespace kivo::test;

namespace {

// Pictures are filled with this colour and the window's stored colour differs, so a single surface
// pixel tells which of the two was painted.
const QColor kPictureColour(0xd0, 0x20, 0x30);
const QColor kStoredColour(0x20, 0x40, 0x80);

} // namespace

class WindowBackgroundDialogTest : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and released in cleanup for every test row.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<DesignViewport> m_viewport;
    std::unique_ptr<WindowBackgroundDialog> m_dialog;

    // The answers the dialogs give in the user's place; nothing means Cancel.
    std::optional<QColor> m_colourAnswer;
    // An empty path is the file chooser's Cancel; m_filtersAsked records the filter string of each
    // call, so its size counts how often the chooser was opened.
    QString m_fileAnswer;
    QStringList m_filtersAsked;
    // What the window held when each undo snapshot was taken, and how often work was marked.
    QList<TWindow> m_snapshots;
    int m_changes = 0;

    // Index 1 is the window init makes current, so a dialog that edited the first window instead
    // would fail the checks.
    TWindow& window() { return m_project->ArrWindows[1]; }
    DesignSurface* surface() { return m_viewport->surface(); }

    // Grabs the whole surface on each call, so the pixel reflects the latest repaint after an
    // edit.
    QColor surfacePixel(const QPoint& at) { return surface()->grab().toImage().pixelColor(at); }
    QPoint surfaceCentre() { return surface()->rect().center(); }

    // A small picture of one colour written where the test can find it.
    QString writePicture(const QString& name, const QSize& size, const QColor& colour)
    {
        // RGB32 carries no alpha, so pixels read back compare equal to the fill colour; on a
        // failed save the empty path returned behaves like a missing file.
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = m_dir->filePath(name);
        if (!image.save(file, "PNG"))
            return {};
        return file;
    }

    // The choosers are handed over at construction, so answers must be set before this is called.
    void openDialog()
    {
        PanelServices services;
        // Returning false leaves the colour untouched, as a cancelled chooser would.
        services.chooseColour = [this](QColor& colour) {
            if (!m_colourAnswer)
                return false;
            colour = *m_colourAnswer;
            return true;
        };
        services.chooseFile = [this](const QString& filters) {
            m_filtersAsked.append(filters);
            return m_fileAnswer;
        };
        m_dialog =
            std::make_unique<WindowBackgroundDialog>(*m_project, *m_state, surface(), services);
        m_dialog->show();
        // Waits until the dialog is exposed so control visibility and later grabs describe a shown
        // dialog.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    // Which controls the user sees: "colour", "picture", "neither", or "mixed" when a set is
    // only partly shown or both are.
    QString shownControls()
    {
        // Returns how many of the given controls would be visible with the dialog shown, paired
        // with how many were given.
        const auto count = [this](std::initializer_list<QWidget*> controls) {
            int shown = 0;
            for (QWidget* control : controls)
                shown += control->isVisibleTo(m_dialog.get()) ? 1 : 0;
            return std::make_pair(shown, int(controls.size()));
        };
        const auto [colour, colourAll] =
            count({m_dialog->colourLabel(), m_dialog->swatch(), m_dialog->colourButton()});
        const auto [image, imageAll] = count({m_dialog->imageLabel(), m_dialog->pathField(),
                                              m_dialog->browseButton(), m_dialog->stretchBox()});
        // For example, 3 of 3 colour controls and 0 picture controls gives "colour", while 3
        // colour and 1 picture control gives "mixed".
        if (colour == 0 && image == 0)
            return QStringLiteral("neither");
        if (colour == colourAll && image == 0)
            return QStringLiteral("colour");
        if (image == imageAll && colour == 0)
            return QStringLiteral("picture");
        return QStringLiteral("mixed");
    }

private Q_SLOTS:
    void initTestCase() { prepareDesignerTests(); }

    void init()
    {
        // A new temporary directory per test keeps written pictures from leaking between rows.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_project = std::make_unique<TProject>();
        // The dialog works on the current window, which need not be the first.
        m_project->ArrWindows.push_back(TProject::newMainWindow());
        m_state = std::make_unique<TDesignerState>();
        m_state->CurrentWindow = 1;
        // Set before the viewport is built so its first paint already uses the stored colour.
        window().BGColor = fromQColor(kStoredColour);
        m_viewport = std::make_unique<DesignViewport>(*m_project, *m_state);
        m_viewport->resize(640, 400);
        m_viewport->paintFrame();
        // Hooks are attached only after the first paint, so setup itself adds no snapshot or
        // change.
        surface()->takeUndoSnapshot = [this] { m_snapshots.append(window()); };
        surface()->markChanged = [this] { ++m_changes; };
        // The test object lives across all tests, so answers and counters from the previous row
        // are cleared.
        m_colourAnswer.reset();
        m_fileAnswer.clear();
        m_filtersAsked.clear();
        m_snapshots.clear();
        m_changes = 0;
    }

    void cleanup()
    {
        // The dialog goes first because it was given the project, the state and the surface.
        m_dialog.reset();
        m_viewport.reset();
        m_state.reset();
        m_project.reset();
        m_dir.reset();
    }

    void showingTakesTheWindowsBackground_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("stretch");
        // Types are stored as int columns, so each constant is cast.
        QTest::newRow("colour") << int(kBGColor) << false;
        QTest::newRow("picture, stretched") << int(kBGImage) << true;
        QTest::newRow("picture, as it is") << int(kBGImage) << false;
        QTest::newRow("none") << int(kBGNone) << false;
    }

    void showingTakesTheWindowsBackground()
    {
        QFETCH(int, type);
        QFETCH(bool, stretch);
        window().BGType = type;
        // A path is stored for every row, so the path field must show it even when the type is not
        // picture.
        window().BGImage = QStringLiteral("/pictures/sky.png");
        window().BGImageStretch = stretch;
        // Cleared first so the check after opening proves that the dialog itself set the flag.
        m_state->DialogOpen = false;
        openDialog();
        QVERIFY(m_dialog->option(type)->isChecked());
        QCOMPARE(m_dialog->swatchColour(), kStoredColour);
        QCOMPARE(m_dialog->pathField()->text(), window().BGImage);
        QCOMPARE(m_dialog->stretchBox()->isChecked(), stretch);
        QCOMPARE(shownControls(), type == kBGColor   ? QStringLiteral("colour")
                                  : type == kBGImage ? QStringLiteral("picture")
                                                     : QStringLiteral("neither"));
        QVERIFY(m_state->DialogOpen);
        // Only showing what is stored is no change.
        QCOMPARE(window().BGType, type);
        QCOMPARE(m_changes, 0);
        QVERIFY(m_snapshots.isEmpty());

        // Closing must clear the flag again.
        m_dialog->close();
        QVERIFY(!m_state->DialogOpen);
    }

    void choosingSetsTheTypeAtOnce_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QColor>("painted");
        // The last column is the colour expected at the surface centre after choosing; going to
        // none expects kClBtnFace.
        QTest::newRow("none to colour")
            << int(kBGNone) << int(kBGColor) << "colour" << kStoredColour;
        QTest::newRow("none to picture")
            << int(kBGNone) << int(kBGImage) << "picture" << kPictureColour;
        QTest::newRow("colour to none")
            << int(kBGColor) << int(kBGNone) << "neither" << toQColor(kClBtnFace);
        QTest::newRow("picture to colour")
            << int(kBGImage) << int(kBGColor) << "colour" << kStoredColour;
        // Choosing the type already held must mark no change and take no snapshot.
        QTest::newRow("picture again")
            << int(kBGImage) << int(kBGImage) << "picture" << kPictureColour;
    }

    void choosingSetsTheTypeAtOnce()
    {
        QFETCH(int, from);
        QFETCH(int, chosen);
        QFETCH(QString, controls);
        QFETCH(QColor, painted);
        window().BGType = from;
        // A stretched 4x4 bitmap covers the whole surface, so the centre pixel shows the picture
        // colour.
        window().BGImageStretch = true;
        window().BGBitmap = QImage(4, 4, QImage::Format_RGB888);
        window().BGBitmap.fill(kPictureColour);
        openDialog();

        // Clicks inside the option near its top-left corner so the press lands on the button
        // itself.
        QTest::mouseClick(m_dialog->option(chosen), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(window().BGType, chosen);
        QVERIFY(m_dialog->option(chosen)->isChecked());
        QCOMPARE(shownControls(), controls);
        QCOMPARE(surfacePixel(surfaceCentre()), painted);
        // A real change is unsaved work that Undo can take back.
        const bool changed = from != chosen;
        QCOMPARE(m_changes, changed ? 1 : 0);
        QCOMPARE(m_snapshots.size(), changed ? 1 : 0);
        // The snapshot is taken before the edit, so it still holds the old type.
        if (changed)
            QCOMPARE(m_snapshots.first().BGType, from);
    }

    void choosingAPictureShowsTheStoredPictureFile()
    {
        // A window read with a colour background has its picture file but no decoded picture.
        window().BGType = kBGColor;
        // No BGBitmap is set, so choosing the picture must decode this 3x3 file; stretched, it
        // fills the centre.
        window().BGImage = writePicture(QStringLiteral("stored.png"), {3, 3}, kPictureColour);
        window().BGImageStretch = true;
        openDialog();
        // Calls choose directly, the same path a click on the option takes.
        m_dialog->choose(kBGImage);
        QCOMPARE(window().BGBitmap.size(), QSize(3, 3));
        QCOMPARE(surfacePixel(surfaceCentre()), kPictureColour);
    }

    void colourChangesSwatchSurfaceAndWindow_data()
    {
        QTest::addColumn<bool>("bySwatch");
        // Both ways of asking for a colour must open the same chooser and have the same effect.
        QTest::newRow("\"...\" button") << false;
        QTest::newRow("click on the swatch") << true;
    }

    void colourChangesSwatchSurfaceAndWindow()
    {
        QFETCH(bool, bySwatch);
        window().BGType = kBGColor;
        openDialog();
        QCOMPARE(m_dialog->swatch()->toolTip(), QStringLiteral("Click to Change"));
        m_colourAnswer = QColor(0x11, 0x99, 0x44);
        if (bySwatch)
            QTest::mouseClick(m_dialog->swatch(), Qt::LeftButton);
        else
            QTest::mouseClick(m_dialog->colourButton(), Qt::LeftButton);

        // Colours are stored with red in the low byte.
        QCOMPARE(window().BGColor, 0x449911);
        // ColorToText writes eight hex digits after a dollar sign, so 0x449911 becomes
        // "$00449911".
        QCOMPARE(ColorToText(window().BGColor), QStringLiteral("$00449911"));
        QCOMPARE(m_dialog->swatchColour(), *m_colourAnswer);
        // Grabs the swatch to prove that it repainted, not only that it stored the colour.
        QCOMPARE(
            m_dialog->swatch()->grab().toImage().pixelColor(m_dialog->swatch()->rect().center()),
            *m_colourAnswer);
        QCOMPARE(surfacePixel(surfaceCentre()), *m_colourAnswer);
        QCOMPARE(m_changes, 1);
        QCOMPARE(m_snapshots.size(), 1);
        // The single snapshot keeps the colour from before the change.
        QCOMPARE(m_snapshots.first().BGColor, fromQColor(kStoredColour));
    }

    void browsedPictureIsStoredAndShown_data()
    {
        QTest::addColumn<bool>("stretch");
        QTest::newRow("stretched") << true;
        QTest::newRow("as it is") << false;
    }

    void browsedPictureIsStoredAndShown()
    {
        QFETCH(bool, stretch);
        window().BGType = kBGImage;
        window().BGImageStretch = stretch;
        // A 6x5 picture is far smaller than the 640x400 surface, so unstretched it leaves the
        // centre uncovered.
        m_fileAnswer = writePicture(QStringLiteral("small.png"), {6, 5}, kPictureColour);
        openDialog();
        QTest::mouseClick(m_dialog->browseButton(), Qt::LeftButton);

        QCOMPARE(m_filtersAsked.size(), 1);
        // Only checks that png and jpg are among the offered filters, not the whole string.
        QVERIFY(m_filtersAsked.first().contains(QLatin1String("*.png")));
        QVERIFY(m_filtersAsked.first().contains(QLatin1String("*.jpg")));
        QCOMPARE(window().BGImage, m_fileAnswer);
        QCOMPARE(m_dialog->pathField()->text(), m_fileAnswer);
        QCOMPARE(window().BGBitmap.size(), QSize(6, 5));
        QCOMPARE(m_changes, 1);
        QCOMPARE(m_snapshots.size(), 1);
        // An empty path in the snapshot shows it was taken before the browsed path was stored.
        QVERIFY(m_snapshots.first().BGImage.isEmpty());
        // The picture's own corner always shows; beyond it, a picture as it is leaves the
        // window's colour.
        QCOMPARE(surfacePixel(QPoint(2, 2)), kPictureColour);
        QCOMPARE(surfacePixel(surfaceCentre()), stretch ? kPictureColour : kStoredColour);

        QCheckBox* box = m_dialog->stretchBox();
        // Clicks 6 pixels in and halfway down so the press hits the checkbox near its left edge.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCOMPARE(window().BGImageStretch, !stretch);
        QCOMPARE(m_dialog->stretchBox()->isChecked(), !stretch);
        QCOMPARE(surfacePixel(surfaceCentre()), !stretch ? kPictureColour : kStoredColour);
        // Toggling stretch is a second change with its own snapshot, which holds the old stretch
        // value.
        QCOMPARE(m_changes, 2);
        QCOMPARE(m_snapshots.size(), 2);
        QCOMPARE(m_snapshots.last().BGImageStretch, stretch);
    }

    void aPictureThatDoesNotDecodeKeepsThePictureShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing file") << "gone.png" << QByteArray();
        QTest::newRow("damaged picture")
            << "damaged.png" << QByteArray("\x89PNG\r\n\x1a\nnonsense");
        QTest::newRow("empty bitmap") << "empty.bmp" << QByteArray("");
        QTest::newRow("no picture kind") << "notes.txt" << QByteArray("hello");
    }

    void aPictureThatDoesNotDecodeKeepsThePictureShown()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        window().BGType = kBGImage;
        window().BGImageStretch = true;
        // A good picture is stored and decoded first so the test can show that a failed decode
        // keeps it.
        window().BGImage = writePicture(QStringLiteral("before.png"), {2, 2}, kPictureColour);
        window().BGBitmap = QImage(window().BGImage).convertToFormat(QImage::Format_RGB888);
        const QImage before = window().BGBitmap;
        m_fileAnswer = m_dir->filePath(name);
        // The missing-file row writes nothing, so the chosen path does not exist.
        if (name != QLatin1String("gone.png")) {
            QFile file(m_fileAnswer);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        openDialog();
        // The chosen path is still stored even though it does not decode, while the bitmap and the
        // painted centre stay as they were.
        m_dialog->browsePicture();
        QCOMPARE(window().BGImage, m_fileAnswer);
        QCOMPARE(window().BGBitmap, before);
        QCOMPARE(surfacePixel(surfaceCentre()), kPictureColour);
    }

    void cancelledDialogsChangeNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("colour dialog") << int(kBGColor);
        QTest::newRow("picture dialog") << int(kBGImage);
    }

    void cancelledDialogsChangeNothing()
    {
        QFETCH(int, type);
        window().BGType = type;
        // Both rows store a picture and the stored colour, so either cancellation can be checked
        // against the colour and the path alike.
        window().BGImage = writePicture(QStringLiteral("kept.png"), {2, 2}, kPictureColour);
        window().BGBitmap = QImage(window().BGImage);
        openDialog();
        // Captured after opening so the comparison covers only the cancelled chooser.
        const QColor paintedBefore = surfacePixel(surfaceCentre());
        // init left both answers empty, so whichever chooser opens reports Cancel.
        if (type == kBGColor)
            QTest::mouseClick(m_dialog->colourButton(), Qt::LeftButton);
        else
            QTest::mouseClick(m_dialog->browseButton(), Qt::LeftButton);
        QCOMPARE(window().BGColor, fromQColor(kStoredColour));
        QCOMPARE(window().BGImage, m_dir->filePath(QStringLiteral("kept.png")));
        QCOMPARE(m_dialog->pathField()->text(), window().BGImage);
        QCOMPARE(m_dialog->swatchColour(), kStoredColour);
        QCOMPARE(surfacePixel(surfaceCentre()), paintedBefore);
        QCOMPARE(m_changes, 0);
        QVERIFY(m_snapshots.isEmpty());
    }
};

// QTEST_MAIN creates the application the widgets need and runs each private slot, with init and
// cleanup around every test and each _data function supplying that test's rows.
QTEST_MAIN(WindowBackgroundDialogTest)
#include "WindowBackgroundDialogTest.moc"

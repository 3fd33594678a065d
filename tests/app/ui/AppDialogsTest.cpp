/*
 * Drives the builder's start-up and closing dialogs through QtTest: the save prompt, the
 * application type question, and the splash window in both its start-up and about-box forms. Each
 * slot builds a real widget, checks its texts, geometry or fade, and then answers it with a
 * synthetic click or key press, as a user would. When a call blocks in its own modal loop, a
 * zero-delay timer is queued before the call and does the answering from inside that loop.
 * initTestCase sets process-wide state before any other slot runs.
 */
#include "app/ui/ApplicationTypeDialog.h"
#include "app/ui/SavePrompt.h"
#include "app/ui/SplashWindow.h"
#include "model/GlobalValuesU.h"
#include "model/SplashFade.h"
#include "platform/Folders.h"
#include "reporting/ErrorReport.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace kivo;

// Registers the enum with Qt's meta-type system, which lets QTest::addColumn<SavePromptAnswer> and
// QFETCH hold it in the data table.
Q_DECLARE_METATYPE(kivo::SavePromptAnswer)

class AppDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Turns report delivery off for the whole run, so failures inside the dialogs send nothing
        // anywhere.
        setReportDelivery(false);
        // Points the builder folder at the build output folder given by KIVO_OUT_DIR, so lookups
        // of the builder's own files resolve in the build tree.
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    }

    void savePromptTellsWhatIsAtStake()
    {
        SavePrompt prompt(QStringLiteral("Shop"));
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Save Changes?"));
        QCOMPARE(prompt.message()->text(),
                 QStringLiteral("Your project \"Shop\" has unsaved changes.\n\n"
                                "What would you like to do?"));
        QCOMPARE(prompt.button(SavePromptAnswer::Save)->text(), QStringLiteral(" &Save"));
        QCOMPARE(prompt.button(SavePromptAnswer::Save)->description(),
                 QStringLiteral("Save and close the project."));
        QCOMPARE(prompt.button(SavePromptAnswer::DontSave)->text(), QStringLiteral(" &Don't Save"));
        QCOMPARE(prompt.button(SavePromptAnswer::DontSave)->description(),
                 QStringLiteral("Discard unsaved changes."));
        QCOMPARE(prompt.button(SavePromptAnswer::Cancel)->text(), QStringLiteral(" &Cancel"));
        QCOMPARE(prompt.button(SavePromptAnswer::Cancel)->description(),
                 QStringLiteral("Go Back."));
        // The prompt must stay above other windows.
        QVERIFY(prompt.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void savePromptAnswers_data()
    {
        QTest::addColumn<SavePromptAnswer>("clicked");
        QTest::newRow("save") << SavePromptAnswer::Save;
        QTest::newRow("don't save") << SavePromptAnswer::DontSave;
        QTest::newRow("cancel") << SavePromptAnswer::Cancel;
    }

    void savePromptAnswers()
    {
        QFETCH(SavePromptAnswer, clicked);
        SavePromptAnswer answer = SavePromptAnswer::Save;
        // ask() below blocks in its own modal loop, so this zero-delay shot only fires once the
        // prompt is up; it then finds the prompt as the active modal widget and clicks the row's
        // button.
        QTimer::singleShot(0, this, [clicked] {
            auto* prompt = qobject_cast<SavePrompt*>(QApplication::activeModalWidget());
            QVERIFY(prompt);
            // The prompt's bottom right corner sits at the middle of the screen.
            const QPoint centre = prompt->screen()->availableGeometry().center();
            // Allows two pixels of rounding in total; for example, an offset of (1, 1) passes and
            // (2, 1) fails.
            QVERIFY((prompt->frameGeometry().bottomRight() - centre).manhattanLength() <= 2);
            QTest::mouseClick(prompt->button(clicked), Qt::LeftButton);
        });
        // Returns only after the queued click has closed the prompt, with the answer of the
        // clicked button.
        answer = SavePrompt::ask(QStringLiteral("Untitled"), nullptr);
        QCOMPARE(answer, clicked);
    }

    void applicationTypeDialogOffersTheTwoKinds()
    {
        ApplicationTypeDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Application Type"));
        QCOMPARE(dialog.blankChoice()->text(), QStringLiteral("Blank Application"));
        QCOMPARE(dialog.dataChoice()->text(), QStringLiteral("Data Management Application"));
        // A fresh dialog defaults to a blank application; checking the data choice must switch
        // chosenType at once, with no accept needed.
        QCOMPARE(dialog.chosenType(), int(TProject::kBlankApplication));
        dialog.dataChoice()->setChecked(true);
        QCOMPARE(dialog.chosenType(), int(TProject::kDataApplication));
    }

    void splashFadesInAndClosesOnAClick()
    {
        const QImage picture = SplashWindow::builderPicture();
        QVERIFY(!picture.isNull());
        // Held in a QPointer because WA_DeleteOnClose deletes the splash when it closes; the
        // pointer then turns null, and that is what the last check waits for.
        QPointer<SplashWindow> splash = new SplashWindow(picture);
        splash->setAttribute(Qt::WA_DeleteOnClose);
        QCOMPARE(splash->size(), picture.size());
        splash->start();
        QCOMPARE(splash->closingInterval(), SplashFade::kShowMilliseconds);
        // start() begins fully transparent; the next check polls for up to three seconds until the
        // fade reaches kOpaque and has stopped.
        QCOMPARE(splash->opacity(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(splash->opacity(), SplashFade::kOpaque, 3000);
        QVERIFY(!splash->fading());
        // The splash's own timer would close it after four seconds; a click must do so at once.
        QTest::mouseClick(splash, Qt::LeftButton);
        // Half a second is far below the splash's own closing interval, so only the click can have
        // closed it.
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 500);
    }

    // QtTest pairs a _data slot with its test by name, so aboutBoxLook between them does not take
    // these rows.
    void aboutBoxWaitsForTheUser_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("click") << true;
        QTest::newRow("escape") << false;
    }

    // With KIVO_LOOK_DIR set, under a real display, photographs the about box so that a person
    // can look at its version line; otherwise there is nothing to do.
    void aboutBoxLook()
    {
        const QString lookDir = qEnvironmentVariable("KIVO_LOOK_DIR");
        if (lookDir.isEmpty())
            QSKIP("Set KIVO_LOOK_DIR and run under a display to photograph the about box.");
        QPointer<SplashWindow> about = SplashWindow::showAboutBox();
        QVERIFY(about);
        QTRY_COMPARE_WITH_TIMEOUT(about->opacity(), SplashFade::kOpaque, 3000);
        // A short pause after full opacity before the screen is photographed.
        QTest::qWait(300);
        // Runs the external import program to save the whole root window as about-box.png in the
        // chosen folder; any non-zero exit fails the slot.
        QCOMPARE(QProcess::execute(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"),
                                    lookDir + QStringLiteral("/about-box.png")}),
                 0);
        about->close();
    }

    void aboutBoxWaitsForTheUser()
    {
        QFETCH(bool, byClick);
        // The about box is called up over a main window that has the keyboard.
        QWidget mainWindow;
        mainWindow.show();
        mainWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));

        // showAboutBox creates and shows the box itself; the QPointer turns null once the box is
        // deleted.
        QPointer<SplashWindow> about = SplashWindow::showAboutBox();
        QVERIFY(about);
        QCOMPARE(about->closingInterval(), SplashWindow::kAboutMilliseconds);
        // Pins the about interval to the literal value as well as to the named constant, so a
        // change to either one is caught.
        QCOMPARE(about->closingInterval(), 10'000'000);
        // The box must take the keyboard from the main window, or the Escape row below would reach
        // the wrong window.
        QTRY_COMPARE(QApplication::activeWindow(), about.data());
        QTRY_COMPARE_WITH_TIMEOUT(about->opacity(), SplashFade::kOpaque, 3000);
        QVERIFY(about->isVisible());
        // The version is shown whole, padding included, inside the box.
        auto* version = about->findChild<QLabel*>(QStringLiteral("AboutVersion"));
        QVERIFY(version);
        // A label narrower than its size hint would clip the version text; the message prints both
        // widths.
        QVERIFY2(
            version->width() >= version->sizeHint().width(),
            qPrintable(
                QStringLiteral("%1 < %2").arg(version->width()).arg(version->sizeHint().width())));
        QVERIFY(about->rect().contains(version->geometry()));
        // Nothing of it lies in the masked-out margin around the picture.
        QVERIFY((QRegion(version->geometry()) - about->mask()).isEmpty());
        // Input goes where the user's would: to whatever window has the keyboard.
        if (byClick)
            QTest::mouseClick(about->windowHandle(), Qt::LeftButton, {}, about->rect().center());
        else
            QTest::keyClick(QApplication::focusWindow(), Qt::Key_Escape);
        // Either input must close the box and delete it.
        QTRY_VERIFY(about.isNull());
    }
};

// Creates the QApplication and runs every private slot in declaration order, each _data slot
// feeding the test of the same name.
QTEST_MAIN(AppDialogsTest)
#include "AppDialogsTest.moc"

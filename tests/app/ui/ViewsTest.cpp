/*
 * Qt Test suite that shows a real BuilderWindow, clicks its side buttons and checks which view is
 * shown, which button is checked, and how the start page, feedback view, functions workroom and
 * command buttons respond. initTestCase runs once: it turns off report delivery, points the
 * builder folder at the build output and moves TMPDIR to a private folder. For each test, init
 * builds a fresh store, project, designer state, window, lifecycle and views inside a new
 * temporary folder. cleanup then destroys them in reverse dependency order. Tests switch views
 * through clickSideButton, which processes events so each switch settles before the checks run.
 */
#include "AppTestSupport.h"
#include "app/ui/MainViews.h"
#include "app/ui/ProgramCommands.h"
#include "app/ui/ProjectLifecycle.h"
#include "app/ui/StartPageWidget.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignViewport.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "reporting/ServiceAddresses.h"
#include "reporting/ui/FeedBackF.h"
#include "reporting/ui/HelpMenu.h"
#include "service/WorkroomCustomFunctions.h"
#include "service/ui/WorkroomView.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kivo;

class ViewsTest : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run because TMPDIR points into it, so it must outlive every per-test
    // object.
    std::unique_ptr<QTemporaryDir> m_tempRoot;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    std::unique_ptr<ProjectLifecycle> m_life;
    std::unique_ptr<WorkroomCustomFunctions> m_functions;
    // Held by value and refilled by each init; cleanup does not reset it.
    MainViews m_views;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    void clickSideButton(const QString& name)
    {
        QAbstractButton* button = m_window->sideButton(name);
        // On a missing button QVERIFY2 fails the test with the button name as the message and
        // returns from this helper only.
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets work queued by the click finish before the caller checks the shown view.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        setReportDelivery(false);
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        // The project history and undo files go to the temporary folder; keep ours private.
        m_tempRoot = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tempRoot->isValid());
        // Only later reads of TMPDIR in this process see the new value; m_tempRoot itself was
        // created under the original temporary folder.
        qputenv("TMPDIR", QFile::encodeName(m_tempRoot->path()));
    }

    void init()
    {
        // A new folder per test keeps registry.ini and the lifecycle files from carrying over
        // between tests.
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<UserStore>(path(QStringLiteral("registry.ini")));
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        const LifecycleFiles files = test::lifecycleFilesIn(m_dir->path());
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(), files);
        // The dialog hooks answer at once (application type 0, save prompts DontSave), so no modal
        // dialog blocks the test.
        m_life->dialogs().askApplicationType = [] { return 0; };
        m_life->dialogs().askSave = [](const QString&) { return SavePromptAnswer::DontSave; };
        m_life->firstActivation();
        m_functions = std::make_unique<WorkroomCustomFunctions>();
        m_views = addMainViews(*m_window, *m_life, *m_functions);
        m_views.startPage->showFileMissing = [] { return true; };
        m_window->resize(1280, 800);
        m_window->show();
        // Visibility checks in the tests rely on the window being shown and exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The lifecycle holds references to the window, project, state and store, so it goes
        // first. The window was built from the project and state, so it goes before them. The
        // folder holding the store's file goes last.
        m_life.reset();
        m_window.reset();
        m_functions.reset();
        m_state.reset();
        m_project.reset();
        m_store.reset();
        m_dir.reset();
    }

    void theBuilderStartsInTheDesignView()
    {
        // Right after init the Design view is current, and the start page is hidden.
        QCOMPARE(m_window->currentView(), QString::fromLatin1(BuilderWindow::kDesignView));
        QVERIFY(m_window->sideButton(QStringLiteral("Design"))->isChecked());
        QVERIFY(m_window->viewport()->isVisible());
        QVERIFY(!m_views.startPage->isVisible());
    }

    void eachSideButtonShowsItsView_data()
    {
        // Each row's starting view is the previous row's target, so every button is clicked both
        // as the start and as the goal, e.g. Projects then Functions.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::newRow("projects") << QStringLiteral("Projects") << QStringLiteral("Design");
        QTest::newRow("functions") << QStringLiteral("Functions") << QStringLiteral("Projects");
        QTest::newRow("feedback") << QStringLiteral("Feedback") << QStringLiteral("Functions");
        QTest::newRow("design") << QStringLiteral("Design") << QStringLiteral("Feedback");
    }

    void eachSideButtonShowsItsView()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        // Clicking the starting view first gives a known visible view, whatever the default is.
        clickSideButton(before);
        QWidget* previous = m_window->view(before);
        QVERIFY(previous->isVisible());
        clickSideButton(name);
        QCOMPARE(m_window->currentView(), name);
        QVERIFY(m_window->view(name)->isVisible());
        QVERIFY(!previous->isVisible());
        // Exactly one side button is marked: the one of the shown view.
        for (const char* other : {"Design", "Projects", "Functions", "Feedback"}) {
            const QString otherName = QString::fromLatin1(other);
            QCOMPARE(m_window->sideButton(otherName)->isChecked(), otherName == name);
        }
    }

    void theSideButtonsFitAtTheLeftEdge()
    {
        // Tracks the first free y below the previous button; QRect::bottom() is top + height - 1,
        // hence the + 1 below.
        int bottom = 0;
        for (const char* name : {"Design", "Projects", "Functions", "Feedback"}) {
            QAbstractButton* button = m_window->sideButton(QString::fromLatin1(name));
            const QRect shown(button->mapTo(m_window.get(), QPoint(0, 0)), button->size());
            QCOMPARE(shown.left(), 0);
            // A button starting above the previous one's bottom would overlap it.
            QVERIFY2(shown.top() >= bottom, name);
            bottom = shown.bottom() + 1;
        }
        // The last button must end inside the window's height.
        QVERIFY(bottom < m_window->height());
        // The design view starts to the right of the buttons.
        QVERIFY(m_window->toolboxColumn()->mapTo(m_window.get(), QPoint(0, 0)).x() >=
                m_window->sideButton(QStringLiteral("Design"))->width());
    }

    void theProjectsViewOpensOnRecentProjects()
    {
        clickSideButton(QStringLiteral("Projects"));
        // The Search tab is chosen first, so the later heading check shows that leaving and
        // returning resets the start page to Recent Projects.
        QTest::mouseClick(m_views.startPage->tabButton(StartPageTab::Search), Qt::LeftButton);
        QCOMPARE(m_views.startPage->heading()->text(), QStringLiteral("Search Projects"));
        clickSideButton(QStringLiteral("Design"));
        clickSideButton(QStringLiteral("Projects"));
        QCOMPARE(m_views.startPage->heading()->text(), QStringLiteral("Recent Projects"));
    }

    void aChosenProjectOpensInTheDesignView()
    {
        const QString file = path(QStringLiteral("greeter-by-hand.kivo"));
        // The fixture is copied into the per-test folder, so opening it cannot touch the shared
        // fixture file.
        QVERIFY(QFile::copy(QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo"), file));
        m_life->history().add(file);
        clickSideButton(QStringLiteral("Projects"));
        // With one file added to the history, the start page shows two rows; the second row widget
        // is the one clicked below.
        QCOMPARE(m_views.startPage->view().rows.size(), size_t(2));
        auto* pathLine =
            m_views.startPage->rowWidgets()[1]->findChild<QLabel*>(QStringLiteral("rowPath"));
        QVERIFY(pathLine);
        QTest::mouseClick(pathLine, Qt::LeftButton);
        // QTRY_COMPARE polls because the project may finish opening only after further events.
        QTRY_COMPARE(m_life->projectPath(), file);
        QCOMPARE(m_window->currentView(), QString::fromLatin1(BuilderWindow::kDesignView));
        QVERIFY(m_window->viewport()->isVisible());
        QVERIFY(m_window->sideButton(QStringLiteral("Design"))->isChecked());
    }

    void theFeedbackViewComesBackAfterSending()
    {
        clickSideButton(QStringLiteral("Feedback"));
        QVERIFY(m_views.feedback->isVisible());
        QVERIFY(m_views.feedback->findChild<QLineEdit*>());
        // A message box of a send may have taken the user elsewhere; the view returns.
        m_window->showView(QStringLiteral("Design"));
        // With Design current, a finished send (here with false) must switch the window back to
        // Feedback.
        Q_EMIT m_views.feedback->sendFinished(false);
        QCOMPARE(m_window->currentView(), QStringLiteral("Feedback"));
        QVERIFY(m_views.feedback->isVisible());
    }

    void theFunctionsViewIsTheWorkroomWithItsCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("width");
        // Zero hides the badge; one to nine digits give width 15, and ten or more give width 23.
        QTest::newRow("none") << 0 << false << 15;
        QTest::newRow("one") << 1 << true << 15;
        QTest::newRow("nine") << 9 << true << 15;
        QTest::newRow("ten") << 10 << true << 23;
        QTest::newRow("twelve") << 12 << true << 23;
    }

    void theFunctionsViewIsTheWorkroomWithItsCount()
    {
        QFETCH(int, count);
        QFETCH(bool, shown);
        QFETCH(int, width);
        // Each function gets a distinct name and is appended to the current list before the
        // workroom is told of the change.
        for (int i = 0; i < count; ++i) {
            TCustomFunction function;
            function.Name = QStringLiteral("Function %1").arg(i);
            function.Status = 1;
            m_functions->lists().appendCurrent(function);
        }
        // The badge reads the new count only after recordsChanged.
        m_views.functions->recordsChanged();
        QWidget* badge = m_window->sideBadge(QStringLiteral("Functions"));
        QVERIFY(badge);
        QCOMPARE(badge->isVisible(), shown);
        QCOMPARE(badge->width(), width);
        if (shown)
            QCOMPARE(qobject_cast<QLabel*>(badge)->text(), QString::number(count));

        clickSideButton(QStringLiteral("Functions"));
        QVERIFY(m_views.functions->isVisible());
        QCOMPARE(m_views.functions->rowCount(), count);
        // Updating brings the workroom to front on the current list from anywhere.
        m_window->showView(QStringLiteral("Design"));
        m_views.functions->updateNow();
        // The sync timer is stopped right after the update so it does not fire later in this test.
        m_views.functions->syncTimer()->stop();
        QCOMPARE(m_window->currentView(), QStringLiteral("Functions"));
    }

    void theCommandButtonsRunStopAndOpenPages()
    {
        ProgramCommands program(*m_window, *m_project, *m_state, *m_life);
        // With a help server configured the side buttons open its pages; without one, see
        // HelpMenuTest.
        UserStore::setDefaultPath(path(QStringLiteral("help-registry.ini")));
        UserStore().setValue(QString::fromLatin1(ServiceAddresses::kWebBaseKey),
                             QStringLiteral("http://help.kivo.test/"));
        const auto forgetStore = qScopeGuard([] { UserStore::setDefaultPath({}); });
        QList<QUrl> opened;
        QStringList told;
        // The URL opener records each URL and reports success; the message sink records anything
        // the menu would tell the user.
        fillHelpMenu(
            *m_window->helpMenu(), [] {},
            [&](const QUrl& url) {
                opened << url;
                return true;
            },
            [&](const QString& message) { told << message; });
        // The side commands are added after the help menu is filled.
        addSideCommands(*m_window, program);
        QCoreApplication::processEvents();

        // They sit under the views and follow the enabled state of their commands.
        QAbstractButton* run = m_window->sideButton(QStringLiteral("Run"));
        QAbstractButton* stop = m_window->sideButton(QStringLiteral("Stop"));
        QVERIFY(run && stop);
        // Initially Run is enabled and Stop is not; flipping the program's actions must flip the
        // buttons, so the buttons follow their actions.
        QVERIFY(run->isEnabled());
        QVERIFY(!stop->isEnabled());
        // The command buttons sit below the last view button.
        QVERIFY(run->y() > m_window->sideButton(QStringLiteral("Feedback"))->y());
        program.stopAction()->setEnabled(true);
        program.runAction()->setEnabled(false);
        QVERIFY(stop->isEnabled());
        QVERIFY(!run->isEnabled());

        const QString before = m_window->currentView();
        clickSideButton(QStringLiteral("Help"));
        clickSideButton(QStringLiteral("Updates"));
        // Help and Updates each open exactly one URL, with paths ending in /help and /updates. No
        // message is shown, and the current view stays as it was.
        QCOMPARE(opened.size(), 2);
        QVERIFY(told.isEmpty());
        QVERIFY2(opened[0].path().endsWith(QLatin1String("/help")), qPrintable(opened[0].path()));
        QVERIFY2(opened[1].path().endsWith(QLatin1String("/updates")),
                 qPrintable(opened[1].path()));
        QCOMPARE(m_window->currentView(), before);
    }

    void anUnknownViewChangesNothing()
    {
        clickSideButton(QStringLiteral("Functions"));
        // A name with no matching view is ignored, and Functions stays current.
        m_window->showView(QStringLiteral("Nowhere"));
        QCOMPARE(m_window->currentView(), QStringLiteral("Functions"));
    }
};

QTEST_MAIN(ViewsTest)
#include "ViewsTest.moc"

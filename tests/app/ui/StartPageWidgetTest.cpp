/*
 * Tests the start page against a real project lifecycle built on a fresh temporary folder and
 * settings store for each test. `init` answers the lifecycle's questions and the page's callbacks
 * with lambdas that only count calls, so each test can check how often the missing-file notice,
 * the design view and the save prompt came up. Tests add paths to the lifecycle's history, show
 * the page, and then drive it through tab buttons, the search field or mouse clicks on row labels.
 * `shownRows` turns the visible rows into "name@y" strings, so one comparison checks the order,
 * the names and the 40-pixel row spacing together.
 */
#include "app/ui/StartPageWidget.h"
#include "AppTestSupport.h"
#include "app/ui/ProjectLifecycle.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kivo;

// Lets `QTest::addColumn` and `QFETCH` carry the tab enum as a data column in
// `tabsListTheHistory_data`.
Q_DECLARE_METATYPE(kivo::StartPageTab)

class StartPageWidgetTest : public QObject
{
    Q_OBJECT

private:
    // Holds the per-test folder that the settings file, lifecycle files and any written projects
    // live in; `cleanup` drops it last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    // Built on references to the window, project, state and store above, so it must go before them
    // in `cleanup`.
    std::unique_ptr<ProjectLifecycle> m_life;
    std::unique_ptr<StartPageWidget> m_page;
    // Counts the page's calls to `showFileMissing`, `showDesignView` and the lifecycle's save
    // prompt, in that order; `init` sets all three back to zero.
    int m_missingShown = 0;
    int m_designShown = 0;
    int m_prompts = 0;

    // Maps a bare file name to a path inside the current test's temporary folder.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // The rows as shown: path and top of each visible row, in row order.
    QStringList shownRows() const
    {
        // Walks `rowWidgets` and `view().rows` together by index, so the two lists are expected to
        // have the same length and order.
        QStringList rows;
        for (size_t i = 0; i < m_page->rowWidgets().size(); ++i) {
            const QWidget* row = m_page->rowWidgets()[i];
            const StartPageRow& shown = m_page->view().rows[i];
            // The open project's row by the name it shows, the others by their file.
            const QString name = shown.isCurrentProject()
                                     ? QStringLiteral("open: ") + shown.shownName
                                     : QFileInfo(shown.path).fileName();
            // Counts only rows visible within the page; hidden row widgets leave no entry, so a
            // search with no matches gives an empty list.
            if (row->isVisibleTo(m_page.get()))
                rows.append(QStringLiteral("%1@%2").arg(name).arg(row->y()));
        }
        return rows;
    }

    // A click on the row's path line, or on its name or picture.
    void clickRow(int index, const QString& part = QStringLiteral("path"))
    {
        // Row 0 is the open project and row 1 is the first history entry in every test that calls
        // this.
        QWidget* row = m_page->rowWidgets()[size_t(index)];
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        QWidget* target = nullptr;
        for (QLabel* label : labels) {
            const bool isPath = label->objectName() == QLatin1String("rowPath");
            // The row's picture is the one label holding a pixmap; the name is a label that is
            // neither the picture nor the "rowPath" label.
            const bool isPicture = !label->pixmap().isNull();
            if ((part == QLatin1String("path") && isPath) ||
                (part == QLatin1String("name") && !isPath && !isPicture) ||
                (part == QLatin1String("picture") && isPicture))
                target = label;
        }
        QVERIFY(target);
        // The event loop runs afterwards so that a reaction the click queues has taken place
        // before the caller checks the counters.
        QTest::mouseClick(target, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps the tests from sending error reports, and points the builder's folder at the build
        // output so its data files are found.
        setReportDelivery(false);
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<UserStore>(path(QStringLiteral("registry.ini")));
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        const LifecycleFiles files = test::lifecycleFilesIn(m_dir->path());
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(), files);
        // Answers the start question with its first choice, so `firstActivation` goes ahead
        // without a dialog.
        m_life->dialogs().askApplicationType = [] { return 0; };
        m_life->dialogs().askSave = [this](const QString&) {
            ++m_prompts;
            // Each unsaved-changes prompt is counted and declined, so opening another project
            // never writes the current one.
            return SavePromptAnswer::DontSave;
        };
        m_life->firstActivation();
        // The counters are zeroed after `firstActivation`, so only what the test itself does is
        // counted.
        m_missingShown = 0;
        m_designShown = 0;
        m_prompts = 0;
        m_page = std::make_unique<StartPageWidget>(*m_life);
        m_page->showFileMissing = [this] {
            ++m_missingShown;
            return true;
        };
        m_page->showDesignView = [this] { ++m_designShown; };
        // At 700×600 there is room for the longest list here: 13 rows put the last one at y = 12 ×
        // 40 = 480.
        m_page->resize(700, 600);
    }

    void cleanup()
    {
        // Objects are destroyed in the reverse order of `init`, so each one goes before the
        // objects whose references it holds.
        m_page.reset();
        m_life.reset();
        m_window.reset();
        m_state.reset();
        m_project.reset();
        m_store.reset();
        m_dir.reset();
    }

    void withoutHistoryOnlyTheCurrentProjectIsListed()
    {
        m_page->show();
        QCOMPARE(m_page->heading()->text(), QStringLiteral("Recent Projects"));
        // The open project, never saved: no made-up file in the temporary folder.
        QCOMPARE(shownRows(), QStringList{QStringLiteral("open: Untitled@0")});
        auto* pathLine = m_page->rowWidgets()[0]->findChild<QLabel*>(QStringLiteral("rowPath"));
        QCOMPARE(pathLine->text(), QStringLiteral("Not saved yet"));
        // With no history the search field stays hidden, just as it is on the Recent tab in
        // `tabsListTheHistory`.
        QVERIFY(!m_page->searchField()->isVisibleTo(m_page.get()));
    }

    void tabsListTheHistory_data()
    {
        QTest::addColumn<StartPageTab>("tab");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstHistoryRow");
        QTest::addColumn<bool>("searchField");
        // Twelve history entries p0 to p11: Recent lists the current project plus 10 of them,
        // newest (p11) first; All lists 1 + 12 = 13; Search also lists 13, but p0 comes first.
        QTest::newRow("recent") << StartPageTab::Recent << QStringLiteral("Recent Projects") << 11
                                << QStringLiteral("p11.kivo") << false;
        QTest::newRow("all") << StartPageTab::All << QStringLiteral("All Past Projects") << 13
                             << QStringLiteral("p11.kivo") << false;
        QTest::newRow("search") << StartPageTab::Search << QStringLiteral("Search Projects") << 13
                                << QStringLiteral("p0.kivo") << true;
    }

    void tabsListTheHistory()
    {
        QFETCH(StartPageTab, tab);
        QFETCH(QString, heading);
        QFETCH(int, rows);
        QFETCH(QString, firstHistoryRow);
        QFETCH(bool, searchField);
        // Entries are added in the order p0 to p11, so p11 is the newest.
        for (int i = 0; i < 12; ++i)
            m_life->history().add(path(QStringLiteral("p%1.kivo").arg(i)));
        m_page->show();
        QTest::mouseClick(m_page->tabButton(tab), Qt::LeftButton);
        QCOMPARE(m_page->heading()->text(), heading);
        const QStringList shown = shownRows();
        QCOMPARE(shown.size(), rows);
        QCOMPARE(shown[0], QStringLiteral("open: Untitled@0"));
        // Rows are 40 pixels apart from y = 0, so row 1 sits at 40; in the "all" row the last
        // (13th) sits at 12 × 40 = 480.
        QCOMPARE(shown[1], firstHistoryRow + QStringLiteral("@40"));
        QCOMPARE(shown.last().section(QLatin1Char('@'), 1).toInt(), (rows - 1) * 40);
        QCOMPARE(m_page->searchField()->isVisibleTo(m_page.get()), searchField);
        // The chosen tab's button is marked by "black" in its style sheet.
        QVERIFY(m_page->tabButton(tab)->styleSheet().contains(QLatin1String("black")));
        // A row's shown name is its file name without the five characters of ".kivo", for example
        // "p11.kivo" becomes "p11".
        QCOMPARE(m_page->view().rows[1].shownName, firstHistoryRow.chopped(5));
    }

    void searchShowsTheMatchesFromTheTop()
    {
        // Three history entries: "alpha" matches two of them. Matching is case-sensitive, so
        // "Alpha" matches none; an empty search lists the open project plus all three, four rows
        // in all.
        for (const char* name : {"alpha.kivo", "beta.kivo", "alphabet.kivo"})
            m_life->history().add(path(QString::fromLatin1(name)));
        m_page->show();
        QTest::mouseClick(m_page->tabButton(StartPageTab::Search), Qt::LeftButton);
        m_page->searchField()->setText(QStringLiteral("alpha"));
        QCOMPARE(m_page->heading()->text(), QStringLiteral("2 Matches Found"));
        QCOMPARE(shownRows(),
                 (QStringList{QStringLiteral("alpha.kivo@0"), QStringLiteral("alphabet.kivo@40")}));
        m_page->searchField()->setText(QStringLiteral("Alpha"));
        QCOMPARE(m_page->heading()->text(), QStringLiteral("No Matches Found"));
        QVERIFY(shownRows().isEmpty());
        m_page->searchField()->clear();
        QCOMPARE(m_page->heading()->text(), QStringLiteral("Search Projects"));
        QCOMPARE(shownRows().size(), 4);
    }

    void aDeletedProjectIsReportedMissing()
    {
        // The file is never written, so opening its row has to find it gone.
        m_life->history().add(path(QStringLiteral("gone.kivo")));
        m_page->show();
        clickRow(1);
        QCOMPARE(m_missingShown, 1);
        QCOMPARE(m_designShown, 0);
        // The project path stays empty: the missing file was not opened.
        QVERIFY(m_life->projectPath().isEmpty());
    }

    void aListedProjectOpensAfterTheSavePrompt()
    {
        const QString file = path(QStringLiteral("listed.kivo"));
        TProject saved;
        // Writes a real project file, so the row's project can be opened.
        KivoProject::writeProject(saved, file);
        m_life->history().add(file);
        // Unsaved work in the builder: the prompt guards it before the row opens its project.
        m_window->surface()->takeUndoSnapshot();
        m_page->show();
        clickRow(1);
        QCOMPARE(m_prompts, 1);
        QCOMPARE(m_life->projectPath(), file);
        QCOMPARE(m_designShown, 1);
        // The current project's row is that project now, and only leads back to the design.
        m_page->showTab(StartPageTab::Recent);
        // After `showTab` rebuilds the list, row 0 holds the opened file's path rather than an
        // unsaved project.
        QCOMPARE(m_page->view().rows[0].path, file);
        clickRow(0);
        // Clicking the current project's row only shows the design again; it neither reopens the
        // project nor prompts.
        QCOMPARE(m_designShown, 2);
        QCOMPARE(m_missingShown, 0);
    }

    void theWholeRowOpensItsProject_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("click on the name") << QStringLiteral("name") << false;
        QTest::newRow("click on the picture") << QStringLiteral("picture") << false;
        QTest::newRow("double click on the name") << QStringLiteral("name") << true;
        // A double click on the path label also opens the project, not just one on the name.
        QTest::newRow("double click on the path") << QStringLiteral("path") << true;
    }

    void theWholeRowOpensItsProject()
    {
        QFETCH(QString, part);
        QFETCH(bool, doubleClick);
        const QString file = path(QStringLiteral("listed.kivo"));
        TProject saved;
        saved.Title = QStringLiteral("Listed");
        KivoProject::writeProject(saved, file);
        m_life->history().add(file);
        m_page->show();
        // Waits until the page is exposed on screen, so the synthesized mouse events reach mapped
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        if (doubleClick) {
            QWidget* row = m_page->rowWidgets()[1];
            QLabel* target = nullptr;
            for (QLabel* label : row->findChildren<QLabel*>()) {
                // Picks the label without a pixmap whose being the "rowPath" label matches whether
                // the path was asked for, so "name" finds the name label and "path" finds the path
                // line.
                if ((label->objectName() == QLatin1String("rowPath")) == (part == "path") &&
                    label->pixmap().isNull())
                    target = label;
            }
            QVERIFY(target);
            QTest::mouseDClick(target, Qt::LeftButton);
            QCoreApplication::processEvents();
        } else {
            clickRow(1, part);
        }
        QCOMPARE(m_life->projectPath(), file);
        QCOMPARE(m_designShown, 1);
        // The title written into the file shows that the project was actually read from disk, and
        // was not just given its path.
        QCOMPARE(m_project->Title, QStringLiteral("Listed"));
    }
};

QTEST_MAIN(StartPageWidgetTest)
#include "StartPageWidgetTest.moc"

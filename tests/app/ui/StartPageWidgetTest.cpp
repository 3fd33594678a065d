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

Q_DECLARE_METATYPE(kivo::StartPageTab)

class StartPageWidgetTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    std::unique_ptr<ProjectLifecycle> m_life;
    std::unique_ptr<StartPageWidget> m_page;
    int m_missingShown = 0;
    int m_designShown = 0;
    int m_prompts = 0;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // The rows as shown: path and top of each visible row, in row order.
    QStringList shownRows() const
    {
        QStringList rows;
        for (size_t i = 0; i < m_page->rowWidgets().size(); ++i) {
            const QWidget* row = m_page->rowWidgets()[i];
            if (row->isVisibleTo(m_page.get()))
                rows.append(QStringLiteral("%1@%2")
                                .arg(QFileInfo(m_page->view().rows[i].path).fileName())
                                .arg(row->y()));
        }
        return rows;
    }

    void clickRow(int index)
    {
        auto* pathLine =
            m_page->rowWidgets()[size_t(index)]->findChild<QLabel*>(QStringLiteral("rowPath"));
        QVERIFY(pathLine);
        QTest::mouseClick(pathLine, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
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
        m_life->dialogs().askApplicationType = [] { return 0; };
        m_life->dialogs().askSave = [this](const QString&) {
            ++m_prompts;
            return SavePromptAnswer::DontSave;
        };
        m_life->firstActivation();
        m_missingShown = 0;
        m_designShown = 0;
        m_prompts = 0;
        m_page = std::make_unique<StartPageWidget>(*m_life);
        m_page->showFileMissing = [this] {
            ++m_missingShown;
            return true;
        };
        m_page->showDesignView = [this] { ++m_designShown; };
        m_page->resize(700, 600);
    }

    void cleanup()
    {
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
        QCOMPARE(shownRows(), QStringList{QStringLiteral("Current.kivo@0")});
        QVERIFY(!m_page->searchField()->isVisibleTo(m_page.get()));
    }

    void tabsListTheHistory_data()
    {
        QTest::addColumn<StartPageTab>("tab");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstHistoryRow");
        QTest::addColumn<bool>("searchField");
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
        for (int i = 0; i < 12; ++i)
            m_life->history().add(path(QStringLiteral("p%1.kivo").arg(i)));
        m_page->show();
        QTest::mouseClick(m_page->tabButton(tab), Qt::LeftButton);
        QCOMPARE(m_page->heading()->text(), heading);
        const QStringList shown = shownRows();
        QCOMPARE(shown.size(), rows);
        QCOMPARE(shown[0], QStringLiteral("Current.kivo@0"));
        QCOMPARE(shown[1], firstHistoryRow + QStringLiteral("@40"));
        QCOMPARE(shown.last().section(QLatin1Char('@'), 1).toInt(), (rows - 1) * 40);
        QCOMPARE(m_page->searchField()->isVisibleTo(m_page.get()), searchField);
        QVERIFY(m_page->tabButton(tab)->styleSheet().contains(QLatin1String("black")));
        QCOMPARE(m_page->view().rows[1].shownName, firstHistoryRow.chopped(5));
    }

    void searchShowsTheMatchesFromTheTop()
    {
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
        m_life->history().add(path(QStringLiteral("gone.kivo")));
        m_page->show();
        clickRow(1);
        QCOMPARE(m_missingShown, 1);
        QCOMPARE(m_designShown, 0);
        QVERIFY(m_life->projectPath().isEmpty());
    }

    void aListedProjectOpensAfterTheSavePrompt()
    {
        const QString file = path(QStringLiteral("listed.kivo"));
        TProject saved;
        KivoProject::writeProject(saved, file);
        m_life->history().add(file);
        // Unsaved work in the builder: the prompt guards it before the row opens its project.
        m_window->surface()->takeUndoSnapshot();
        m_page->show();
        clickRow(1);
        QCOMPARE(m_prompts, 1);
        QCOMPARE(m_life->projectPath(), file);
        QCOMPARE(m_designShown, 1);
        // The current project's row only leads back to the design.
        clickRow(0);
        QCOMPARE(m_designShown, 2);
        QCOMPARE(m_missingShown, 0);
    }
};

QTEST_MAIN(StartPageWidgetTest)
#include "StartPageWidgetTest.moc"

// The Help menu without a help server: the help that comes with the builder opens, the pages
// that exist only online say so, and a page the desktop cannot open is reported, so that no
// entry ever does nothing.
#include "reporting/ui/HelpMenu.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ServiceAddresses.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;

class HelpMenuTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every URL handed to the opener, in order.
    QList<QUrl> m_opened;
    // Every message passed to the fourth fillHelpMenu argument, the one that tells the user
    // something.
    QStringList m_told;
    // What the opener returns; set to false to make opening a page fail.
    bool m_openerSucceeds = true;

    // Builds a new menu with the recording callbacks on every call and triggers the first entry
    // whose text matches; the return leaves after that one, so QFAIL runs only when no entry
    // matched.
    void trigger(const QString& entry)
    {
        QMenu menu;
        fillHelpMenu(
            menu, [] {},
            [this](const QUrl& url) {
                m_opened << url;
                return m_openerSucceeds;
            },
            [this](const QString& message) { m_told << message; });
        for (QAction* action : menu.actions())
            if (action->text() == entry)
                return action->trigger();
        QFAIL(qPrintable(QStringLiteral("no entry ") + entry));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        UserStore::setDefaultPath(m_dir.filePath(QStringLiteral("registry.ini")));
        // Points the builder folder at the build output, where the built help pages such as
        // index.html and faq.html are found.
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        m_opened.clear();
        m_told.clear();
        m_openerSucceeds = true;
    }

    void cleanup()
    {
        // Removes the store file so a WebBase written by one test is gone before the next.
        QFile::remove(UserStore::defaultPath());
        UserStore::setDefaultPath({});
        Folders::setBuilderFolderOverride({});
    }

    void entriesWithoutAServer_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("localPage"); // empty: nothing opens, the user is told why
        QTest::addColumn<QString>("wouldDo");   // what the entry does with a server
        // Without a server, the first three entries open pages shipped with the builder, "Help
        // Contents" and "Online Help" both index.html, and the last three only explain what they
        // would do.
        QTest::newRow("contents") << "Help Contents"
                                  << "index.html"
                                  << "";
        QTest::newRow("online help") << "Online Help"
                                     << "index.html"
                                     << "";
        QTest::newRow("faqs") << "Kivo FAQs"
                              << "faq.html"
                              << "";
        QTest::newRow("templates") << "Templates"
                                   << ""
                                   << "opens your help server's list of template programs";
        QTest::newRow("updates")
            << "Check for Updates"
            << ""
            << "asks your help server whether a newer Kivo Software Builder is out";
        QTest::newRow("home") << "Kivo Online"
                              << ""
                              << "opens the home page of your help server";
    }

    void entriesWithoutAServer()
    {
        QFETCH(QString, entry);
        QFETCH(QString, localPage);
        QFETCH(QString, wouldDo);
        trigger(entry);
        if (localPage.isEmpty()) {
            // One sentence: what the entry would do, and where the server is set.
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(m_told.size(), 1);
            // The text starts with the quoted entry name, its phrase and a semicolon, e.g.
            // "\"Templates\" opens your help server's list of template programs; ".
            QVERIFY2(m_told[0].startsWith(QStringLiteral("\"%1\" %2; ").arg(entry, wouldDo)),
                     qPrintable(m_told[0]));
            QVERIFY(m_told[0].contains(QLatin1String("Service/WebBase")));
            QVERIFY(m_told[0].contains(UserStore::defaultPath()));
            // Dots in the message minus dots in the store path must be 1, the final full stop, so
            // the hint is a single sentence; e.g. with "registry.ini" in the path, the message
            // holds exactly 2 dots.
            QCOMPARE(m_told[0].count(QLatin1Char('.')) - UserStore::defaultPath().count(u'.'), 1);
            return;
        }
        QVERIFY2(m_told.isEmpty(), qPrintable(m_told.join(QLatin1Char('\n'))));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened[0].isLocalFile());
        QCOMPARE(QFileInfo(m_opened[0].toLocalFile()).fileName(), localPage);
        // The page is really there, made from the help's sources by the build.
        QVERIFY(QFileInfo(m_opened[0].toLocalFile()).size() > 500);
    }

    void aConfiguredServerIsUsedForEveryEntry()
    {
        UserStore().setValue(QString::fromLatin1(ServiceAddresses::kWebBaseKey),
                             QStringLiteral("http://help.kivo.test"));
        trigger(QStringLiteral("Help Contents"));
        trigger(QStringLiteral("Check for Updates"));
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("http://help.kivo.test/docs")),
                                        QUrl(QStringLiteral("http://help.kivo.test/updates"))}));
        QVERIFY(m_told.isEmpty());
    }

    // The builder's own menu shows the gallery of templates that come with it: no page opens
    // and nothing is said about a server, with or without one.
    void templatesShowsTheGalleryWhenTheBuilderHasOne()
    {
        int shown = 0;
        QMenu menu;
        // The fifth argument is the gallery callback; with it given, Templates calls it instead of
        // opening a page or telling the user anything.
        fillHelpMenu(
            menu, [] {},
            [this](const QUrl& url) {
                m_opened << url;
                return true;
            },
            [this](const QString& message) { m_told << message; }, [&shown] { ++shown; });
        QStringList entries;
        for (QAction* action : menu.actions())
            entries << action->text();
        // Entry 3 is a separator, whose text is empty, so Templates sits at index 4.
        QCOMPARE(
            entries.mid(0, 5),
            (QStringList{QStringLiteral("Help Contents"), QStringLiteral("Online Help"),
                         QStringLiteral("Kivo FAQs"), QString(), QStringLiteral("Templates")}));
        menu.actions().at(4)->trigger();
        QCOMPARE(shown, 1);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_told.isEmpty());
    }

    void aPageThatDoesNotOpenIsReported()
    {
        m_openerSucceeds = false;
        trigger(QStringLiteral("Kivo FAQs"));
        QCOMPARE(m_told.size(), 1);
        QVERIFY2(m_told[0].contains(QLatin1String("could not be opened")), qPrintable(m_told[0]));
        // The report names the page that failed.
        QVERIFY(m_told[0].contains(QLatin1String("faq.html")));
    }

    void missingShippedHelpIsReported()
    {
        // Points the builder folder at the empty temporary folder, so the shipped help pages are
        // absent.
        Folders::setBuilderFolderOverride(m_dir.path());
        trigger(QStringLiteral("Help Contents"));
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_told.size(), 1);
        QVERIFY2(m_told[0].contains(QLatin1String("missing")), qPrintable(m_told[0]));
    }
};

QTEST_MAIN(HelpMenuTest)
#include "HelpMenuTest.moc"

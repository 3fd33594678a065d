// The builder's own help window: F1 opens the page for where the user is, also inside a modal
// dialog; links between pages, back and forward, and the search work without any browser, and
// only outside addresses go to the desktop.
#include "reporting/ui/HelpWindow.h"
#include "functions/ui/ScriptEditor.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/HelpContext.h"
#include "reporting/ui/ContextHelp.h"
#include "reporting/ui/HelpMenu.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

using namespace kivo;

namespace {

// Names what the visible help window shows as file name plus "#fragment", such as
// "steps.html#step-17", or a marker string when no help window is visible.
QString shownPage()
{
    HelpWindow* window = HelpWindow::current();
    if (!window || !window->isVisible())
        return QStringLiteral("(no help window)");
    const QUrl url = window->currentUrl();
    QString shown = QFileInfo(url.toLocalFile()).fileName();
    if (url.hasFragment())
        shown += QLatin1Char('#') + url.fragment();
    return shown;
}

} // namespace

class HelpWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Outside addresses the help window handed to the desktop opener that init installs.
    QList<QUrl> m_outside;

private Q_SLOTS:
    void init()
    {
        UserStore::setDefaultPath(m_dir.filePath(QStringLiteral("registry.ini")));
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        m_outside.clear();
        HelpWindow::setOutsideOpener([this](const QUrl& url) {
            m_outside << url;
            return true;
        });
    }

    void cleanup()
    {
        // Deletes the current help window so each test starts without one.
        delete HelpWindow::current();
        HelpWindow::setOutsideOpener({});
        UserStore::setDefaultPath({});
        Folders::setBuilderFolderOverride({});
    }

    void f1OpensThePageOfWhereTheUserIs_data()
    {
        QTest::addColumn<QString>("context");   // the help context of the focused widget's owner
        QTest::addColumn<QString>("className"); // or, without one, the dialog it sits in
        QTest::addColumn<QString>("page");
        // helpContextOfStep(17) is expected to lead to the anchor step-17 on steps.html, and
        // helpContextOfKind(10) to kind-10 on items.html.
        QTest::newRow("chosen step") << helpContextOfStep(17) << ""
                                     << "steps.html#step-17";
        QTest::newRow("selected item") << helpContextOfKind(10) << ""
                                       << "items.html#kind-10";
        QTest::newRow("script editor") << ""
                                       << "TForm18"
                                       << "scripting.html";
        QTest::newRow("nothing known") << ""
                                       << ""
                                       << "index.html";
    }

    void f1OpensThePageOfWhereTheUserIs()
    {
        QFETCH(QString, context);
        QFETCH(QString, className);
        QFETCH(QString, page);
        // Kept alive for the whole test, since F1 is pressed while it exists.
        ContextHelp help;
        std::unique_ptr<QWidget> owner;
        if (className == QLatin1String("TForm18"))
            owner = std::make_unique<TForm18>();
        else
            owner = std::make_unique<QWidget>();
        // The context goes on the owner, not on the focused field, so the lookup has to reach the
        // owner from the field.
        if (!context.isEmpty())
            owner->setProperty(kHelpContextProperty, context);
        auto* field = new QLineEdit(owner.get());
        owner->show();
        field->setFocus();
        // The key event is sent only once the window is exposed and the field has focus.
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
        QTest::keyClick(field, Qt::Key_F1);
        QCOMPARE(shownPage(), page);
        QVERIFY(m_outside.isEmpty());
    }

    void f1InAModalDialogShowsAHelpWindowTheDialogDoesNotBlock()
    {
        ContextHelp help;
        QDialog dialog;
        dialog.setProperty(kHelpContextProperty, helpContextOfStep(0));
        auto* field = new QLineEdit(&dialog);
        QString shown;
        QWidget* helpParent = nullptr;
        // exec() runs its own event loop and returns only after reject, so the F1 press and the
        // readings run from a zero timer inside it and are checked after exec returns.
        QTimer::singleShot(0, &dialog, [&] {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_F1);
            shown = shownPage();
            helpParent = HelpWindow::current() ? HelpWindow::current()->parentWidget() : nullptr;
            dialog.reject();
        });
        dialog.exec();
        QCOMPARE(shown, QStringLiteral("steps.html#step-0"));
        // The help window is a child of the modal dialog, the condition under which the dialog
        // does not block it.
        QCOMPARE(helpParent, &dialog);
    }

    void linksBackForwardAndOutsideAddresses()
    {
        // showTopic opens and returns the window; on the first page there is nothing to go back
        // to.
        HelpWindow* window = HelpWindow::showTopic(helpContentsTopic());
        QCOMPARE(shownPage(), QStringLiteral("index.html"));
        QVERIFY(!window->backAction()->isEnabled());
        // A relative link opens a page beside the current one, anchor included, and enables back.
        window->followLink(QUrl(QStringLiteral("getting-started.html#4-try-it")));
        QCOMPARE(shownPage(), QStringLiteral("getting-started.html#4-try-it"));
        QVERIFY(window->browser()->toPlainText().contains(QLatin1String("GreetButton")));
        QVERIFY(window->backAction()->isEnabled());
        window->backAction()->trigger();
        QCOMPARE(shownPage(), QStringLiteral("index.html"));
        window->forwardAction()->trigger();
        QCOMPARE(shownPage(), QStringLiteral("getting-started.html#4-try-it"));

        const QUrl outside(QStringLiteral("https://example.org/more"));
        // An outside address goes to the recorder and the window stays on its page.
        window->followLink(outside);
        QCOMPARE(m_outside, QList<QUrl>{outside});
        QCOMPARE(shownPage(), QStringLiteral("getting-started.html#4-try-it"));

        // The contents list every page and open the one clicked.
        QVERIFY(window->contentsList()->count() >= 10);
        QCOMPARE(window->contentsList()->item(0)->text(),
                 QStringLiteral("Kivo Software Builder Help"));
        // Selecting the last row is enough to open it; the check asks only for a different page
        // than the one shown.
        window->contentsList()->setCurrentRow(window->contentsList()->count() - 1);
        QVERIFY(shownPage() != QStringLiteral("getting-started.html#4-try-it"));
    }

    void searchFindsThePagesWithEveryWord()
    {
        HelpWindow* window = HelpWindow::showTopic(helpContentsTopic());
        // Words match regardless of case: "greetbutton NAME" must find getting-started.html, which
        // mentions GreetButton, and must not find scripting.html.
        const QList<QUrl> found = window->search(QStringLiteral("greetbutton NAME"));
        QVERIFY(!found.isEmpty());
        QStringList files;
        for (const QUrl& url : found)
            files << QFileInfo(url.toLocalFile()).fileName();
        QVERIFY2(files.contains(QStringLiteral("getting-started.html")),
                 qPrintable(files.join(',')));
        QVERIFY(!files.contains(QStringLiteral("scripting.html")));
        // The row is taken at the file's index in found, so the results list is expected in the
        // same order.
        window->resultsList()->itemClicked(window->resultsList()->item(
            int(files.indexOf(QStringLiteral("getting-started.html")))));
        QCOMPARE(shownPage(), QStringLiteral("getting-started.html"));
        // Opening a result leaves text selected in the browser.
        QVERIFY(window->browser()->textCursor().hasSelection());

        QVERIFY(window->search(QStringLiteral("zzqqxx")).isEmpty());
        // A search without hits still leaves one row in the results list.
        QCOMPARE(window->resultsList()->count(), 1);
    }

    void theHelpMenuAndPascalHelpOpenTheHelpWindowWithoutABrowser()
    {
        QMenu menu;
        // No opener is given here, so Help Contents has to show the built-in window, and m_outside
        // staying empty proves nothing went to the desktop.
        fillHelpMenu(menu, [] {});
        for (QAction* action : menu.actions())
            if (action->text() == QLatin1String("Help Contents"))
                action->trigger();
        QCOMPARE(shownPage(), QStringLiteral("index.html"));

        TForm18 editor;
        // The script editor's help button opens scripting.html, the same page F1 gives inside
        // TForm18.
        editor.helpButton()->click();
        QCOMPARE(shownPage(), QStringLiteral("scripting.html"));
        QVERIFY(m_outside.isEmpty());
    }
};

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"

/*
 * Exercises TForm18, the Pascal script editor window, on its own: breakpoint marks toggled from
 * the gutter, its layout and its help link, storing a script into an item, undo limited to a
 * single opening, the find bar, automatic indenting, completion, and the marking of scripts that
 * do not parse. Tests that need the window shown modally go through openAndAnswer, which lets a
 * ModalAnswers callback act on the editor while editEventScript runs, and returns what that call
 * returned. initTestCase turns off report delivery and points the default UserStore at a temporary
 * folder that lasts for the whole test case.
 */
#include "../../app/ui/AppTestSupport.h"

#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ui/ScriptEditor.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "model/GlobalValuesU.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "reporting/ServiceAddresses.h"

#include <Qsci/qsciabstractapis.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace kivo;
using kivo::test::ModalAnswers;

namespace {

// Marker numbers, used as bit positions in the mask that markersAtLine returns.
constexpr int kBreakpointGlyph = 1;
constexpr int kBreakpointLine = 3;

// Builds count numbered lines joined by \n, with no final line break; lines(3) gives
// ShowMessage('1'); through ShowMessage('3'); on three lines.
QString lines(int count)
{
    QStringList text;
    for (int i = 1; i <= count; ++i)
        text.append(QStringLiteral("ShowMessage('%1');").arg(i));
    return text.join(QLatin1Char('\n'));
}

// The point in the gutter beside a line (counted from 1).
QPoint gutterPoint(QsciScintilla* editor, int line)
{
    // Scintilla counts lines from 0, hence line - 1; the y is the top of the line's first position
    // plus half the line height, so the click lands in the middle of the line.
    const long position = editor->positionFromLineIndex(line - 1, 0);
    const int y =
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, position)) +
        editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line - 1) / 2;
    return {14, y};
}

bool marked(QsciScintilla* editor, int line)
{
    // Bit n of the mask is set when marker n is on the line, and a line counts as marked only when
    // both the glyph marker and the line marker are set.
    const unsigned markers = unsigned(editor->markersAtLine(line - 1));
    return (markers & (1u << kBreakpointGlyph)) && (markers & (1u << kBreakpointLine));
}

} // namespace

class ScriptEditorTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opens the editor on the item's event and lets answer act on it while it is shown.
    static bool openAndAnswer(TForm18& form, TItem& item, const std::function<void()>& answer)
    {
        ModalAnswers answers;
        answers.then([&](QWidget*) { answer(); });
        const bool stored = form.editEventScript(item, kEventButtonClick,
                                                 QStringLiteral("When This Button is Clicked"));
        // Only a warning, because QVERIFY returns without a value and cannot be used in a function
        // that returns bool; callers still get the stored result.
        if (!answers.allGiven())
            qWarning("the editor did not open");
        return stored;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Settings written during these tests go to m_dir, which lives as long as the test object
        // does.
        setReportDelivery(false);
        UserStore::setDefaultPath(m_dir.filePath(QStringLiteral("registry.ini")));
    }

    void gutterClicksToggleMarks_data()
    {
        // clicks are the lines clicked in order, counted from 1, and marks is the sorted list of
        // lines left marked; clicking a marked line unmarks it, so 5, 2, 9, 5 leaves 2 and 9.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("marks");
        QTest::newRow("one click marks") << QList<int>{3} << QList<int>{3};
        QTest::newRow("two clicks on a line leave no mark") << QList<int>{3, 3} << QList<int>{};
        QTest::newRow("marks stay sorted") << QList<int>{5, 2, 9} << QList<int>{2, 5, 9};
        QTest::newRow("unmarking one keeps the others")
            << QList<int>{5, 2, 9, 5} << QList<int>{2, 9};
        QTest::newRow("first line") << QList<int>{1} << QList<int>{1};
    }

    void gutterClicksToggleMarks()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, marks);
        TForm18 form;
        form.editor()->setText(lines(10));
        form.show();
        // Shown and exposed first, so that the clicks reach real line positions.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (const int line : clicks)
            QTest::mouseClick(form.editor()->viewport(), Qt::LeftButton, {},
                              gutterPoint(form.editor(), line));
        QCOMPARE(form.breakpoints(), marks);
        // Checks all ten lines, so a stray mark on a line that was not clicked also fails.
        for (int line = 1; line <= 10; ++line)
            QCOMPARE(marked(form.editor(), line), marks.contains(line));
        // Gutter clicks leave currentLine at -1.
        QCOMPARE(form.currentLine(), -1);
    }

    void marksStayOnTheirLineNumbersWhenLinesComeAndGo()
    {
        TForm18 form;
        form.editor()->setText(lines(6));
        form.toggleBreakpoint(4);
        form.editor()->insertAt(QStringLiteral("Beep;\nBeep;\n"), 0, 0);
        QCOMPARE(form.breakpoints(), QList<int>{4});
        QVERIFY(marked(form.editor(), 4));
        QVERIFY(!marked(form.editor(), 6));
    }

    void marksOutlastClosingTheWindow()
    {
        TForm18 form;
        TItem item;
        // Marked before the editor opens; cancelling closes the window but keeps the marks on the
        // form.
        form.toggleBreakpoint(1);
        openAndAnswer(form, item, [&] { form.cancelButton()->click(); });
        QCOMPARE(form.breakpoints(), QList<int>{1});
        QVERIFY(marked(form.editor(), 1));
    }

    void layoutFontsAndColours()
    {
        TForm18 form;
        QCOMPARE(form.size(), QSize(832, 389));
        QCOMPARE(form.bottomBar()->height(), 56);
        QVERIFY(form.windowFlags().testFlag(Qt::Tool));
        QCOMPARE(form.okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(form.cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(form.helpButton()->text(), QStringLiteral("Pascal Help..."));
        auto* lexer = qobject_cast<QsciLexerPascal*>(form.editor()->lexer());
        QVERIFY(lexer);
        const QFont font = lexer->font(QsciLexerPascal::Keyword);
        QCOMPARE(font.family(), installedFontFamily(QStringLiteral("Courier New")));
        QCOMPARE(font.pointSizeF(), 9.75); // 13 pixels
        QCOMPARE(lexer->color(QsciLexerPascal::SingleQuotedString), QColor(128, 0, 128));
        // OK and Cancel at the left, the help at the right.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.okButton()->mapTo(&form, QPoint()).x() < form.width() / 2);
        QVERIFY(form.cancelButton()->mapTo(&form, QPoint()).x() < form.width() / 2);
        QVERIFY(form.helpButton()->mapTo(&form, QPoint()).x() > form.width() / 2);
    }

    void pascalHelpOpensTheShippedScriptingPage()
    {
        // Even with a help server configured: the reference comes with the builder.
        UserStore().setValue(QString::fromLatin1(ServiceAddresses::kWebBaseKey),
                             QStringLiteral("http://127.0.0.1:9/kivo/"));
        // A web base address is stored in the UserStore just before this, yet the help must still
        // open the local file; the folder override points at the build output and is cleared right
        // after the click, so a failing check cannot leave it set.
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        TForm18 form;
        QList<QUrl> opened;
        // Replaced so that the URL is recorded instead of opened.
        form.openUrl = [&](const QUrl& url) { opened.append(url); };
        form.helpButton()->click();
        Folders::setBuilderFolderOverride({});
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].isLocalFile());
        QVERIFY(opened[0].toLocalFile().endsWith(QLatin1String("/data/help/scripting.html")));
        QVERIFY(QFileInfo::exists(opened[0].toLocalFile()));
    }

    void okStoresWithAFinalLineBreakAndCancelStoresNothing()
    {
        TForm18 form;
        TItem item;
        item.ItemType = kItemButton;
        // Cancel returns false and stores nothing; an ActionCount() of -1 means the item has no
        // steps.
        QVERIFY(!openAndAnswer(form, item, [&] {
            form.editor()->setText(QStringLiteral("Beep;"));
            form.cancelButton()->click();
        }));
        QCOMPARE(item.ActionCount(), -1);
        QVERIFY(openAndAnswer(form, item, [&] {
            form.editor()->setText(QStringLiteral("begin\n  Beep;\nend;"));
            form.okButton()->click();
        }));
        // OK returns true and adds one script step with \r\n line breaks and a final one.
        QCOMPARE(item.ActionCount(), 0);
        QCOMPARE(item.Actions[0].ParamsS.value(QStringLiteral("SourceCode")),
                 QStringLiteral("begin\r\n  Beep;\r\nend;\r\n"));
    }

    void undoReachesBackToTheOpenedTextOnly()
    {
        TForm18 form;
        TItem first;
        TItem second;
        // The same form is opened twice, on two different items, and the X typed during the first
        // opening must not come back during the second.
        openAndAnswer(form, first, [&] {
            QTest::keyClicks(form.editor(), QStringLiteral("X"));
            form.cancelButton()->click();
        });
        QString afterUndo;
        QString afterRedo;
        openAndAnswer(form, second, [&] {
            QTest::keyClick(form.editor(), Qt::Key_End);
            QTest::keyClicks(form.editor(), QStringLiteral(" Beep;"));
            // A single Ctrl+Z takes back all of " Beep;", leaving the text as it was when opened.
            QTest::keyClick(form.editor(), Qt::Key_Z, Qt::ControlModifier);
            afterUndo = form.editor()->text();
            // Undo once more: nothing of the previous opening comes back.
            QTest::keyClick(form.editor(), Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(form.editor(), Qt::Key_Z, Qt::ControlModifier);
            // Redo brings back " Beep;", which shows that the extra undos did not reach into the
            // first opening.
            QTest::keyClick(form.editor(), Qt::Key_Y, Qt::ControlModifier);
            afterRedo = form.editor()->text();
            form.cancelButton()->click();
        });
        // The text the editor offers for an item that has no script yet.
        QCOMPARE(afterUndo, QStringLiteral("ShowMessage('Done');"));
        QCOMPARE(afterRedo, QStringLiteral("ShowMessage('Done'); Beep;"));
    }

    void findSelectsTheNextMatch()
    {
        TForm18 form;
        form.editor()->setText(QStringLiteral("Beep;\nShowMessage('a');\nBeep;\n"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.editor()->setFocus();
        QVERIFY(!form.findBar()->isVisible());
        // Ctrl+F shows the find bar and moves the focus to its field.
        QTest::keyClick(form.editor(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(form.findBar()->isVisible());
        QVERIFY(form.findField()->hasFocus());
        QTest::keyClicks(form.findField(), QStringLiteral("beep"));
        int line = 0;
        int index = 0;
        int endLine = 0;
        int endIndex = 0;
        form.editor()->getSelection(&line, &index, &endLine, &endIndex);
        QCOMPARE(line, 0);
        QTest::keyClick(form.findField(), Qt::Key_Return);
        form.editor()->getSelection(&line, &index, &endLine, &endIndex);
        QCOMPARE(line, 2);
        QCOMPARE(form.editor()->selectedText(), QStringLiteral("Beep"));
        QVERIFY(form.isVisible());
        // Escape closes the bar, not the window.
        QTest::keyClick(form.findField(), Qt::Key_Escape);
        QVERIFY(!form.findBar()->isVisible());
        QVERIFY(form.isVisible());
    }

    void blocksIndentAndEndOutdents()
    {
        TForm18 form;
        form.editor()->setText(QString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.editor()->setFocus();
        // Return after begin indents the next line by two spaces, and the following line keeps
        // that indent.
        QTest::keyClicks(form.editor(), QStringLiteral("begin"));
        QTest::keyClick(form.editor(), Qt::Key_Return);
        QTest::keyClicks(form.editor(), QStringLiteral("Beep;"));
        QTest::keyClick(form.editor(), Qt::Key_Return);
        QTest::keyClicks(form.editor(), QStringLiteral("Beep;"));
        QTest::keyClick(form.editor(), Qt::Key_Return);
        // "end" goes back to the level of its "begin".
        QTest::keyClicks(form.editor(), QStringLiteral("end;"));
        // The text has no final line break, because nothing was typed after end;.
        QCOMPARE(form.editor()->text(), QStringLiteral("begin\n  Beep;\n  Beep;\nend;"));
    }

    void completionOffersTheProjectsItemsAndTheLibrary()
    {
        // A project whose first window holds one visual button named Button1, so that completion
        // has an item to offer members for.
        TProject project;
        TItem button;
        button.ItemType = kItemButton;
        button.Name = QStringLiteral("Button1");
        button.Visual = true;
        project.ArrWindows[0].ArrItems.push_back(button);
        TForm18 form;
        QsciAbstractAPIs* apis = form.editor()->lexer()->apis();
        QVERIFY(apis);
        form.setCompletionProject(project);
        QStringList offered;
        // The word list holds the words before the cursor, ending in the partial word Cap, and the
        // offers for Button1 must include Caption.
        apis->updateAutoCompletionList(
            {QStringLiteral("MainWindow"), QStringLiteral("Button1"), QStringLiteral("Cap")},
            offered);
        QVERIFY2(offered.join(QLatin1Char(' ')).contains(QStringLiteral("Caption")),
                 qPrintable(offered.join(QLatin1Char(' '))));
        offered.clear();
        // With MainWindow followed by the partial word Sh, Show must be offered.
        apis->updateAutoCompletionList({QStringLiteral("MainWindow"), QStringLiteral("Sh")},
                                       offered);
        QVERIFY2(offered.join(QLatin1Char(' ')).contains(QStringLiteral("Show")),
                 qPrintable(offered.join(QLatin1Char(' '))));
        const QStringList routines = scriptLibraryRoutines();
        // Checked only when the library lists routines: the first three letters of the first
        // routine must offer that routine.
        if (!routines.isEmpty()) {
            offered.clear();
            apis->updateAutoCompletionList({routines.first().left(3)}, offered);
            QVERIFY(offered.join(QLatin1Char(' ')).contains(routines.first()));
        }
    }

    void aScriptThatDoesNotParseIsMarkedAndStoredOnlyWhenConfirmed()
    {
        // The call to ShowMessage is missing its closing parenthesis.
        const QString broken = QStringLiteral("begin\n  ShowMessage('a'\nend;");
        if (!checkScript(broken))
            QSKIP("The script checker of this build accepts every text.");
        TForm18 form;
        TItem item;
        QList<ScriptProblem> asked;
        bool storeAnyway = false;
        // Asked each time OK is pressed while a problem is shown, and its answer decides whether
        // the script is stored.
        form.confirmStoreWithProblem = [&](const ScriptProblem& problem) {
            asked.append(problem);
            return storeAnyway;
        };
        bool stillOpen = false;
        QVERIFY(openAndAnswer(form, item, [&] {
            form.editor()->setText(broken);
            // The problem is not found at once when the text is set, so the test waits for
            // problem() to be filled in.
            QTRY_VERIFY(form.problem().has_value());
            QVERIFY(!form.problemLabel()->text().isEmpty());
            // problem()->line counts from 1, while markersAtLine counts from 0.
            QVERIFY(form.editor()->markersAtLine(form.problem()->line - 1) != 0);
            // Resting the pointer on the line tells what is wrong.
            const QPoint onLine = gutterPoint(form.editor(), form.problem()->line);
            QHelpEvent hover(QEvent::ToolTip, onLine,
                             form.editor()->viewport()->mapToGlobal(onLine));
            QApplication::sendEvent(form.editor()->viewport(), &hover);
            QTRY_COMPARE(QToolTip::text(), form.problem()->message);
            // The first OK is refused because storeAnyway is false, so the editor stays open; the
            // second OK is accepted and stores the script.
            form.okButton()->click();
            stillOpen = form.isVisible();
            storeAnyway = true;
            form.okButton()->click();
        }));
        QVERIFY(stillOpen);
        // One question for each OK, and a single stored step.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(item.ActionCount(), 0);
    }
};

QTEST_MAIN(ScriptEditorTest)
#include "ScriptEditorTest.moc"

/*
 * Checks the program windows dialog against projects built in memory: what it lists and selects,
 * how it runs modally, and what its New Window, Open and Delete actions do to the project, the
 * designer state and the builder hooks. Each test builds its own project and state. The dialog
 * edits both through references, so the tests read their fields afterwards to see its effect. The
 * tests assign lambdas to the hooks newWindow, openWindow, windowDeleted and confirmDelete, which
 * count calls and answer questions without a builder window. When no confirmDelete hook is set,
 * the question appears as a modal box, which questionOnDeleting reads and dismisses.
 */
#include "designer/ui/ProgramWindowsDialog.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "reporting/ErrorReport.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kivo;

namespace {

// A project with the named windows; the windows listed in `withItems` hold one button.
TProject projectWithWindows(const QStringList& names, const QStringList& withItems = {})
{
    TProject project;
    // Emptying the window list first makes the project hold exactly the named windows, in the
    // given order.
    project.ArrWindows.clear();
    for (const QString& name : names) {
        // Every window starts from the main window template; only its name differs.
        TWindow window = TProject::newMainWindow();
        window.Name = name;
        if (withItems.contains(name)) {
            // The button carries only a name and a kind, which is enough for the dialog to treat
            // the window as holding items.
            TItem button;
            button.Name = QStringLiteral("Button1");
            button.ItemType = kItemButton;
            window.ArrItems.push_back(button);
        }
        project.ArrWindows.push_back(window);
    }
    return project;
}

// Row texts of the dialog's list, from top to bottom.
QStringList listed(const ProgramWindowsDialog& dialog)
{
    QStringList names;
    for (int row = 0; row < dialog.list()->count(); ++row)
        names.append(dialog.list()->item(row)->text());
    return names;
}

const QStringList kThreeWindows{"MainWindow", "Window1", "Window2"};

} // namespace

class ProgramWindowsDialogTest : public QObject
{
    Q_OBJECT

private:
    // The question asked when the user deletes the window in that row, answered No (Escape).
    QString questionOnDeleting(TProject& project, int row)
    {
        // The state is local, but the project is the caller's, so any deletion shows in it
        // afterwards.
        TDesignerState state;
        ProgramWindowsDialog dialog(project, state);
        dialog.show();
        QString question;
        // The zero-length timer is queued before deleteSelected, so it fires inside the event loop
        // of the question box that deleteSelected opens; it gathers every label's text and presses
        // Escape to answer No. If nothing is asked, no modal widget exists, the timer returns at
        // once and the result is empty.
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            for (auto* label : box->findChildren<QLabel*>())
                question += label->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        dialog.list()->setCurrentRow(row);
        dialog.deleteSelected();
        return question;
    }

private Q_SLOTS:
    void initTestCase() { setReportDelivery(false); }

    void listsTheWindowsWithTheCurrentOneSelected()
    {
        TProject project = projectWithWindows(kThreeWindows);
        TDesignerState state;
        // CurrentWindow 2 must come back as selected row 2.
        state.CurrentWindow = 2;
        ProgramWindowsDialog dialog(project, state);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Program Windows"));
        auto* label = dialog.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Windows:"));
        QCOMPARE(label->buddy(), dialog.list());
        QCOMPARE(dialog.newButton()->text(), QStringLiteral("&New Window"));
        QCOMPARE(dialog.openButton()->text(), QStringLiteral("&Open"));
        QCOMPARE(dialog.deleteButton()->text(), QStringLiteral("&Delete"));
        QCOMPARE(listed(dialog), kThreeWindows);
        QCOMPARE(dialog.selectedPosition(), 2);
    }

    void runsModallyWithTheDialogOpenFlagSet()
    {
        TProject project = projectWithWindows(kThreeWindows);
        TDesignerState state;
        bool flagWhileOpen = false;
        ProgramWindowsDialog dialog(project, state);
        // The timer fires inside exec()'s event loop, so the flag is read while the dialog runs
        // modally. reject() then ends exec(), after which the flag must be cleared.
        QTimer::singleShot(0, this, [&] {
            flagWhileOpen = state.DialogOpen;
            QVERIFY(QApplication::activeModalWidget() == &dialog);
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(flagWhileOpen);
        QVERIFY(!state.DialogOpen);
    }

    void newWindowCallsTheBuilderAndCloses()
    {
        TProject project = projectWithWindows(kThreeWindows);
        TDesignerState state;
        ProgramWindowsDialog dialog(project, state);
        int calls = 0;
        dialog.newWindow = [&] { ++calls; };
        dialog.show();

        // One click must call the hook once and close the dialog as accepted.
        QTest::mouseClick(dialog.newButton(), Qt::LeftButton);

        QCOMPARE(calls, 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void openShowsTheSelectedWindowAndCloses_data()
    {
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("Open button") << false;
        QTest::newRow("double click") << true;
    }

    void openShowsTheSelectedWindowAndCloses()
    {
        QFETCH(bool, byDoubleClick);
        TProject project = projectWithWindows(kThreeWindows);
        TDesignerState state;
        ProgramWindowsDialog dialog(project, state);
        QList<int> opened;
        dialog.openWindow = [&](int index) { opened.append(index); };
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // For the double click, row 0 is selected first, so the reported index must come from the
        // double-clicked row, not from the earlier selection.
        dialog.list()->setCurrentRow(byDoubleClick ? 0 : 1);
        if (byDoubleClick) {
            QWidget* viewport = dialog.list()->viewport();
            const QPoint at = dialog.list()->visualItemRect(dialog.list()->item(1)).center();
            // A double click arrives after the first click of the pair.
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        } else {
            QTest::mouseClick(dialog.openButton(), Qt::LeftButton);
        }

        QCOMPARE(opened, QList<int>{1});
        QVERIFY(!dialog.isVisible());
        QCOMPARE(state.CurrentWindow, 0); // switching is the builder's part
    }

    void deleteRemovesTheEntryAndTellsTheBuilder()
    {
        TProject project = projectWithWindows(kThreeWindows);
        TDesignerState state;
        // The current window, row 2, sits after the deleted row 1, so it must shift down to 1
        // without counting as a change of current window.
        state.CurrentWindow = 2;
        ProgramWindowsDialog dialog(project, state);
        QList<DeleteResult> results;
        dialog.windowDeleted = [&](const DeleteResult& result) { results.append(result); };
        int asked = 0;
        // Counts any question and answers yes, so the count alone shows whether one was asked.
        dialog.confirmDelete = [&](const QString&) { return ++asked, true; };
        dialog.show();

        dialog.list()->setCurrentRow(1);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);

        QCOMPARE(asked, 0); // an empty window goes without a question
        QCOMPARE(listed(dialog), (QStringList{"MainWindow", "Window2"}));
        QCOMPARE(project.WindowCount(), 1);
        QCOMPARE(results.size(), 1);
        QVERIFY(results[0].deleted);
        QVERIFY(!results[0].currentChanged);
        QCOMPARE(state.CurrentWindow, 1);
        // Deleting keeps the dialog open, unlike New Window and Open.
        QVERIFY(dialog.isVisible());
        // Nothing stays selected, so pressing Delete again takes nothing else.
        QCOMPARE(dialog.selectedPosition(), -1);
        QVERIFY(!dialog.deleteButton()->isEnabled());
    }

    void deletingTheCurrentWindowAsksTheBuilderToShowAnother()
    {
        TProject project = projectWithWindows(kThreeWindows);
        TDesignerState state;
        ProgramWindowsDialog dialog(project, state);
        QList<DeleteResult> results;
        dialog.windowDeleted = [&](const DeleteResult& result) { results.append(result); };
        dialog.show();

        // With CurrentWindow at its default, row 0 starts selected, so deleteSelected removes the
        // current window.
        QCOMPARE(dialog.selectedPosition(), 0);
        dialog.deleteSelected();

        QCOMPARE(listed(dialog), (QStringList{"Window1", "Window2"}));
        QCOMPARE(results.size(), 1);
        // currentChanged tells the builder to show another window. The state points at the new
        // first row, and only that row is drawn bold.
        QVERIFY(results[0].currentChanged);
        QCOMPARE(state.CurrentWindow, 0);
        QVERIFY(dialog.list()->item(0)->font().bold());
        QVERIFY(!dialog.list()->item(1)->font().bold());
    }

    void aWindowWithItemsIsDeletedOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("namesAfter");
        QTest::newRow("yes") << true << QStringList{"MainWindow", "Window2"};
        QTest::newRow("no") << false << kThreeWindows;
    }

    void aWindowWithItemsIsDeletedOnlyWhenConfirmed()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, namesAfter);
        // Window1 holds a button, so deleting it calls confirmDelete with the window's name. Yes
        // removes the window from both the list and the project and calls windowDeleted once; No
        // leaves both untouched and calls nothing.
        TProject project = projectWithWindows(kThreeWindows, {"Window1"});
        TDesignerState state;
        ProgramWindowsDialog dialog(project, state);
        QStringList askedAbout;
        dialog.confirmDelete = [&](const QString& name) {
            askedAbout.append(name);
            return answer;
        };
        int deletions = 0;
        dialog.windowDeleted = [&](const DeleteResult&) { ++deletions; };

        // The dialog is never shown here; deleteSelected works on it all the same.
        dialog.list()->setCurrentRow(1);
        dialog.deleteSelected();

        QCOMPARE(askedAbout, QStringList{"Window1"});
        QCOMPARE(listed(dialog), namesAfter);
        QCOMPARE(windowNames(project), namesAfter);
        QCOMPARE(deletions, answer ? 1 : 0);
    }

    void theQuestionNamesTheWindow()
    {
        TProject project = projectWithWindows(kThreeWindows, {"Window1"});
        // Escape answers No, so the project still reports 2, as it did before the attempt.
        const QString question = questionOnDeleting(project, 1);
        QVERIFY(question.contains(QStringLiteral("Delete the window \"Window1\" and its items?")));
        QCOMPARE(project.WindowCount(), 2);
    }

    // A window that steps on other windows name is not deleted without a question, even when
    // it holds no items; the question names those steps.
    void theQuestionNamesTheStepsThatNameTheWindow()
    {
        // MainWindow gets a button so the step has an item to sit on. The step's ActionID, EventID
        // and Param1 tie a button click to Window2.
        TProject project = projectWithWindows(kThreeWindows, {"MainWindow"});
        TKivoAction show;
        show.ParamsI.insert(QStringLiteral("ActionID"), kActionShowWindow);
        show.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
        show.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("Window2"));
        project.ArrWindows[0].ArrItems[0].Actions.push_back(show);
        // Row 2 is Window2, which holds no items, so the question comes from the step alone. The
        // expected line names the window and item, the event, the step number and the action.
        const QString question = questionOnDeleting(project, 2);
        QVERIFY2(question.contains(QStringLiteral("Steps refer to it")), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral(
                     "MainWindow.Button1, When This Button is Clicked, step 1 (Show a Window)")),
                 qPrintable(question));
        QCOMPARE(project.WindowCount(), 2);
    }

    void withNothingSelectedOpenAndDeleteDoNothing()
    {
        TProject project = projectWithWindows(kThreeWindows);
        TDesignerState state;
        ProgramWindowsDialog dialog(project, state);
        int hooks = 0;
        dialog.openWindow = [&](int) { ++hooks; };
        dialog.windowDeleted = [&](const DeleteResult&) { ++hooks; };
        dialog.show();

        // With no row selected, both buttons are disabled, so the clicks do nothing. The direct
        // calls must also return without touching the hooks, the project or the dialog's
        // visibility.
        dialog.list()->clearSelection();
        QVERIFY(!dialog.openButton()->isEnabled());
        QVERIFY(!dialog.deleteButton()->isEnabled());
        QTest::mouseClick(dialog.openButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        dialog.openSelected();
        dialog.deleteSelected();

        QCOMPARE(hooks, 0);
        QCOMPARE(windowNames(project), kThreeWindows);
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(ProgramWindowsDialogTest)
#include "ProgramWindowsDialogTest.moc"

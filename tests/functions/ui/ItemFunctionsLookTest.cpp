// Shows the Item Functions dialog in both modes and the script editor on a real display and
// photographs the screen, so that a person can look at them:
//
//   KIVO_LOOK_DIR=/tmp/look xvfb-run -a -s "-screen 0 1400x900x24"
//   build/tests/ItemFunctionsLookTest
//
// It checks nothing, so ctest does not run it; without KIVO_LOOK_DIR it has nothing to do.

#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "functions/ui/EditItemForm.h"
#include "functions/ui/ScriptEditor.h"
#include "model/GlobalValuesU.h"
#include "reporting/ErrorReport.h"

#include <Qsci/qsciscintilla.h>

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace kivo;

namespace {

// Builds a step that binds an action to an event, both stored by id in ParamsI under the keys
// EventID and ActionID.
TKivoAction step(int eventId, int actionId)
{
    TKivoAction action;
    action.ParamsI.insert(QStringLiteral("EventID"), eventId);
    action.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    return action;
}

} // namespace

class ItemFunctionsLookTest : public QObject
{
    Q_OBJECT

    QString m_lookDir;
    TProject m_project;
    TDesignerState m_state;

    // Saves the whole X root window to <KIVO_LOOK_DIR>/<name>.png with the ImageMagick import
    // tool, so everything on the display is captured, not just the form.
    void photograph(const QString& name)
    {
        // Gives the event loop half a second to repaint after the last change, so the picture
        // shows the new state.
        QTest::qWait(500);
        const QString file = m_lookDir + QLatin1Char('/') + name + QStringLiteral(".png");
        // QProcess::execute returns import's exit code, or a negative value if it cannot start or
        // crashes, so any failure to write the picture fails the slot.
        QCOMPARE(QProcess::execute(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"), file}),
                 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        setReportDelivery(false);
        m_lookDir = qEnvironmentVariable("KIVO_LOOK_DIR");
        // A skip in initTestCase skips every slot, so without the variable nothing is shown or
        // written.
        if (m_lookDir.isEmpty())
            QSKIP("Set KIVO_LOOK_DIR and run under a display to photograph the dialogs.");
        TItem button;
        button.ItemType = kItemButton;
        button.Name = QStringLiteral("Button1");
        button.Visual = true;
        // Three of the four steps use the click event and one uses mouse-over, so the form has
        // more than one event to list.
        button.Actions = {step(kEventButtonClick, kActionDisplayMessage),
                          step(kEventButtonMouseOver, kActionBeep),
                          step(kEventButtonClick, kActionShowWindow),
                          step(kEventButtonClick, kActionCustomFunction)};
        // The button goes into the first window of the project as well as into the designer state,
        // so both forms that receive m_project can see it.
        m_project.ArrWindows[0].ArrItems.push_back(button);
        m_state.CurrentItem = button;
    }

    void bothModes()
    {
        TEditItemForm form(m_project, m_state);
        form.prepare();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Selects the second row so the picture shows a selected step that is not the first one.
        form.stepList()->setCurrentRow(1);
        photograph(QStringLiteral("item-functions-kivo"));
        form.setMode(TEditItemForm::Mode::PascalSourceCode);
        photograph(QStringLiteral("item-functions-pascal"));
    }

    // Long event and step names of a Drop Down Menu, wrapped instead of cut off.
    void longNames()
    {
        TItem menu;
        menu.ItemType = kItemDropDown;
        menu.Name = QStringLiteral("Country");
        menu.Visual = true;
        menu.Actions = {step(kEventDropDownMouseOver, kActionNumberFieldSaveToDatabase),
                        step(kEventDropDownMouseOver, kActionBeep)};
        // CurrentItem is saved here and restored at the end, so scriptEditor still gets Button1
        // rather than the menu.
        const TItem before = m_state.CurrentItem;
        m_state.CurrentItem = menu;
        TEditItemForm form(m_project, m_state);
        form.prepare();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Row 1 is the second row, chosen so the picture shows a selection that is not at the top
        // of the list.
        form.eventList()->setCurrentRow(1);
        photograph(QStringLiteral("item-functions-long-names"));
        m_state.CurrentItem = before;
    }

    void scriptEditor()
    {
        TForm18 form;
        form.setCompletionProject(m_project);
        TItem item = m_state.CurrentItem;
        // Queued with zero delay, the lambda runs only once the event loop turns, after
        // editEventScript below has been entered; its last step rejects the form.
        QTimer::singleShot(0, &form, [&] {
            form.editor()->setText(
                QStringLiteral("{ Greets the user and counts the clicks }\n"
                               "var\n"
                               "  Count: Integer;\n"
                               "begin\n"
                               "  Count := Count + 1;\n"
                               "  if Count > 3 then\n"
                               "    ShowMessage('You clicked ' + IntToStr(Count) + ' times')\n"
                               "  else\n"
                               "    MainWindow.Button1.Caption := 'Click me again';\n"
                               "  MainWindow.Title := 'Kivo (' + IntToStr(Count) + ')';\n"
                               "end;"));
            form.toggleBreakpoint(5);
            form.toggleBreakpoint(9);
            form.editor()->setCursorPosition(6, 4);
            form.editor()->setFocus();
            photograph(QStringLiteral("script-editor"));
            // Ctrl+F is sent to the editor first; the typed search text then goes to the form's
            // find field.
            QTest::keyClick(form.editor(), Qt::Key_F, Qt::ControlModifier);
            QTest::keyClicks(form.findField(), QStringLiteral("Count"));
            photograph(QStringLiteral("script-editor-find"));
            // Escape is pressed in the find field before the script is replaced with one that
            // fails the check.
            QTest::keyClick(form.findField(), Qt::Key_Escape);
            // A script the checker refuses: the problem is underlined, marked in the gutter and
            // named in the bottom bar.
            form.editor()->setText(QStringLiteral("begin\n  ShowMessage('Done'\n  Beep;\nend;"));
            form.checkNow();
            photograph(QStringLiteral("script-editor-problem"));
            form.reject();
        });
        form.editEventScript(item, kEventButtonMouseOver,
                             QStringLiteral("When The Mouse is Moved Over This Button"));
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared,
// starting with initTestCase.
QTEST_MAIN(ItemFunctionsLookTest)
#include "ItemFunctionsLookTest.moc"

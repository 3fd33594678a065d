/*
 * Drives the formula editor, the value-source form's calculation page, the condition box and the
 * program-value step panel through their real widgets, all on the small project that tipProject
 * builds. Each test acts as a user would: it types, clicks or sets text, then checks either the
 * preview label or the keys written into a TKivoAction. Several tests store a step, load it into a
 * fresh widget and check that it reads back the same. initTestCase switches report delivery off
 * before any test runs.
 */
#include "FunctionsUiTestSupport.h"

#include "functions/ActionCatalogue.h"
#include "functions/ValueSlot.h"
#include "functions/ui/ConditionBox.h"
#include "functions/ui/FormulaEditor.h"
#include "functions/ui/GetTextForm.h"
#include "functions/ui/StepPanel.h"
#include "model/ActionsU.h"
#include "reporting/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace kivo;
using kivo::testing::projectWith;

namespace {

// A tip calculator as designed: a bill of 45.50 and a tip of 12 percent, and a step that keeps
// a score.
TProject tipProject()
{
    // The four items sit on one window in this order, so ArrItems[0] to ArrItems[3] below are
    // Bill, Tip, Result and Go. The picker test expects its reference list in the same order.
    TProject project = projectWith({{"MainWindow", kItemTextField, "Bill"},
                                    {"MainWindow", kItemNumberSelector, "Tip"},
                                    {"MainWindow", kItemLabel, "Result"},
                                    {"MainWindow", kItemButton, "Go"}});
    TWindow& window = project.ArrWindows.front();
    // Bill's caption and Tip's Index are the values the preview works with. ROUND(45.50 * 12%; 2)
    // = ROUND(5.46; 2), which gives the "5.46" expected in the first preview row.
    window.ArrItems[0].Caption = QStringLiteral("45.50");
    window.ArrItems[1].Index = 12;
    // A Set Program Value step on Go whose Param13 names "Score" is what makes [[=Score]] show up
    // in the picker as a program value.
    TKivoAction keep;
    keep.ParamsI.insert(QStringLiteral("ActionID"), kActionSetProgramValue);
    keep.ParamsS.insert(QStringLiteral("Param13"), QStringLiteral("Score"));
    window.ArrItems[3].Actions.push_back(keep);
    return project;
}

// Collects every row's text in row order, so a whole list can be checked with one QCOMPARE.
QStringList lineTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

} // namespace

class FormulaEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setReportDelivery(false); }

    // Each row pairs typed text with the exact preview label. Evaluation errors show the message
    // followed by the error code in parentheses. A formula cut short shows "Not a formula yet:"
    // with the parser's reason. An empty field gives an empty preview.
    void previewFollowsTheTyping_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("preview");
        QTest::newRow("result with the designer's values")
            << "ROUND([[MainWindow.Bill]] * [[MainWindow.Tip]]%; 2)"
            << "Result now: 5.46";
        QTest::newRow("error value") << "[[MainWindow.Bill]] / 0"
                                     << "Error: Division by zero (#DIV/0!)";
        QTest::newRow("unknown item")
            << "[[MainWindow.Nope]] + 1"
            << "Error: A reference to an item that does not exist (#REF!)";
        QTest::newRow("half written")
            << "ROUND([[MainWindow.Bill]]; "
            << "Not a formula yet: The formula ends where a value is expected.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void previewFollowsTheTyping()
    {
        QFETCH(QString, formula);
        QFETCH(QString, preview);
        const TProject project = tipProject();
        FormulaEditor editor(project);
        editor.show();
        // The formula is typed key by key rather than set with setFormula, so the preview has to
        // follow each edit of the field.
        QTest::keyClicks(editor.formulaField(), formula);
        QCOMPARE(editor.preview()->text(), preview);
    }

    void pickerListsItemsAndProgramValuesAndInsertsAtTheCursor()
    {
        const TProject project = tipProject();
        FormulaEditor editor(project);
        QCOMPARE(lineTexts(editor.referenceList()),
                 QStringList({"[[MainWindow.Bill]]", "[[MainWindow.Tip]]", "[[MainWindow.Result]]",
                              "[[MainWindow.Go]]", "[[=Score]]  (program value)"}));
        // The double space leaves a gap for the reference. Cursor position 4 lies between the two
        // spaces, just after "1 + ", so the inserted text lands between "+" and "*".
        editor.setFormula(QStringLiteral("1 +  * 2"));
        editor.formulaField()->setCursorPosition(4);
        const QListWidget* references = editor.referenceList();
        // Row 4 is the program value. Its UserRole data holds the text to insert, [[=Score]],
        // without the "(program value)" note that the row displays.
        editor.insertAtCursor(references->item(4)->data(Qt::UserRole).toString());
        QCOMPARE(editor.formula(), QStringLiteral("1 + [[=Score]] * 2"));
        // Score has no value at design time, and a preview of 1 means it counts as 0 here: 1 + 0 *
        // 2 = 1.
        QCOMPARE(editor.preview()->text(), QStringLiteral("Result now: 1"));
    }

    void functionListHelpsWithAnExample()
    {
        const TProject project = tipProject();
        FormulaEditor editor(project);
        // MatchStartsWith on "ROUND(" must find exactly one entry, so no other function's label
        // may begin with that text.
        const QList<QListWidgetItem*> round =
            editor.functionList()->findItems(QStringLiteral("ROUND("), Qt::MatchStartsWith);
        QCOMPARE(round.size(), 1);
        QVERIFY(!round.front()->toolTip().isEmpty());
        editor.functionList()->setCurrentItem(round.front());
        QVERIFY(editor.functionHelp()->text().contains(
            QStringLiteral("Example: ROUND(5.6875; 2) gives 5.69")));
        // Every function row must carry a tooltip, not just ROUND.
        for (int row = 0; row < editor.functionList()->count(); ++row)
            QVERIFY(!editor.functionList()->item(row)->toolTip().isEmpty());
    }

    void calculationPageStoresAndReloadsTheFormula()
    {
        const TProject project = tipProject();
        TKivoAction step;
        step.ParamsI.insert(QStringLiteral("ActionID"), kActionDisplayMessage);
        // Bill is 45.50, and 45.50 * 0.1 = 4.55. TEXT with "0.00" turns that into "4.55", and &
        // joins it to "Tip: ", which gives the preview "Tip: 4.55".
        const QString formula =
            QStringLiteral("\"Tip: \" & TEXT([[MainWindow.Bill]] * 0.1; \"0.00\")");
        {
            // The first form lives only inside this block. The reload below can therefore rely
            // only on what storeSlot wrote into step.
            TGetTextForm form(project);
            form.prepare(
                {QStringLiteral("Set The Message"), QStringLiteral("Message"), kValueText});
            // The form has six source pages. The calculation tab's caption is built from the
            // slot's label, "Message".
            QCOMPARE(form.pages()->count(), 6);
            QCOMPARE(form.pages()->tabText(kSourceCalculation),
                     QStringLiteral("Calculate Message"));
            form.setPage(kSourceCalculation);
            form.formulaEditor()->setFormula(formula);
            QCOMPARE(form.formulaEditor()->preview()->text(),
                     QStringLiteral("Result now: Tip: 4.55"));
            // Storing slot 1 writes the chosen page into Param2 and the formula text into Param1,
            // as the two checks after the block show.
            form.storeSlot(step, 1);
        }
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param2")), int(kSourceCalculation));
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param1")), formula);

        TGetTextForm again(project);
        again.prepare({QStringLiteral("Set The Message"), QStringLiteral("Message"), kValueText});
        again.loadSlot(step, 1);
        QCOMPARE(again.page(), int(kSourceCalculation));
        QCOMPARE(again.formulaEditor()->formula(), formula);
        // The next opening of another slot starts without the formula.
        again.prepare({QStringLiteral("Set The Message"), QStringLiteral("Message"), kValueText});
        // Calling prepare again clears the editor, so a formula from the previous slot does not
        // leak into the next one.
        QCOMPARE(again.formulaEditor()->formula(), QString());
    }

    void conditionOnAFormulaIsStoredAndReloaded()
    {
        const TProject project = tipProject();
        TKivoAction step;
        ConditionBox box(project);
        // The box first loads a step that has no condition, so it starts from the unchecked state.
        box.load(step);
        box.setChecked(true);
        const int line = box.conditionList()->findText(QStringLiteral("The Formula Is True:"));
        QVERIFY(line >= 0);
        box.conditionList()->setCurrentIndex(line);
        // Choosing the formula condition shows the formula panel and hides the text panel.
        QVERIFY(!box.formulaPanel()->isHidden());
        QVERIFY(box.textPanel()->isHidden());
        // editFormula stands in for the formula editor dialog. It receives the field's current
        // text and returns the new text, here with " > 40" appended. Clicking formulaButton runs
        // it and puts the result in the field.
        box.editFormula = [](const QString& before) -> std::optional<QString> {
            return before + QStringLiteral(" > 40");
        };
        box.formulaField()->setText(QStringLiteral("[[MainWindow.Bill]]"));
        QTest::mouseClick(box.formulaButton(), Qt::LeftButton);
        box.store(step);
        // The condition kind goes into ConditionID and the formula text into ConditionParam1.
        QCOMPARE(step.ParamsI.value(QStringLiteral("ConditionID")), int(kFormulaIsTrue));
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionParam1")),
                 QStringLiteral("[[MainWindow.Bill]] > 40"));

        ConditionBox again(project);
        again.load(step);
        QCOMPARE(again.currentKind(), int(kFormulaIsTrue));
        QCOMPARE(again.formulaField()->text(), QStringLiteral("[[MainWindow.Bill]] > 40"));
    }

    void setAProgramValueStoresItsNameAndKeepFlag()
    {
        const TProject project = tipProject();
        const ActionInfo* info = findAction(kActionSetProgramValue);
        QVERIFY(info);
        StepPanel panel(*info, project, {});
        QVERIFY(panel.programValueName());
        // Until a name is typed, missingRequirement returns the name-missing message, and that is
        // what keeps the step from being stored.
        QCOMPARE(panel.missingRequirement(),
                 QString::fromLatin1(StepPanel::kProgramValueNameMissing));
        // The spaces around the name are trimmed when storing, so Param13 gets "Score".
        panel.programValueName()->setText(QStringLiteral(" Score "));
        panel.keepProgramValue()->setChecked(true);
        TKivoAction step;
        panel.store(step);
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param13")), QStringLiteral("Score"));
        // The keep check box is stored as 1 in Param4.
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param4")), 1);

        StepPanel again(*info, project, {});
        again.load(step);
        QCOMPARE(again.programValueName()->text(), QStringLiteral("Score"));
        QVERIFY(again.keepProgramValue()->isChecked());
    }
};

QTEST_MAIN(FormulaEditorTest)
#include "FormulaEditorTest.moc"

/*
 * Exercises the ConditionBox widget against a project with one item of each kind a condition can
 * name. Each test builds its own box from that project, calls load with a TKivoAction, ticks the
 * box, and picks a line through the condition drop-down. It then checks the visible panels, the
 * heights and the keys that store writes into the step's ParamsI and ParamsS. The database tests
 * show that the database panel writes into the loaded step at once. They also show that the
 * details button either calls the editDatabaseDetails hook or opens the database settings dialog
 * as a modal window.
 */
#include "FunctionsUiTestSupport.h"

#include "database/ui/DBSettingsF.h"
#include "functions/ui/ConditionBox.h"
#include "model/ActionsU.h"
#include "reporting/ErrorReport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace kivo;
using kivo::testing::projectWith;

namespace {

// Two check boxes on two windows, one item of every other kind a condition looks at, and a
// Text Field named like a word of another kind's line.
TProject conditionProject()
{
    // The Text Field is named "database" so that its line can be told apart from the database
    // line, whose item name is "_db_".
    return projectWith({
        {"MainWindow", kItemRadioGroup, "Radio1"},
        {"MainWindow", kItemCheckBox, "Agree"},
        {"MainWindow", kItemTextList, "List1"},
        {"MainWindow", kItemTextBox, "Memo1"},
        {"MainWindow", kItemDropDown, "Combo1"},
        {"MainWindow", kItemTextField, "database"},
        {"MainWindow", kItemNumberSelector, "Num1"},
        {"MainWindow", kItemCheckList, "Checks"},
        {"MainWindow", kItemButton, "Button1"},
        {"Window2", kItemCheckBox, "Newsletter"},
    });
}

// Copies the drop-down's texts in row order; an empty combo gives an empty list.
QStringList listed(const QComboBox* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->itemText(row));
    return texts;
}

// Searches linearly for the first line matching both kind and item name, and returns -1 when none
// does. Passing -1 to setCurrentIndex clears the choice, which the missing-item tests do not rely
// on, since they load instead.
int lineOf(const ConditionBox& box, int kind, const QString& itemName)
{
    for (int index = 0; index < box.lines().size(); ++index) {
        if (box.lines().at(index).kind == kind && box.lines().at(index).itemName == itemName)
            return index;
    }
    return -1;
}

} // namespace

class ConditionBoxTest : public QObject
{
    Q_OBJECT

private:
    // Built once for the test object; every test makes a fresh ConditionBox from it, so no box
    // state carries between tests.
    TProject m_project = conditionProject();

private Q_SLOTS:
    // Turns report delivery off once, before the first test function runs.
    void initTestCase() { setReportDelivery(false); }

    // The open list shows every line whole, however narrow the box is.
    void openListIsWideEnoughForItsLongestLine()
    {
        ConditionBox box(m_project);
        box.setChecked(true);
        // A 260-pixel box is narrower than the longest lines, so the popup must be wider than the
        // box that opens it.
        box.resize(260, box.sizeHint().height());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QAbstractItemView* view = box.conditionList()->view();
        const QFontMetrics metrics(view->font());
        int widest = 0;
        // Widths are measured with the popup view's own font, the one the lines are drawn with.
        for (const QString& line : listed(box.conditionList()))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        box.conditionList()->showPopup();
        // The popup opens through the event loop, so QTRY_VERIFY polls until the view is visible.
        QTRY_VERIFY(view->isVisible());
        QVERIFY2(view->viewport()->width() >= widest,
                 qPrintable(QStringLiteral("%1 < %2").arg(view->viewport()->width()).arg(widest)));
        box.conditionList()->hidePopup();
    }

    void listFollowsTheItemKindOrder()
    {
        ConditionBox box(m_project);
        TKivoAction step;
        // A step with no condition keys loads with the box unchecked.
        box.load(step);
        QVERIFY(!box.isChecked());
        QCOMPARE(box.title(), QStringLiteral("Use A Condition For Performing This Job"));
        box.setChecked(true);
        // Each check box gives two lines, checked then unchecked, across both windows before any
        // other kind. Check lists and radio groups also give two lines. The Button gives none, and
        // the formula and database lines come last.
        QCOMPARE(listed(box.conditionList()),
                 QStringList({
                     "This Check Box Is Checked: MainWindow.Agree",
                     "This Check Box Is UnChecked: MainWindow.Agree",
                     "This Check Box Is Checked: Window2.Newsletter",
                     "This Check Box Is UnChecked: Window2.Newsletter",
                     "In Check List MainWindow.Checks, There's a Checked Item That",
                     "In Check List MainWindow.Checks, There's an UnChecked Item That",
                     "The Number In The Number Field: Number Field MainWindow.Num1",
                     "The Text Of The Text Field MainWindow.database",
                     "The Text Of The Drop Down Menu MainWindow.Combo1",
                     "The Text Of The Text Box MainWindow.Memo1",
                     "The Selected Text Of The Text List MainWindow.List1",
                     "In Radio Button Group MainWindow.Radio1, There's a Checked Item That",
                     "In Radio Button Group MainWindow.Radio1, There's an UnChecked Item That",
                     "The Formula Is True:",
                     "A database value is equal to...",
                 }));
        QList<int> kinds;
        for (const ConditionLine& line : box.lines())
            kinds.append(line.kind);
        // The kind numbers are not sorted: the formula line (12) comes before the database line
        // (11), so the list follows item kinds, not kind numbers.
        QCOMPARE(kinds, QList<int>({0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11}));
        // Row 7 is the Text Field line of kind 5, whose item name is the plain word "database".
        QCOMPARE(box.lines().at(7).itemName, QStringLiteral("database"));
        QCOMPARE(box.lines().last().itemName, QStringLiteral("_db_"));
        // Loading an empty step chooses no line, which shows as row -1 and kind kNoCondition.
        QCOMPARE(box.chosenLine(), -1);
        QCOMPARE(box.currentKind(), int(kNoCondition));
        // Only the Text Box, the Text Field and the Number Selector are offered as database
        // comparison items; the Drop Down is not.
        QCOMPARE(listed(box.databaseItems()),
                 QStringList({"MainWindow.Memo1", "MainWindow.database", "MainWindow.Num1"}));
    }

    void aProjectWithoutItemsOffersOnlyTheFormulaAndDatabaseLines()
    {
        // With no items, only the two lines that need no item remain.
        const TProject empty = projectWith({});
        ConditionBox box(empty);
        box.setChecked(true);
        QCOMPARE(listed(box.conditionList()),
                 QStringList({"The Formula Is True:", "A database value is equal to..."}));
    }

    void choosingALineShowsItsPanel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("panel");
        // An empty panel name means the line shows no panel and the box keeps its compact height.
        QTest::newRow("check box") << 1 << "Newsletter"
                                   << "";
        QTest::newRow("check list") << 2 << "Checks"
                                    << "text";
        QTest::newRow("number field") << 4 << "Num1"
                                      << "number";
        QTest::newRow("text field") << 5 << "database"
                                    << "text";
        QTest::newRow("radio group") << 10 << "Radio1"
                                     << "text";
        // The database line is chosen by its fixed item name "_db_".
        QTest::newRow("database") << 11 << "_db_"
                                  << "database";
    }

    void choosingALineShowsItsPanel()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(QString, panel);
        ConditionBox box(m_project);
        TKivoAction step;
        box.load(step);
        box.resize(600, box.height());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The spy is attached before the box is ticked, so it sees every height request made while
        // a line is chosen.
        QSignalSpy heights(&box, &ConditionBox::dialogHeightWanted);
        box.setChecked(true);
        box.conditionList()->setCurrentIndex(lineOf(box, kind, item));
        QCOMPARE(box.currentKind(), kind);
        QCOMPARE(box.textPanel()->isVisible(), panel == QLatin1String("text"));
        QCOMPARE(box.numberPanel()->isVisible(), panel == QLatin1String("number"));
        QCOMPARE(box.databasePanel()->isVisible(), panel == QLatin1String("database"));
        // kCompactHeight is cast to int, so it compares with the int returned by height() as the
        // kPanelHeight branch does.
        QCOMPARE(box.height(),
                 panel.isEmpty() ? int(ConditionBox::kCompactHeight) : ConditionBox::kPanelHeight);
        // Choosing a line with a panel asks the dialog once for kDialogHeightWithPanel; a line
        // without one asks nothing.
        QCOMPARE(heights.size(), panel.isEmpty() ? 0 : 1);
        if (!panel.isEmpty())
            QCOMPARE(heights.front().front().toInt(), ConditionBox::kDialogHeightWithPanel);
    }

    void storedConditionsLoadAgain_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        // Text and number are set for every row, even where the line shows no panel, so store is
        // expected to write both fields whatever the kind.
        QTest::newRow("checked check box") << 0 << "Agree"
                                           << "" << 0;
        QTest::newRow("unchecked check box, second window") << 1 << "Newsletter"
                                                            << "" << 0;
        // Kind 3 is the check list's unchecked-item line, the second of its two lines.
        QTest::newRow("check list text") << 3 << "Checks"
                                         << "milk" << 0;
        // A negative value checks that the number editor and ParamsI keep the sign.
        QTest::newRow("number") << 4 << "Num1"
                                << "" << -25;
        QTest::newRow("drop down text") << 6 << "Combo1"
                                        << "Paris" << 0;
        QTest::newRow("text list text") << 8 << "List1"
                                        << "second" << 0;
    }

    void storedConditionsLoadAgain()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(int, number);
        TKivoAction step;
        ConditionBox box(m_project);
        box.load(step);
        box.setChecked(true);
        box.conditionList()->setCurrentIndex(lineOf(box, kind, item));
        // Both editors are filled before store, even when their panels are hidden.
        box.textField()->setText(text);
        box.numberEditor()->setValue(number);
        // store writes the kind to ConditionID, the item name to ConditionParam3, the text to
        // ConditionParam1 and the number to ConditionParam2.
        box.store(step);
        QCOMPARE(step.ParamsI.value(QStringLiteral("ConditionID")), kind);
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionParam3")), item);
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionParam1")), text);
        QCOMPARE(step.ParamsI.value(QStringLiteral("ConditionParam2")), number);

        // A second box loads the same step to prove the round trip: ticked, with the same line
        // found again by kind and item name.
        ConditionBox again(m_project);
        again.load(step);
        QVERIFY(again.isChecked());
        QCOMPARE(again.chosenLine(), lineOf(again, kind, item));
        QCOMPARE(again.currentKind(), kind);
        QCOMPARE(again.textField()->text(), text);
        QCOMPARE(again.numberEditor()->value(), number);
    }

    void storingWithTheBoxUncheckedKeepsTheOtherKeys()
    {
        TKivoAction step;
        // A stored ConditionID of 5 with a matching item is enough for load to tick the box.
        step.ParamsI.insert(QStringLiteral("ConditionID"), 5);
        step.ParamsS.insert(QStringLiteral("ConditionParam3"), QStringLiteral("database"));
        step.ParamsS.insert(QStringLiteral("ConditionParam1"), QStringLiteral("yes"));
        ConditionBox box(m_project);
        box.load(step);
        QVERIFY(box.isChecked());
        box.setChecked(false);
        box.store(step);
        // Unticking makes store write -1 to ConditionID and leave ConditionParam1 and
        // ConditionParam3 as they were.
        QCOMPARE(step.ParamsI.value(QStringLiteral("ConditionID")), -1);
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionParam1")), QStringLiteral("yes"));
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionParam3")), QStringLiteral("database"));
    }

    void checkedWithoutAChosenLineStoresNoCondition()
    {
        TKivoAction step;
        step.ParamsS.insert(QStringLiteral("ConditionParam3"), QStringLiteral("Agree"));
        ConditionBox box(m_project);
        box.load(step);
        box.setChecked(true);
        // Ticked with no line chosen, store writes -1 and clears the leftover item name "Agree".
        box.store(step);
        QCOMPARE(step.ParamsI.value(QStringLiteral("ConditionID")), -1);
        QVERIFY(step.ParamsS.value(QStringLiteral("ConditionParam3")).isEmpty());
    }

    void aConditionOnAMissingItemLoadsWithNoLineChosen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        // The three ways a stored condition can fail to match: no item with that name, an item
        // whose kind does not fit (Agree is a check box, kind 4 is the number field line), and a
        // kind number outside the list.
        QTest::newRow("item deleted") << 0 << "Gone";
        QTest::newRow("item of another kind") << 4 << "Agree";
        QTest::newRow("unknown condition kind") << 57 << "Agree";
    }

    void aConditionOnAMissingItemLoadsWithNoLineChosen()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        TKivoAction step;
        step.ParamsI.insert(QStringLiteral("ConditionID"), kind);
        step.ParamsS.insert(QStringLiteral("ConditionParam3"), item);
        ConditionBox box(m_project);
        box.load(step);
        // The box is still ticked because a ConditionID was stored, but no line is chosen and
        // every panel stays hidden.
        QVERIFY(box.isChecked());
        QCOMPARE(box.chosenLine(), -1);
        QVERIFY(box.textPanel()->isHidden());
        QVERIFY(box.numberPanel()->isHidden());
        QVERIFY(box.databasePanel()->isHidden());
    }

    void databasePanelWritesTheComparisonAtOnce_data()
    {
        QTest::addColumn<bool>("pickLine");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("literal");
        // Choosing an item replaces the component and leaves the earlier literal in the step.
        QTest::newRow("an item") << true << "MainWindow.Num1"
                                 << "old literal";
        // Typing text clears the component and stores the typed text as the literal.
        QTest::newRow("a typed literal") << false << ""
                                         << "Gold customer";
    }

    void databasePanelWritesTheComparisonAtOnce()
    {
        QFETCH(bool, pickLine);
        QFETCH(QString, component);
        QFETCH(QString, literal);
        TKivoAction step;
        // The component and the literal are read from the step at load and shown when the database
        // line is chosen.
        step.ParamsS.insert(QStringLiteral("ConditionComponentToCompare"),
                            QStringLiteral("MainWindow.Memo1"));
        step.ParamsS.insert(QStringLiteral("ConditionValueToCompare"),
                            QStringLiteral("old literal"));
        ConditionBox box(m_project);
        box.load(step);
        box.setChecked(true);
        box.conditionList()->setCurrentIndex(lineOf(box, kDatabaseValueEquals, "_db_"));
        QCOMPARE(box.databaseItems()->currentText(), QStringLiteral("MainWindow.Memo1"));

        if (pickLine)
            box.databaseItems()->setCurrentIndex(box.databaseItems()->findText(component));
        else
            box.databaseItems()->setEditText(literal);
        // These keys are checked before store, so the database panel writes into the loaded step
        // while it is edited.
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionComponentToCompare")), component);
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionValueToCompare")), literal);

        box.store(step);
        // store still writes the kind and "_db_" like any other line.
        QCOMPARE(step.ParamsI.value(QStringLiteral("ConditionID")), int(kDatabaseValueEquals));
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionParam3")), QStringLiteral("_db_"));

        // Opening the step again shows the item or the literal.
        ConditionBox again(m_project);
        again.load(step);
        QCOMPARE(again.currentKind(), int(kDatabaseValueEquals));
        // On reload the drop-down shows the component when one is stored, otherwise the literal.
        QCOMPARE(again.databaseItems()->currentText(), pickLine ? component : literal);
    }

    void setDatabaseDetailsEditsTheStepBeingPrepared()
    {
        TKivoAction step;
        ConditionBox box(m_project);
        QList<TKivoAction*> edited;
        // With the hook set, the click passes it the very step given to load, as the pointer
        // comparison shows, so edits land in that step.
        box.editDatabaseDetails = [&](TKivoAction& prepared) {
            edited.append(&prepared);
            prepared.ParamsS.insert(QStringLiteral("ConditionDBTable"), QStringLiteral("orders"));
        };
        box.load(step);
        box.setChecked(true);
        box.conditionList()->setCurrentIndex(lineOf(box, kDatabaseValueEquals, "_db_"));
        // The box is shown so that the simulated click reaches a visible button.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.databaseButton()->text(), QStringLiteral("Set database details"));
        QTest::mouseClick(box.databaseButton(), Qt::LeftButton);
        QCOMPARE(edited, QList<TKivoAction*>{&step});
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionDBTable")), QStringLiteral("orders"));
    }

    void setDatabaseDetailsOpensTheDatabaseSettings()
    {
        TKivoAction step;
        step.ParamsS.insert(QStringLiteral("ConditionDBTable"), QStringLiteral("customers"));
        ConditionBox box(m_project);
        box.load(step);
        box.setChecked(true);
        box.conditionList()->setCurrentIndex(lineOf(box, kDatabaseValueEquals, "_db_"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QString shownTable;
        QString title;
        // The zero-delay timer is queued before the click and runs inside the modal dialog's event
        // loop, since the click returns only when the dialog closes. Closing any other modal
        // window keeps the test from hanging.
        QTimer::singleShot(0, &box, [&] {
            if (auto* settings = qobject_cast<TfmDBSettings*>(QApplication::activeModalWidget())) {
                title = settings->windowTitle();
                // The dialog opens showing the table stored in the step.
                shownTable = settings->tableField()->text();
                settings->tableField()->setText(QStringLiteral("orders"));
                // Pressing OK writes the changed table back into the step.
                settings->buttons()->button(QDialogButtonBox::Ok)->click();
            } else if (QWidget* other = QApplication::activeModalWidget()) {
                other->close();
            }
        });
        QTest::mouseClick(box.databaseButton(), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Database settings"));
        QCOMPARE(shownTable, QStringLiteral("customers"));
        QCOMPARE(step.ParamsS.value(QStringLiteral("ConditionDBTable")), QStringLiteral("orders"));
    }

    void uncheckingDisablesTheControls()
    {
        ConditionBox box(m_project);
        TKivoAction step;
        box.load(step);
        // Loading an empty step leaves the box unticked, with its controls disabled until it is
        // ticked.
        QVERIFY(!box.conditionList()->isEnabled());
        QVERIFY(!box.textField()->isEnabled());
        box.setChecked(true);
        QVERIFY(box.conditionList()->isEnabled());
        QVERIFY(box.textField()->isEnabled());
        QVERIFY(box.numberEditor()->isEnabled());
    }
};

QTEST_MAIN(ConditionBoxTest)
#include "ConditionBoxTest.moc"

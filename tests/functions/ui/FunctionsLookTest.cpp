// Shows the value-source dialog on every page and the condition box with every panel on a real
// display and photographs the screen, so that a person can look at them:
//
//   KIVO_LOOK_DIR=/tmp/look xvfb-run -a -s "-screen 0 1400x900x24" build/tests/FunctionsLookTest
//
// It checks nothing, so ctest does not run it; without KIVO_LOOK_DIR it has nothing to do.

#include "FunctionsUiTestSupport.h"

#include "functions/CustomFunctionOrder.h"
#include "functions/FunctionCategories.h"
#include "functions/ValueSlot.h"
#include "functions/ui/ConditionBox.h"
#include "functions/ui/CustomFunctionOrderForm.h"
#include "functions/ui/DatabaseStepPanel.h"
#include "functions/ui/FunctionsAccordion.h"
#include "functions/ui/FunctionsF.h"
#include "functions/ui/GetTextForm.h"
#include "functions/ui/RegistryBrowser.h"
#include "functions/ui/StepPanel.h"
#include "functions/ui/SubTextOptions.h"
#include "model/ActionsU.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace kivo;
using kivo::testing::projectWith;

namespace {

// Builds two windows, MainWindow and Orders, with one item of each kind named here. The pictured
// component lists and condition choices can then take lines from both windows.
TProject lookProject()
{
    return projectWith({
        {"MainWindow", kItemTextField, "CustomerName"},
        {"MainWindow", kItemTextBox, "Notes"},
        {"MainWindow", kItemCheckBox, "Agree"},
        {"MainWindow", kItemNumberSelector, "Quantity"},
        {"MainWindow", kItemCalendar, "Delivery"},
        {"MainWindow", kItemDropDown, "Country"},
        {"Orders", kItemTextField, "OrderId"},
        {"Orders", kItemCheckList, "Extras"},
        {"Orders", kItemRadioGroup, "Shipping"},
        {"Orders", kItemButton, "Send"},
        {"Orders", kItemDataGrid, "Lines"},
    });
}

// One ordered function, being worked on.
class OneCustomFunction : public CustomFunctionService
{
public:
    // Returns the same single record on every call, marked Working and with a Status, elapsed Time
    // and MaxTime set, so the order form has a running function to picture. Its GUID is the same
    // text that functionsDialog stores in Param1.
    std::vector<TCustomFunctionRecord> currentFunctions() const override
    {
        TCustomFunctionRecord record;
        record.GUID = QStringLiteral("1-2-3-4");
        record.Name = QStringLiteral("Invoice PDF");
        record.Description = QStringLiteral("Turns the order into a PDF invoice.");
        record.Working = true;
        record.Status = 2;
        record.Time = QTime(3, 25, 10);
        record.MaxTime = 12;
        return {record};
    }
    // The remaining overrides do nothing, and appendRecord always reports 0, so showing the dialog
    // changes nothing outside the test.
    void sendOrder(const TCustomFunctionOrder&, const TProject&) override {}
    int appendRecord(const TCustomFunctionRecord&) override { return 0; }
    void refresh() override {}
};

} // namespace

// Each slot builds one form, panel or dialog in a chosen state and photographs the whole screen
// into KIVO_LOOK_DIR, named after the data tag or a fixed name. The only checks are that the
// window was exposed and that the screenshot command exited with 0.
class FunctionsLookTest : public QObject
{
    Q_OBJECT

private:
    // Read from KIVO_LOOK_DIR in initTestCase. When it is empty the whole case is skipped there,
    // so no slot ever runs with it empty.
    QString m_lookDir;
    // Holds the registry.ini store written in initTestCase. By default QTemporaryDir removes the
    // folder and the file when the test object is destroyed.
    QTemporaryDir m_dir;
    // Built once with the test object and passed to every form and dialog the slots create.
    TProject m_project = lookProject();

    // Shows and raises the widget, then waits until the window system has exposed it. If that wait
    // fails, QVERIFY returns from this helper only, and the caller carries on after the failure is
    // recorded.
    void photograph(QWidget& shown, const QString& name)
    {
        shown.show();
        shown.raise();
        shown.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        // A fixed 400 ms after exposure lets painting finish before the screen is grabbed.
        QTest::qWait(400);
        // ImageMagick's import with -window root grabs the whole screen, not just this widget.
        // QProcess::execute gives -2 when the program cannot be started, so a missing import fails
        // the comparison with 0.
        const QString file = m_lookDir + QLatin1Char('/') + name + QStringLiteral(".png");
        QCOMPARE(QProcess::execute(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"), file}),
                 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        setReportDelivery(false);
        // The category header pictures come from the build's artwork.
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR "/"));
        // This comes after the artwork override. A QSKIP in initTestCase skips every slot, so a
        // run without the variable does nothing.
        m_lookDir = qEnvironmentVariable("KIVO_LOOK_DIR");
        if (m_lookDir.isEmpty())
            QSKIP("Set KIVO_LOOK_DIR and run under a display to photograph the dialogs.");
        // The user store is an INI file in m_dir. Slash-separated setting paths become keys the
        // registry page shows under HKEY_CURRENT_USER, as GetTextFormTest's registry checks
        // expect.
        const QString store = m_dir.filePath(QStringLiteral("registry.ini"));
        QSettings settings(store, QSettings::IniFormat);
        // Values of four types, two strings, an integer and raw bytes, so the value list in the
        // picture shows each kind.
        settings.setValue(QStringLiteral("Software/Microsoft K8 Data/p1"),
                          QStringLiteral("/home/anna/Shop.kivo"));
        settings.setValue(QStringLiteral("Software/Acme/Shop/Color"), QStringLiteral("blue"));
        settings.setValue(QStringLiteral("Software/Acme/Shop/Count"), 3);
        settings.setValue(QStringLiteral("Software/Acme/Shop/Key"), QByteArray("\x01\x02\xff", 3));
        // Writes the file to disk before UserStore is pointed at it, while settings is still open.
        settings.sync();
        // Forms read the store path that is current when they are prepared, so this has to happen
        // before any slot builds a form.
        UserStore::setDefaultPath(store);
    }

    // kind is the value kind and hint marks the picture-location variant of a file name. page is
    // the source page, ordered as the row names show: 0 typed in, 1 component, 2 file, 3 internet,
    // 4 registry. fromItem makes the file page take its name from an item.
    void valueSourcePages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("fromItem");
        QTest::newRow("value-text") << int(kValueText) << false << 0 << false;
        QTest::newRow("value-longtext") << int(kValueLongText) << false << 0 << false;
        QTest::newRow("value-filename") << int(kValueFileName) << false << 0 << false;
        QTest::newRow("value-picture") << int(kValueFileName) << true << 0 << false;
        QTest::newRow("value-number") << int(kValueNumber) << false << 0 << false;
        QTest::newRow("value-date") << int(kValueDate) << false << 0 << false;
        QTest::newRow("value-component") << int(kValueText) << false << 1 << false;
        QTest::newRow("value-file") << int(kValueText) << false << 2 << false;
        QTest::newRow("value-file-item") << int(kValueText) << false << 2 << true;
        QTest::newRow("value-internet") << int(kValueText) << false << 3 << false;
        QTest::newRow("value-registry") << int(kValueText) << false << 4 << false;
    }

    // Fills the step as slot 1 would hold it. Param2 is the page, Param16 says whether the file
    // name comes from an item, Param1 is the typed value, and Param3 is the file name or registry
    // location.
    void valueSourcePages()
    {
        QFETCH(int, kind);
        QFETCH(bool, hint);
        QFETCH(int, page);
        QFETCH(bool, fromItem);
        TGetTextForm form(m_project);
        TKivoAction step;
        step.ParamsI.insert(QStringLiteral("Param2"), page);
        step.ParamsI.insert(QStringLiteral("Param16"), fromItem ? 1 : 0);
        // Long text is stored with CR LF, which the text box shows as a line break (see
        // directValuesKeepTheirStoredForm).
        step.ParamsS.insert(QStringLiteral("Param1"), kind == kValueLongText
                                                          ? QStringLiteral("Dear customer,\r\n"
                                                                           "thank you.")
                                                          : QStringLiteral("Hello"));
        // A registry location joins the key path and the value name with ||||. The file page gets
        // a typed name only when the name is not taken from an item.
        if (page == kSourceRegistry)
            step.ParamsS.insert(QStringLiteral("Param3"),
                                QStringLiteral("HKEY_CURRENT_USER\\Software\\Acme\\Shop||||Color"));
        else if (page == kSourceFile && !fromItem)
            step.ParamsS.insert(QStringLiteral("Param3"), QStringLiteral("/home/anna/prices.txt"));
        // prepare sets the title, value label, kind and hint before loadSlot reads the step for
        // that kind.
        form.prepare({hint ? QStringLiteral("Set The Location Of The Picture To Load")
                           : QStringLiteral("Set The Message To Display"),
                      hint ? QStringLiteral("Location") : QStringLiteral("Message"), kind, hint});
        form.loadSlot(step, 1);
        // The sub-text boxes are not set from the step here. They are ticked by hand so the file
        // picture shows the option fields enabled and filled.
        if (page == kSourceFile) {
            form.fileOptions()->subText()->setChecked(true);
            form.fileOptions()->fromBeginning()->setChecked(false);
            form.fileOptions()->afterField()->setText(QStringLiteral("Price:"));
            form.fileOptions()->addAfter()->setChecked(true);
            form.fileOptions()->endField()->setText(QStringLiteral(" EUR"));
        }
        photograph(form, QString::fromLatin1(QTest::currentDataTag()));
    }

    // Points the store at a folder named like an INI file, so it cannot be read as one. The path
    // matters only while prepare runs, so the old path is put back straight after it, and the form
    // still shows the failure.
    void unreadableRegistryStore()
    {
        const QString folder = m_dir.filePath(QStringLiteral("folder.ini"));
        QDir().mkpath(folder);
        const QString store = UserStore::defaultPath();
        UserStore::setDefaultPath(folder);
        TGetTextForm form(m_project);
        form.prepare({QStringLiteral("Set The Message To Display"), QStringLiteral("Message"),
                      kValueText, false});
        UserStore::setDefaultPath(store);
        // No slot is loaded; the form is switched straight to the registry page.
        form.setPage(kSourceRegistry);
        photograph(form, QStringLiteral("value-registry-unreadable"));
    }

    // kind goes into ConditionID, where -1 is the off row and each other row's tag names the panel
    // it is meant to show. item goes into ConditionParam3.
    void conditionPanels_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::newRow("condition-off") << -1 << "";
        QTest::newRow("condition-checkbox") << 0 << "Agree";
        QTest::newRow("condition-text") << 5 << "CustomerName";
        QTest::newRow("condition-number") << 4 << "Quantity";
        QTest::newRow("condition-database") << 11 << "_db_";
    }

    // Every row stores the same text, number and comparison item, so whichever panel the
    // ConditionID picks has values filled in.
    void conditionPanels()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        TKivoAction step;
        step.ParamsI.insert(QStringLiteral("ConditionID"), kind);
        step.ParamsS.insert(QStringLiteral("ConditionParam3"), item);
        step.ParamsS.insert(QStringLiteral("ConditionParam1"), QStringLiteral("Smith"));
        step.ParamsI.insert(QStringLiteral("ConditionParam2"), 12);
        step.ParamsS.insert(QStringLiteral("ConditionComponentToCompare"),
                            QStringLiteral("Orders.OrderId"));
        // The functions dialog holds the box at the bottom of its step page.
        QWidget host;
        host.setWindowTitle(QStringLiteral("Functions"));
        // The stretch added first takes the spare height, so the box stays at the bottom when the
        // host is resized.
        auto* column = new QVBoxLayout(&host);
        column->addStretch(1);
        auto* box = new ConditionBox(m_project, &host);
        column->addWidget(box);
        box->load(step);
        // 620 wide for the panel pictures; conditionListOpen uses 420 for the narrow case.
        host.resize(620, 200);
        photograph(host, QString::fromLatin1(QTest::currentDataTag()));
    }

    // The condition list opened in a narrow box: every line shows whole.
    void conditionListOpen()
    {
        QWidget host;
        host.setWindowTitle(QStringLiteral("Functions"));
        auto* column = new QVBoxLayout(&host);
        column->addStretch(1);
        auto* box = new ConditionBox(m_project, &host);
        column->addWidget(box);
        TKivoAction step;
        step.ParamsI.insert(QStringLiteral("ConditionID"), 4);
        step.ParamsS.insert(QStringLiteral("ConditionParam3"), QStringLiteral("Quantity"));
        box->load(step);
        host.resize(420, 200);
        // Shown directly instead of through photograph, because the popup can only open after the
        // window is exposed, and it must be open when the screen is grabbed.
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        box->conditionList()->showPopup();
        // Gives the popup time to open and paint before the grab.
        QTest::qWait(400);
        QCOMPARE(QProcess::execute(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"),
                                    m_lookDir + QStringLiteral("/condition-list-open.png")}),
                 0);
        box->conditionList()->hidePopup();
    }

    // The Functions dialog on six different entries, as a user sees it after choosing them.
    void functionsDialog_data()
    {
        // actionId picks the entry, and tab is the page to open in whichever tabbed panel the
        // entry shows (-1 leaves it alone). editing opens the dialog on the step already in the
        // designer state; otherwise the slot chooses the line itself.
        QTest::addColumn<int>("actionId");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("editing");
        QTest::newRow("functions-message") << int(kActionDisplayMessage) << -1 << false;
        QTest::newRow("functions-email-attachments") << int(kActionEmailData) << 8 << true;
        QTest::newRow("functions-email-server") << int(kActionEmailData) << 3 << true;
        QTest::newRow("functions-savedata") << int(kActionSaveDataToFile) << 1 << false;
        QTest::newRow("functions-move-component") << int(kActionMoveComponent) << 1 << false;
        QTest::newRow("functions-add-record") << int(kActionAddRecord) << 1 << true;
        QTest::newRow("functions-update-record") << int(kActionUpdateRecord) << 0 << false;
        QTest::newRow("functions-order") << int(kActionOrderCustomFunction) << 0 << false;
        QTest::newRow("functions-button-caption") << int(kActionButtonCaption) << -1 << true;
        QTest::newRow("functions-beep") << int(kActionBeep) << -1 << false;
        QTest::newRow("functions-grid-load") << int(kActionGridLoadFromDatabase) << -1 << false;
        QTest::newRow("functions-condition-text") << int(kActionDisplayMessage) << -1 << true;
        QTest::newRow("functions-order-status") << int(kActionOrderCustomFunction) << 1 << true;
    }

    // A single step is filled with values for all rows' entries, so one setup serves every row.
    void functionsDialog()
    {
        QFETCH(int, actionId);
        QFETCH(int, tab);
        QFETCH(bool, editing);
        TDesignerState state;
        TKivoAction step;
        step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
        // The row tag, not a data column, picks the text condition. Every other row gets
        // ConditionID 0 with the item Agree.
        const bool textCondition = QString::fromLatin1(QTest::currentDataTag()) ==
                                   QStringLiteral("functions-condition-text");
        step.ParamsI.insert(QStringLiteral("ConditionID"), textCondition ? 5 : 0);
        step.ParamsS.insert(QStringLiteral("ConditionParam3"), textCondition
                                                                   ? QStringLiteral("CustomerName")
                                                                   : QStringLiteral("Agree"));
        step.ParamsS.insert(QStringLiteral("ConditionParam1"), QStringLiteral("Smith"));
        step.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("1-2-3-4"));
        step.ParamsI.insert(QStringLiteral("Param2"), 0);
        step.ParamsS.insert(QStringLiteral("Param13"),
                            QStringLiteral("Dear [[MainWindow.CustomerName]],\nthank you."));
        step.ParamsS.insert(QStringLiteral("Param13b"), QStringLiteral("0"));
        // An attachment read from an item. encodeAttachment turns the slot into text, and Param15b
        // lists a typed file and then that item, each followed by ||||.
        TValueSlot fromItem;
        fromItem.source = kSourceComponent;
        fromItem.value = QStringLiteral("MainWindow.CustomerName");
        step.ParamsS.insert(QStringLiteral("Param15b"),
                            QStringLiteral("/home/anna/invoice.pdf||||") +
                                encodeAttachment(fromItem) + QStringLiteral("||||"));
        // Param9 holds name=item pairs separated by ||||. The second insert below replaces them
        // with the window name Orders only for the button caption entry, and puts the same pairs
        // back for every other entry.
        step.ParamsS.insert(
            QStringLiteral("Param9"),
            QStringLiteral("name=MainWindow.CustomerName||||notes=MainWindow.Notes||||"));
        step.ParamsS.insert(QStringLiteral("Param3"), QStringLiteral("customers"));
        step.ParamsS.insert(QStringLiteral("Param5"), QStringLiteral("Send"));
        step.ParamsS.insert(QStringLiteral("Param9"),
                            actionId == kActionButtonCaption
                                ? QStringLiteral("Orders")
                                : step.ParamsS.value(QStringLiteral("Param9")));
        step.ParamsI.insert(QStringLiteral("Param10"), actionId == kActionButtonCaption ? 1 : -1);
        state.CurrentItem.Actions.push_back(step);
        // The last field is the step index: 0 is the step pushed into state just above, and -1
        // opens the dialog without a step to edit.
        FunctionsDialogRequest request{m_project, state, 12, EVNT_NONE, editing ? 0 : -1};
        // The request only points at this local, which is declared before dialog, so it is
        // destroyed after the dialog.
        OneCustomFunction functions;
        request.customFunctions = &functions;
        TfmFunctions dialog(request);
        // Does what a user does: finds the entry's list line, closes every category, chooses the
        // line and opens the category that holds it. If no entry has this action id, the action id
        // itself is used as the line.
        if (!editing) {
            int line = actionId;
            for (const TExecution& entry : dialog.entries())
                if (entry.actionId() == actionId) {
                    line = entry.ListBoxIndex;
                    break;
                }
            dialog.accordion()->closeAll();
            dialog.chooseLine(line);
            dialog.accordion()->open(categoryOfLine(dialog.accordion()->categories(), line));
        }
        // The tab index goes to the order form, tab widget and database panel. Each getter is
        // checked for null first, so panels the entry does not show are skipped.
        if (tab >= 0 && dialog.panel()->orderForm())
            dialog.panel()->orderForm()->setCurrentIndex(tab);
        if (tab >= 0 && dialog.panel()->tabs())
            dialog.panel()->tabs()->setCurrentIndex(tab);
        if (tab >= 0 && dialog.panel()->database())
            dialog.panel()->database()->setCurrentIndex(tab);
        // Picks the third component, so the move picture shows a chosen line rather than the
        // first.
        if (actionId == kActionMoveComponent)
            dialog.panel()->componentList()->setCurrentIndex(2);
        photograph(dialog, QString::fromLatin1(QTest::currentDataTag()));
    }

    // The pointer over a closed header (caption underlined) after a real click opened
    // another category, and over a row (lighter fill).
    void functionsDialogHover()
    {
        TDesignerState state;
        FunctionsDialogRequest request{m_project, state, 12, EVNT_NONE, -1};
        TfmFunctions dialog(request);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        FunctionsAccordion* accordion = dialog.accordion();
        // A real mouse click on header 2, then short waits so the accordion can open and the hover
        // repaint before each grab.
        QTest::mouseClick(accordion->header(2), Qt::LeftButton, {}, QPoint(100, 20));
        QTest::qWait(100);
        // The pointer rests on the band of the copy-file entry for the row picture, then moves
        // onto header 3 for the header picture.
        QTest::mouseMove(accordion->bandOfLine(kActionCopyFile), QPoint(100, 25));
        QTest::qWait(100);
        photograph(dialog, QStringLiteral("functions-hover-row"));
        QTest::mouseMove(accordion->header(3), QPoint(100, 20));
        QTest::qWait(100);
        photograph(dialog, QStringLiteral("functions-hover-header"));
    }
};

// Creates the QApplication the widgets need and runs the private slots in declaration order. The
// .moc include provides the Q_OBJECT code for a class declared in this .cpp.
QTEST_MAIN(FunctionsLookTest)
#include "FunctionsLookTest.moc"

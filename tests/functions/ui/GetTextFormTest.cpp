/*
 * Drives the value-source dialog, TGetTextForm, through its public widgets and checks what each
 * page shows and what it writes into a step. Each slot builds a form on a shared project of
 * readable items, then calls prepare with a title, value label, value kind and picture hint. It
 * then loads a step's slot, changes pages or widgets, and stores the slot back. Slot numbers map
 * to key series: slot 1 writes Param1, Param2 and so on, slot 2 the keys ending in b, slot 3 those
 * ending in c, and slot 4 those ending in d. The registry page reads an INI user store written in
 * initTestCase and found through UserStore. Several slots swap that path only while prepare runs.
 * The chooseFile and openStoreFile hooks are replaced by lambdas that record their argument, so
 * the buttons can be checked without any real dialog or editor.
 */
#include "FunctionsUiTestSupport.h"

#include "designer/ItemCatalogue.h"
#include "functions/ui/GetTextForm.h"
#include "functions/ui/RegistryBrowser.h"
#include "functions/ui/SubTextOptions.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace kivo;
using kivo::testing::projectWith;

namespace {

using Form = TGetTextForm;

// Builds the prepare request: title, value label, kind and picture hint. Most slots vary only the
// kind.
Form::Request request(int kind, const QString& name = QStringLiteral("File Name"),
                      bool hint = false)
{
    return {QStringLiteral("Set The Old File Name"), name, kind, hint};
}

// Returns the reference kept in Qt::UserRole of the current line. It is empty when there is no
// current line, or when the current line is not selected.
QString selectedReference(const QListWidget* list)
{
    const QListWidgetItem* line = list->currentItem();
    return line && line->isSelected() ? line->data(Qt::UserRole).toString() : QString();
}

QStringList lineTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// What the open page shows as the slot's value.
QString shownValue(const Form& form)
{
    // The file and internet pages show either the typed field or the chosen item, depending on
    // which radio button is on. Any other page index falls to the registry location.
    switch (form.page()) {
    case kSourceDirect:
        return form.textField()->text();
    case kSourceComponent:
        return selectedReference(form.componentList());
    case kSourceFile:
        return form.fileDirect()->isChecked() ? form.fileNameField()->text()
                                              : selectedReference(form.fileComponentList());
    case kSourceInternet:
        return form.urlDirect()->isChecked() ? form.urlField()->text()
                                             : selectedReference(form.urlComponentList());
    default:
        return form.registry()->location();
    }
}

// Searches one level only, by the text in column 0, where a null parent means the top level. The
// first match wins, and it returns null when no child has the name.
QTreeWidgetItem* childNamed(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name)
{
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = parent ? parent->child(i) : tree->topLevelItem(i);
        if (child->text(0) == name)
            return child;
    }
    return nullptr;
}

// Opens the tree along a key path the way the user does: expanding each level.
QTreeWidgetItem* expandTo(QTreeWidget* tree, const QStringList& levels)
{
    // Each node is expanded before its children are searched, because the tree reads child keys
    // only when a node opens (see registryTreeReadsKeysWhenExpanded). The last level is found but
    // left closed, and the function returns null as soon as a level is missing.
    QTreeWidgetItem* node = nullptr;
    for (const QString& level : levels) {
        if (node)
            node->setExpanded(true);
        node = childNamed(tree, node, level);
        if (!node)
            return nullptr;
    }
    return node;
}

// Matches the slot-2 series, "Param", then digits, then b. Param2b and Param16b match; Param1 and
// Param3c do not.
const QString kSlotKeyPattern = QStringLiteral("^Param\\d+b$");

// A project with one item of every kind a value can be read from, and one more Text Field on
// a second window.
TProject projectWithReadableItems()
{
    return projectWith({
        {"MainWindow", kItemButton, "Button1"},
        {"MainWindow", kItemDateSelector, "Date1"},
        {"MainWindow", kItemDBGrid, "Grid1"},
        {"MainWindow", kItemTrackBar, "Track1"},
        {"MainWindow", kItemNumberSelector, "Num1"},
        {"MainWindow", kItemCalendar, "Cal1"},
        {"MainWindow", kItemWebBrowser, "Web1"},
        {"MainWindow", kItemRadioGroup, "Radio1"},
        {"MainWindow", kItemTextList, "List1"},
        {"MainWindow", kItemTextBox, "Memo1"},
        {"MainWindow", kItemDropDown, "Combo1"},
        {"MainWindow", kItemTextField, "Edit1"},
        {"Window2", kItemTextField, "Edit2"},
    });
}

} // namespace

class GetTextFormTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TProject m_project = projectWithReadableItems();

    // The store file sits under m_dir/user, which initTestCase creates before writing.
    QString storeFile() const { return m_dir.filePath(QStringLiteral("user/registry.ini")); }

private Q_SLOTS:
    void initTestCase()
    {
        setReportDelivery(false);
        QVERIFY(m_dir.isValid());
        QDir().mkpath(m_dir.filePath(QStringLiteral("user")));
        QSettings store(storeFile(), QSettings::IniFormat);
        // Two values under one key. registryPicksAKeyOrAValue expects three lines in the value
        // list, the unnamed default plus these two, with Color second.
        store.setValue(QStringLiteral("Software/Acme/Shop/Color"), QStringLiteral("blue"));
        store.setValue(QStringLiteral("Software/Acme/Shop/Count"), 3);
        store.sync();
        UserStore::setDefaultPath(storeFile());
    }

    // Clears the store path so it no longer points into m_dir once that folder is removed.
    void cleanupTestCase() { UserStore::setDefaultPath(QString()); }

    // The label name from the request is built into the value label, the heading and all six tab
    // captions. OK and Cancel get & accelerators.
    void captionsNameTheValue()
    {
        Form form(m_project);
        form.prepare({QStringLiteral("Set The Message To Display"), QStringLiteral("Message"),
                      kValueText, false});
        QCOMPARE(form.windowTitle(), QStringLiteral("Set The Message To Display"));
        QCOMPARE(form.valueLabel()->text(), QStringLiteral("Message:"));
        QCOMPARE(form.heading()->text(), QStringLiteral("Choose a Place To Get The Message From:"));
        const QStringList tabs{"Define Message Directly",       "Get Message From A Component",
                               "Get Message From A File",       "Get Message From An Internet File",
                               "Get Message From The Registry", "Calculate Message"};
        for (int page = 0; page < tabs.size(); ++page)
            QCOMPARE(form.pages()->tabText(page), tabs.at(page));
        QCOMPARE(form.buttons()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("&OK"));
        QCOMPARE(form.buttons()->button(QDialogButtonBox::Cancel)->text(),
                 QStringLiteral("&Cancel"));
    }

    void firstOpeningShowsTheDirectPageEmpty_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text") << int(kValueText) << QString();
        QTest::newRow("long text") << int(kValueLongText) << QString();
        QTest::newRow("file name") << int(kValueFileName) << QString();
        QTest::newRow("number") << int(kValueNumber) << QStringLiteral("0");
        QTest::newRow("date") << int(kValueDate) << ItemCatalogue::shortDate(QDate::currentDate());
    }

    void firstOpeningShowsTheDirectPageEmpty()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        Form form(m_project);
        // The stale Param1 is loaded first. The second prepare and the load of an empty step must
        // then reset the direct page.
        TKivoAction step;
        step.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("left from before"));
        TKivoAction fresh;
        // An earlier opening on another step must not leak its value into this one.
        form.prepare(request(kind));
        form.loadSlot(step, 1);
        form.prepare(request(kind));
        form.loadSlot(fresh, 1);
        QCOMPARE(form.page(), int(kSourceDirect));
        QVERIFY(form.textField()->text().isEmpty());
        QVERIFY(form.textBox()->toPlainText().isEmpty());

        // Storing the empty form writes page 0 and the empty form of each kind: empty text, "0"
        // for a number, and today's short date for a date.
        form.storeSlot(fresh, 1);
        QCOMPARE(fresh.ParamsI.value(QStringLiteral("Param2")), 0);
        QCOMPARE(fresh.ParamsS.value(QStringLiteral("Param1")), stored);
    }

    void editorOfTheValueKindIsTheOnlyOneShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("editor");
        QTest::newRow("text") << int(kValueText) << QStringLiteral("QLineEdit");
        QTest::newRow("long text") << int(kValueLongText) << QStringLiteral("QPlainTextEdit");
        QTest::newRow("file name") << int(kValueFileName) << QStringLiteral("QWidget");
        QTest::newRow("number") << int(kValueNumber) << QStringLiteral("QSpinBox");
        QTest::newRow("date") << int(kValueDate) << QStringLiteral("QDateEdit");
    }

    void editorOfTheValueKindIsTheOnlyOneShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, editor);
        Form form(m_project);
        form.prepare(request(kind));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The editors are listed in value-kind order, so this depends on the kinds from text to
        // date being 0 to 4. Only the one at index kind may be visible. The file name is checked
        // through its parent QWidget, the row that holds the field.
        const QList<QWidget*> editors{form.textField(), form.textBox(),
                                      form.fileField()->parentWidget(), form.numberEditor(),
                                      form.datePicker()};
        for (int each = 0; each < editors.size(); ++each)
            QCOMPARE(editors.at(each)->isVisible(), each == kind);
        QCOMPARE(QString::fromLatin1(editors.at(kind)->metaObject()->className()), editor);
        QCOMPARE(form.placeholderButton()->isVisible(), kind == kValueFileName);
        QCOMPARE(form.browseButton()->isVisible(), kind == kValueFileName);
    }

    void freshDialogFlags_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("fromBeginning");
        QTest::addColumn<int>("toEnd");
        QTest::newRow("file") << int(kSourceFile) << 0 << 0;
        QTest::newRow("internet file") << int(kSourceInternet) << 0 << 0;
        QTest::newRow("registry") << int(kSourceRegistry) << 1 << 1;
    }

    // A fresh slot stored after only a page change writes the default flags. Param6, Param12 and
    // Param14 are 1 on every page, while Param8 and Param10 are 0 for file and internet but 1 for
    // the registry. A flag of 1 leaves its box clear, as the later slots show.
    void freshDialogFlags()
    {
        QFETCH(int, page);
        QFETCH(int, fromBeginning);
        QFETCH(int, toEnd);
        Form form(m_project);
        TKivoAction step;
        form.prepare(request(kValueFileName));
        form.loadSlot(step, 1);
        form.setPage(page);
        form.storeSlot(step, 1);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param2")), page);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param6")), 1);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param8")), fromBeginning);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param10")), toEnd);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param12")), 1);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param14")), 1);
    }

    void checkBoxStatesCarryOverToTheNextOpening()
    {
        Form form(m_project);
        TKivoAction first;
        form.prepare(request(kValueText));
        form.loadSlot(first, 1);
        form.setPage(kSourceFile);
        form.fileOptions()->subText()->setChecked(true);
        form.fileOptions()->fromBeginning()->setChecked(false);
        form.fileOptions()->addAfter()->setChecked(true);
        form.storeSlot(first, 1);

        // A slot typed in directly leaves the file page as the last opening left it.
        TKivoAction second;
        form.prepare(request(kValueText));
        form.loadSlot(second, 2);
        QCOMPARE(form.page(), int(kSourceDirect));
        form.setPage(kSourceFile);
        form.storeSlot(second, 2);
        // Slot 2's b flags must equal slot 1's plain flags. The boxes therefore kept the states
        // from the first step, even though the second step was loaded on the direct page.
        for (int flag : {6, 8, 10, 12, 14})
            QCOMPARE(second.ParamsI.value(QStringLiteral("Param%1b").arg(flag)),
                     first.ParamsI.value(QStringLiteral("Param%1").arg(flag)));

        // Loading a file slot sets every box from its flags.
        TKivoAction stored;
        stored.ParamsI.insert(QStringLiteral("Param2"), kSourceFile);
        // All five flags set to 1 must clear the three boxes checked here. subTextTextsAreStored
        // shows the opposite direction: a ticked sub-text box stores Param6d as 0.
        for (int flag : {6, 8, 10, 12, 14})
            stored.ParamsI.insert(QStringLiteral("Param%1").arg(flag), 1);
        form.prepare(request(kValueText));
        form.loadSlot(stored, 1);
        QVERIFY(!form.fileOptions()->subText()->isChecked());
        QVERIFY(!form.fileOptions()->fromBeginning()->isChecked());
        QVERIFY(!form.fileOptions()->addAfter()->isChecked());
    }

    void slotTwoWritesOnlySeriesB_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("typed in") << int(kSourceDirect);
        QTest::newRow("from a file") << int(kSourceFile);
        QTest::newRow("from the registry") << int(kSourceRegistry);
    }

    void slotTwoWritesOnlySeriesB()
    {
        QFETCH(int, page);
        TKivoAction step;
        // Slot-1 keys that must survive: Param1, Param5 and Param6 are not b keys, so storing slot
        // 2 must not touch them.
        step.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("/home/anna/old.txt"));
        step.ParamsI.insert(QStringLiteral("Param6"), 1);
        step.ParamsS.insert(QStringLiteral("Param5"), QStringLiteral("kept"));
        const TKivoAction before = step;

        Form form(m_project);
        form.prepare(request(kValueFileName));
        // Both the direct file field and the file page's name field get new text, so whichever
        // page is stored has something to write.
        form.loadSlot(step, 2);
        form.fileField()->setText(QStringLiteral("/home/anna/new.txt"));
        form.fileNameField()->setText(QStringLiteral("/home/anna/list.txt"));
        form.setPage(page);
        form.storeSlot(step, 2);

        QCOMPARE(step.ParamsI.value(QStringLiteral("Param2b")), page);
        if (page == kSourceDirect)
            QCOMPARE(step.ParamsS.value(QStringLiteral("Param1b")),
                     QStringLiteral("/home/anna/new.txt"));
        const QRegularExpression seriesB(kSlotKeyPattern);
        // Compares every known key before and after, in its integer or string map. Any key that
        // changed must match the b pattern, and the key is printed on failure.
        for (const QString& key : TKivoAction::allKeys()) {
            const bool changed = TKivoAction::isIntegerKey(key)
                                     ? step.ParamsI.value(key) != before.ParamsI.value(key)
                                     : step.ParamsS.value(key) != before.ParamsS.value(key);
            if (changed)
                QVERIFY2(seriesB.match(key).hasMatch(), qPrintable(key));
        }
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param1")),
                 QStringLiteral("/home/anna/old.txt"));
    }

    void numberSlotOpensWithWholeNumbersOnly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("whole number") << QStringLiteral("42") << 42;
        QTest::newRow("negative") << QStringLiteral("-7") << -7;
        QTest::newRow("text") << QStringLiteral("twelve") << 0;
        QTest::newRow("fraction") << QStringLiteral("12.5") << 0;
        QTest::newRow("too large") << QStringLiteral("99999999999") << 0;
        QTest::newRow("empty") << QString() << 0;
    }

    // The editor is set to 5 first, so a stored value that is not a whole int must reset it to 0
    // rather than keep 5. For example, 12.5, twelve, an empty value and 99999999999 (beyond int)
    // all show 0. Storing writes the shown number back as text.
    void numberSlotOpensWithWholeNumbersOnly()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        Form form(m_project);
        form.prepare(request(kValueNumber));
        form.numberEditor()->setValue(5);
        TKivoAction step;
        step.ParamsS.insert(QStringLiteral("Param1"), stored);
        form.loadSlot(step, 1);
        QCOMPARE(form.numberEditor()->value(), shown);
        form.storeSlot(step, 1);
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param1")), QString::number(shown));
    }

    void directValuesKeepTheirStoredForm_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text") << int(kValueText) << QStringLiteral("Hello, world");
        QTest::newRow("long text keeps CR LF")
            << int(kValueLongText) << QStringLiteral("first\r\nsecond\r\n\r\nlast");
        QTest::newRow("file name with placeholder")
            << int(kValueFileName) << QStringLiteral("[Desktop]\\notes.txt");
        QTest::newRow("number") << int(kValueNumber) << QStringLiteral("-12");
        QTest::newRow("date") << int(kValueDate) << ItemCatalogue::shortDate(QDate(2020, 3, 4));
    }

    // Each kind's Param1 must come back unchanged through a load, then a store into a new step.
    // Long text shows LF in the box but is stored with CR LF again.
    void directValuesKeepTheirStoredForm()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        Form form(m_project);
        form.prepare(request(kind));
        TKivoAction step;
        step.ParamsS.insert(QStringLiteral("Param1"), stored);
        form.loadSlot(step, 1);
        TKivoAction again;
        form.storeSlot(again, 1);
        QCOMPARE(again.ParamsS.value(QStringLiteral("Param1")), stored);
        if (kind == kValueLongText)
            QCOMPARE(form.textBox()->toPlainText(), QStringLiteral("first\nsecond\n\nlast"));
    }

    // A date slot that does not parse stays on the direct page and leaves the picker on the date
    // set before loading.
    void dateSlotThatIsNoDateKeepsThePickersDate()
    {
        Form form(m_project);
        form.prepare(request(kValueDate));
        form.datePicker()->setDate(QDate(2021, 5, 6));
        TKivoAction step;
        step.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("next Tuesday"));
        form.loadSlot(step, 1);
        QCOMPARE(form.page(), int(kSourceDirect));
        QCOMPARE(form.datePicker()->date(), QDate(2021, 5, 6));
    }

    void damagedSlotsOpenOnASensiblePage_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("sixteen");
        QTest::addColumn<QString>("param1");
        QTest::addColumn<QString>("param3");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown");
        // Kinds 9 and -3 fall back to page 0 and show the typed Param1. A missing item opens the
        // component page on its first text item. A Param16 of 7 still reads Param3 as an item, and
        // registry locations that do not exist are shown as stored.
        QTest::newRow("unknown source kind") << 9 << 0 << "typed"
                                             << "" << 0 << "typed";
        QTest::newRow("negative source kind") << -3 << 0 << "typed"
                                              << "" << 0 << "typed";
        QTest::newRow("item that no longer exists") << 1 << 0 << "Gone.Edit9"
                                                    << "" << 1 << "MainWindow.Edit1";
        QTest::newRow("file name source of an unknown kind")
            << 2 << 7 << ""
            << "Window2.Edit2" << 2 << "Window2.Edit2";
        QTest::newRow("URL typed in") << 3 << 0 << ""
                                      << "http://127.0.0.1/a.txt" << 3 << "http://127.0.0.1/a.txt";
        QTest::newRow("registry key that does not exist")
            << 4 << 0 << ""
            << "HKEY_CURRENT_USER\\Nope\\Deeper||||Name" << 4
            << "HKEY_CURRENT_USER\\Nope\\Deeper||||Name";
        QTest::newRow("registry root that does not exist")
            << 4 << 0 << ""
            << "HKEY_ELSEWHERE\\A" << 4 << "HKEY_ELSEWHERE\\A";
    }

    void damagedSlotsOpenOnASensiblePage()
    {
        QFETCH(int, source);
        QFETCH(int, sixteen);
        QFETCH(QString, param1);
        QFETCH(QString, param3);
        QFETCH(int, page);
        QFETCH(QString, shown);
        Form form(m_project);
        form.prepare(request(kValueText));
        TKivoAction step;
        step.ParamsI.insert(QStringLiteral("Param2"), source);
        step.ParamsI.insert(QStringLiteral("Param16"), sixteen);
        step.ParamsS.insert(QStringLiteral("Param1"), param1);
        step.ParamsS.insert(QStringLiteral("Param3"), param3);
        form.loadSlot(step, 1);
        QCOMPARE(form.page(), page);
        QCOMPARE(shownValue(form), shown);
        // A location that does not resolve leaves no tree item selected.
        if (page == kSourceRegistry)
            QVERIFY(form.registry()->tree()->selectedItems().isEmpty());

        // Storing what is shown gives a slot the runtime understands.
        form.storeSlot(step, 1);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param2")), page);
    }

    void registryPicksAKeyOrAValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("location");
        // A key alone stores just the key path. A named value adds |||| and its name, and the
        // unnamed (Default) value adds |||| with nothing after it.
        QTest::newRow("key") << QString() << "HKEY_CURRENT_USER\\Software\\Acme\\Shop";
        QTest::newRow("value") << "Color"
                               << "HKEY_CURRENT_USER\\Software\\Acme\\Shop||||Color";
        QTest::newRow("unnamed value") << "(Default)"
                                       << "HKEY_CURRENT_USER\\Software\\Acme\\Shop||||";
    }

    void registryPicksAKeyOrAValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, location);
        Form form(m_project);
        form.prepare(request(kValueText));
        form.setPage(kSourceRegistry);
        QTreeWidget* tree = form.registry()->tree();
        QTreeWidgetItem* shop = expandTo(tree, {"HKEY_CURRENT_USER", "Software", "Acme", "Shop"});
        QVERIFY(shop);
        // Making the key current fills the value list for it.
        tree->setCurrentItem(shop);
        QTreeWidget* values = form.registry()->valueList();
        QCOMPARE(values->topLevelItemCount(), 3);
        QCOMPARE(values->topLevelItem(1)->text(1), QStringLiteral("\"blue\""));
        if (!value.isEmpty()) {
            const auto found = values->findItems(value, Qt::MatchExactly, 0);
            QCOMPARE(found.size(), 1);
            values->setCurrentItem(found.front());
        }
        TKivoAction step;
        form.storeSlot(step, 3);
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param3c")), location);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param2c")), int(kSourceRegistry));

        // Opening the slot again shows the same place in the tree.
        Form again(m_project);
        again.prepare(request(kValueText));
        again.loadSlot(step, 3);
        QCOMPARE(again.page(), int(kSourceRegistry));
        // A second form shows the location is read back from the step, not remembered by the first
        // form's widgets.
        QCOMPARE(again.registry()->location(), location);
        QCOMPARE(RegistryBrowser::keyPathOf(again.registry()->tree()->currentItem()),
                 QStringLiteral("HKEY_CURRENT_USER\\Software\\Acme\\Shop"));
    }

    void registryTreeReadsKeysWhenExpanded()
    {
        Form form(m_project);
        form.prepare(request(kValueText));
        QTreeWidget* tree = form.registry()->tree();
        // Seven roots, with the current-user root second. A root starts with no children but shows
        // an expander, and ReadKids records whether its keys have been read.
        QCOMPARE(tree->topLevelItemCount(), 7);
        QTreeWidgetItem* user = tree->topLevelItem(1);
        QCOMPARE(user->text(0), QStringLiteral("HKEY_CURRENT_USER"));
        QCOMPARE(user->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QCOMPARE(user->childCount(), 0);
        QVERIFY(!RegistryBrowser::nodeRecord(user)->ReadKids);
        // Expanding reads the store and adds one child, since every stored key lies under one
        // top-level key. The second expansion below must not read it again.
        user->setExpanded(true);
        QCOMPARE(user->childCount(), 1);
        QVERIFY(RegistryBrowser::nodeRecord(user)->ReadKids);
        // Expanding again does not add the keys twice.
        user->setExpanded(false);
        user->setExpanded(true);
        QCOMPARE(user->childCount(), 1);
        // The first root hides its expander when it has no children, unlike the current-user root.
        QCOMPARE(tree->topLevelItem(0)->childIndicatorPolicy(),
                 QTreeWidgetItem::DontShowIndicatorWhenChildless);
        QVERIFY(form.registry()->problemLabel()->isHidden());
    }

    void unreadableStoreShowsAnEmptyTreeAndSaysWhy()
    {
        const QString folder = m_dir.filePath(QStringLiteral("a-folder.ini"));
        QVERIFY(QDir().mkpath(folder));
        // The folder path is in place only while prepare runs. Expanding later still fails, so the
        // form kept the path it saw at prepare.
        UserStore::setDefaultPath(folder);
        Form form(m_project);
        form.prepare(request(kValueText));
        UserStore::setDefaultPath(storeFile());

        QTreeWidgetItem* user = form.registry()->tree()->topLevelItem(1);
        user->setExpanded(true);
        QCOMPARE(user->childCount(), 0);
        QVERIFY(!form.registry()->problemLabel()->isHidden());
        QVERIFY(form.registry()->problemLabel()->text().contains(folder));
    }

    void componentListsFollowTheValueKind_data()
    {
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("lines");
        // Text-like kinds list every text-readable item from both windows, then a last line for
        // the program's title. Number and date kinds list only their own item kinds. An empty
        // project leaves only the title line for text kinds and nothing for number or date.
        const QStringList text{
            "Text Field: MainWindow.Edit1",      "Text Field: Window2.Edit2",
            "Drop Down Menu: MainWindow.Combo1", "Text Box: MainWindow.Memo1",
            "Text List: MainWindow.List1",       "Radio Button Group: MainWindow.Radio1",
            "Web Browser: MainWindow.Web1",      "Date Selector: MainWindow.Cal1",
            "Number Field: MainWindow.Num1",     "The Program's Title"};
        QTest::newRow("text") << true << int(kValueText) << text;
        QTest::newRow("long text") << true << int(kValueLongText) << text;
        QTest::newRow("file name") << true << int(kValueFileName) << text;
        QTest::newRow("number") << true << int(kValueNumber)
                                << QStringList{"Number Field: MainWindow.Num1",
                                               "Text List: MainWindow.List1",
                                               "Radio Button Group: MainWindow.Radio1",
                                               "Track Bar: MainWindow.Track1",
                                               "DB Grid(Selected Index): MainWindow.Grid1"};
        QTest::newRow("date") << true << int(kValueDate)
                              << QStringList{"Calendar: MainWindow.Cal1",
                                             "Date Selector: MainWindow.Date1"};
        QTest::newRow("no items, text")
            << false << int(kValueText) << QStringList{"The Program's Title"};
        QTest::newRow("no items, file name")
            << false << int(kValueFileName) << QStringList{"The Program's Title"};
        QTest::newRow("no items, number") << false << int(kValueNumber) << QStringList{};
        QTest::newRow("no items, date") << false << int(kValueDate) << QStringList{};
    }

    void componentListsFollowTheValueKind()
    {
        QFETCH(bool, withItems);
        QFETCH(int, kind);
        QFETCH(QStringList, lines);
        const TProject empty = projectWith({});
        Form form(withItems ? m_project : empty);
        form.prepare(request(kind));
        // The component page list and the file and URL item lists must all match.
        for (const QListWidget* list :
             {form.componentList(), form.fileComponentList(), form.urlComponentList()})
            QCOMPARE(lineTexts(list), lines);

        // The first line is chosen until the user picks another.
        TKivoAction step;
        form.setPage(kSourceComponent);
        form.storeSlot(step, 1);
        // The stored reference is the part after ": ", or ProgramForm for the title line. For
        // example, "Text Field: MainWindow.Edit1" stores MainWindow.Edit1, and with no lines
        // Param1 stays empty.
        QString first;
        if (!lines.isEmpty())
            first = lines.front() == QLatin1String("The Program's Title")
                        ? QStringLiteral("ProgramForm")
                        : lines.front().section(QStringLiteral(": "), 1);
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param1")), first);
    }

    void componentSourcesKeepTheirItem_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("key");
        QTest::newRow("component page") << int(kSourceComponent) << "Param1";
        QTest::newRow("file name from an item") << int(kSourceFile) << "Param3";
        QTest::newRow("URL from an item") << int(kSourceInternet) << "Param3";
    }

    void componentSourcesKeepTheirItem()
    {
        QFETCH(int, page);
        QFETCH(QString, key);
        TKivoAction step;
        // Param16 = 1 marks the file and internet pages as reading an item. It is checked back
        // only for those two pages.
        step.ParamsI.insert(QStringLiteral("Param2"), page);
        step.ParamsI.insert(QStringLiteral("Param16"), 1);
        // The component page keeps its item in Param1; the file and internet pages keep it in
        // Param3.
        step.ParamsS.insert(key, QStringLiteral("Window2.Edit2"));
        Form form(m_project);
        form.prepare(request(kValueText));
        form.loadSlot(step, 1);
        QCOMPARE(shownValue(form), QStringLiteral("Window2.Edit2"));
        TKivoAction stored;
        form.storeSlot(stored, 1);
        QCOMPARE(stored.ParamsS.value(key), QStringLiteral("Window2.Edit2"));
        if (page != kSourceComponent)
            QCOMPARE(stored.ParamsI.value(QStringLiteral("Param16")), 1);
    }

    void subTextBoxesEnableTheirFields()
    {
        Form form(m_project);
        form.prepare(request(kValueText));
        SubTextOptions* options = form.fileOptions();
        // Each box enables only its own fields. Ticking sub text enables the start group, and
        // clearing from-beginning enables the after field. Clearing to-end enables the stop field,
        // and add-before enables its field but not the end field.
        QVERIFY(!options->startGroup()->isEnabled());
        QVERIFY(!options->stopGroup()->isEnabled());
        QVERIFY(!options->beforeField()->isEnabled());

        options->subText()->setChecked(true);
        QVERIFY(options->startGroup()->isEnabled());
        QVERIFY(!options->afterField()->isEnabled());
        QVERIFY(!options->stopField()->isEnabled());
        options->fromBeginning()->setChecked(false);
        QVERIFY(options->afterField()->isEnabled());
        options->toEnd()->setChecked(false);
        QVERIFY(options->stopField()->isEnabled());
        options->addBefore()->setChecked(true);
        QVERIFY(options->beforeField()->isEnabled());
        QVERIFY(!options->endField()->isEnabled());

        // Each page has its own boxes.
        QVERIFY(!form.urlOptions()->subText()->isChecked());
        QVERIFY(!form.registryOptions()->subText()->isChecked());
    }

    void subTextTextsAreStored()
    {
        Form form(m_project);
        form.prepare(request(kValueText));
        form.setPage(kSourceInternet);
        form.urlField()->setText(QStringLiteral("http://127.0.0.1/price.txt"));
        SubTextOptions* options = form.urlOptions();
        options->subText()->setChecked(true);
        options->fromBeginning()->setChecked(false);
        options->afterField()->setText(QStringLiteral("Price:"));
        options->stopField()->setText(QStringLiteral("EUR"));
        options->beforeField()->setText(QStringLiteral("€ "));
        options->endField()->setText(QStringLiteral("!"));
        TKivoAction step;
        // Slot 4 writes the d series. Param3d holds the URL and Param16d is 0 for a typed URL.
        // Param6d is 0 for the ticked sub-text box and Param8d is 1 for the cleared from-beginning
        // box. The four texts go into Param5d, 7d, 9d and 11d.
        form.storeSlot(step, 4);
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param3d")),
                 QStringLiteral("http://127.0.0.1/price.txt"));
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param16d")), 0);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param6d")), 0);
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param8d")), 1);
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param5d")), QStringLiteral("Price:"));
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param7d")), QStringLiteral("EUR"));
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param9d")), QStringLiteral("€ "));
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param11d")), QStringLiteral("!"));
    }

    void oldGeneralStepsCopyToTheEnd()
    {
        // Slot 1 of a general step saved with the window index -1 in Param10.
        TKivoAction step;
        step.ParamsI.insert(QStringLiteral("Param2"), kSourceFile);
        // Param10 was never inserted yet reads -1, so a missing integer key gives -1. The form
        // must show that as to-end ticked.
        QCOMPARE(step.ParamsI.value(QStringLiteral("Param10")), -1);
        Form form(m_project);
        form.prepare(request(kValueText));
        form.loadSlot(step, 1);
        QVERIFY(form.fileOptions()->toEnd()->isChecked());
    }

    void placeholderMenuPutsAFolderIntoTheField()
    {
        Form form(m_project);
        form.prepare(request(kValueFileName));
        form.show();
        // Waits for an active window, not just an exposed one, because the checks below need focus
        // to move.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QMenu* menu = form.placeholderButton()->menu();
        QVERIFY(menu);
        QStringList entries;
        for (const QAction* action : menu->actions())
            entries.append(action->text());
        QCOMPARE(entries, QStringList({"My Documents Folder", "All Users Documents Folder",
                                       "Program Files Folder", "Program's Folder", "Desktop"}));
        const QStringList placed{"[My Documents]\\", "[All Users Documents]\\", "[Program Files]\\",
                                 "[Program Folder]\\", "[Desktop]\\"};
        for (int entry = 0; entry < placed.size(); ++entry) {
            // Each entry must replace the whole field text and move focus back to the field from
            // the date picker.
            form.fileField()->setText(QStringLiteral("/somewhere/else.txt"));
            form.datePicker()->setFocus();
            menu->actions().at(entry)->trigger();
            QCOMPARE(form.fileField()->text(), placed.at(entry));
            QVERIFY(form.fileField()->hasFocus());
        }
    }

    void browseButtonsAskWithTheirFilters_data()
    {
        QTest::addColumn<bool>("filePage");
        QTest::addColumn<QString>("filter");
        QTest::newRow("Browse... of a file name") << false << "All Files (*)";
        QTest::newRow("Browse of the file page") << true << "Text Files (*.txt);;All Files (*)";
    }

    void browseButtonsAskWithTheirFilters()
    {
        QFETCH(bool, filePage);
        QFETCH(QString, filter);
        Form form(m_project);
        form.prepare(request(kValueFileName));
        QStringList asked;
        QString answer = QStringLiteral("/home/anna/chosen.txt");
        // chooseFile gets the filter and returns the chosen path; an empty answer stands for a
        // cancelled choice.
        form.chooseFile = [&](const QString& used) {
            asked.append(used);
            return answer;
        };
        QPushButton* button = filePage ? form.fileBrowseButton() : form.browseButton();
        QLineEdit* field = filePage ? form.fileNameField() : form.fileField();
        form.setPage(filePage ? kSourceFile : kSourceDirect);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(button, Qt::LeftButton);
        // Each button asks once with its own filter: the direct-page button uses All Files only,
        // and the file page puts Text Files first.
        QCOMPARE(asked, QStringList{filter});
        QCOMPARE(field->text(), QStringLiteral("/home/anna/chosen.txt"));
        // Cancelling the file dialog keeps what was there.
        answer.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("/home/anna/chosen.txt"));
    }

    void pagesTakeTheirSizes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("height");
        // height is the height the current page must get. The file and internet rows share 414
        // whatever the value kind.
        QTest::newRow("text typed in") << int(kValueText) << false << 0 << 90;
        QTest::newRow("long text typed in") << int(kValueLongText) << false << 0 << 238;
        QTest::newRow("picture location") << int(kValueFileName) << true << 0 << 130;
        QTest::newRow("component") << int(kValueText) << false << 1 << 90;
        QTest::newRow("file") << int(kValueText) << false << 2 << 414;
        QTest::newRow("internet file") << int(kValueLongText) << false << 3 << 414;
        QTest::newRow("registry") << int(kValueNumber) << false << 4 << 558;
    }

    void pagesTakeTheirSizes()
    {
        QFETCH(int, kind);
        QFETCH(bool, hint);
        QFETCH(int, page);
        QFETCH(int, height);
        Form form(m_project);
        form.prepare({QStringLiteral("Set The Location Of The Picture To Load"),
                      QStringLiteral("Location"), kind, hint});
        // Another page first: changing the page applies the sizes.
        form.setPage(page == kSourceRegistry ? kSourceDirect : kSourceRegistry);
        form.setPage(page);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.pageHeight(), height);
        QCOMPARE(form.pages()->currentWidget()->height(), height);
        // Equal minimum and maximum sizes fix the dialog's size. It must also be at least kWidth
        // wide, fit the whole tab bar, and keep the buttons inside it.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(form.width() >= Form::kWidth);
        QVERIFY(form.pages()->tabBar()->sizeHint().width() <= form.pages()->width());
        QCOMPARE(form.pictureHint()->isVisible(), hint && page == kSourceDirect);
        QVERIFY(form.height() > height + form.buttons()->height() + Form::kButtonGap);
        QVERIFY(form.rect().contains(form.buttons()->geometry()));
        // QRect::bottom() is top + height - 1, so subtracting 1 more counts the free pixels
        // between the pages and the buttons.
        const int gap = form.buttons()->geometry().top() - form.pages()->geometry().bottom() - 1;
        QVERIFY2(gap >= Form::kButtonGap, qPrintable(QString::number(gap)));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void okStoresTheSlotAndCancelWritesNothing_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void okStoresTheSlotAndCancelWritesNothing()
    {
        QFETCH(bool, ok);
        Form form(m_project);
        TKivoAction step;
        step.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("before"));
        bool focused = false;
        // editSlot blocks in the dialog's own loop until a button is clicked, so the checks run
        // from a zero-delay timer inside that loop.
        QTimer::singleShot(0, &form, [&] {
            // Always closes the dialog, so a failure cannot leave the test waiting.
            focused = QTest::qWaitForWindowActive(&form) && form.textField()->hasFocus();
            // End first, so the typed text goes after "before" even if the field opened with it
            // selected.
            QTest::keyClick(form.textField(), Qt::Key_End);
            QTest::keyClicks(form.textField(), QStringLiteral(" and after"));
            QTest::mouseClick(
                form.buttons()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                Qt::LeftButton);
        });
        // editSlot returns true only when OK stored the slot; Cancel leaves Param1 as it was.
        const bool stored = form.editSlot(request(kValueText), step, 1);
        QVERIFY(focused);
        QCOMPARE(stored, ok);
        QCOMPARE(step.ParamsS.value(QStringLiteral("Param1")),
                 ok ? QStringLiteral("before and after") : QStringLiteral("before"));
    }

    void editTheRegistryOpensTheUserStore()
    {
        const QString fresh = m_dir.filePath(QStringLiteral("new/folder/registry.ini"));
        // The path points at folders that do not exist yet and is set only around prepare.
        // Clicking the button must pass that path to openStoreFile and create the file, so the
        // form kept the path it was prepared with.
        UserStore::setDefaultPath(fresh);
        Form form(m_project);
        form.prepare(request(kValueText));
        UserStore::setDefaultPath(storeFile());
        QStringList opened;
        form.openStoreFile = [&](const QString& file) { opened.append(file); };
        form.setPage(kSourceRegistry);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.editRegistryButton()->text(), QStringLiteral("Edit The Registry"));
        QTest::mouseClick(form.editRegistryButton(), Qt::LeftButton);
        QCOMPARE(opened, QStringList{fresh});
        QVERIFY(QFile::exists(fresh));
    }
};

// Creates the QApplication and runs the slots in declaration order. The .moc include provides the
// Q_OBJECT code for this .cpp's class.
QTEST_MAIN(GetTextFormTest)
#include "GetTextFormTest.moc"

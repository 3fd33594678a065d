// kivo_dialog_preview DIALOG [ENGINE] [SECONDS]
//
// Opens one dialog with a small sample project. DIALOG is "dbsettings" (ENGINE the index of
// the "DBMS:" list) or "formula" (the value-source dialog on its Calculation page with a tip
// formula). The program ends by itself after SECONDS (default 5).

#include "database/ui/DBSettingsF.h"
#include "functions/ValueSlot.h"
#include "functions/ui/FormulaEditor.h"
#include "functions/ui/GetTextForm.h"
#include "model/ActionsU.h"
#include "model/GlobalValuesU.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <tuple>

using namespace kivo;

namespace {

// Builds the sample project by adding a text field, a number selector and a text box, named
// CustomerName, CustomerId and Notes, to the window a fresh TProject already holds. front() is
// taken without a check, so it relies on that window being there.
TProject sampleProject()
{
    TProject project;
    TWindow& window = project.ArrWindows.front();
    for (auto [type, name] :
         {std::pair{kItemTextField, "CustomerName"}, std::pair{kItemNumberSelector, "CustomerId"},
          std::pair{kItemTextBox, "Notes"}}) {
        TItem item;
        item.ItemType = type;
        item.Name = QString::fromLatin1(name);
        window.ArrItems.push_back(item);
    }
    return project;
}

// Fills the parameters the DB settings dialog loads from. Engine 0 gets a file path with a "[My
// Documents]" placeholder and every other engine gets a host name; port, database, table, key and
// field are the same for all engines.
TKivoAction sampleStep(int engine)
{
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("ConditionDBMS"), engine);
    step.ParamsS.insert(QStringLiteral("ConditionDBPath"),
                        engine == 0 ? QStringLiteral("[My Documents]\\shop.mdb")
                                    : QStringLiteral("db.example.lan"));
    step.ParamsS.insert(QStringLiteral("ConditionDBPort"), QStringLiteral("5432"));
    step.ParamsS.insert(QStringLiteral("ConditionDBName"), QStringLiteral("shop"));
    step.ParamsS.insert(QStringLiteral("ConditionDBParams"),
                        QStringLiteral("connect_timeout=5||||"));
    step.ParamsS.insert(QStringLiteral("ConditionDBTable"), QStringLiteral("customers"));
    step.ParamsS.insert(QStringLiteral("ConditionDBKeyField"), QStringLiteral("id"));
    step.ParamsS.insert(QStringLiteral("ConditionDBKeyValue"),
                        QStringLiteral("MainWindow.CustomerId"));
    step.ParamsS.insert(QStringLiteral("ConditionDBField"), QStringLiteral("name"));
    return step;
}

// A tip calculator as designed: the bill and the percentage typed into text fields.
TProject tipProject()
{
    TProject project;
    TWindow& window = project.ArrWindows.front();
    for (auto [type, name, caption] :
         {std::tuple{kItemTextField, "Bill", "45.50"},
          std::tuple{kItemTextField, "Percent", "12.5"}, std::tuple{kItemLabel, "Tip", ""}}) {
        TItem item;
        item.ItemType = type;
        item.Name = QString::fromLatin1(name);
        item.Caption = QString::fromLatin1(caption);
        window.ArrItems.push_back(item);
    }
    return project;
}

// Stores a Calculation-source value in slot 1 of a throwaway step with writeValueSlot, then has
// the form read it back with loadSlot. The form therefore opens on the page and formula a stored
// step would give it.
int showFormulaPage(QApplication& app, int seconds)
{
    static const TProject project = tipProject();
    TGetTextForm form(project);
    form.prepare({QStringLiteral("Set The Text Of The Label"), QStringLiteral("Text"), kValueText});
    TKivoAction step;
    TValueSlot slot;
    slot.source = kSourceCalculation;
    // Items are referenced as [[Window.Item]], and arguments are separated by ';'.
    slot.value = QStringLiteral("ROUND([[MainWindow.Bill]] * [[MainWindow.Percent]]%; 2)");
    writeValueSlot(step, 1, slot);
    form.loadSlot(step, 1);
    form.move(40, 40);
    form.show();
    // seconds * 1000 is the delay. A non-numeric SECONDS converts to 0, so the loop quits as soon
    // as it starts.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Missing arguments take these defaults. A non-numeric ENGINE or SECONDS becomes 0 through
    // toInt().
    const QString dialogName = args.value(1, QStringLiteral("dbsettings"));
    const int engine = args.value(2, QStringLiteral("0")).toInt();
    const int seconds = args.value(3, QStringLiteral("5")).toInt();

    if (dialogName == QLatin1String("formula"))
        return showFormulaPage(app, seconds);
    // Exits with 2, without opening any window, when the name is neither "formula" nor
    // "dbsettings".
    if (dialogName != QLatin1String("dbsettings")) {
        std::fprintf(stderr, "unknown dialog: %s\n", qPrintable(dialogName));
        return 2;
    }
    const TProject project = sampleProject();
    TfmDBSettings dialog(project);
    // The dialog's fields are filled from the step before it is shown.
    dialog.loadFrom(sampleStep(engine));
    dialog.move(40, 40);
    dialog.show();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}

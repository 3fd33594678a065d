/*
 * Checks the start-up dialog's ways to begin: a blank or data project, a recent project picked
 * from a list, another project file, or a template. A shared temporary folder holds small project
 * files written by project(), which lets the dialog see which recent paths still exist. Each slot
 * reads the result through choice(), and the texts and choices of the dialog's own buttons and
 * list are checked along the way.
 */
#include "app/ui/ApplicationTypeDialog.h"
#include "model/GlobalValuesU.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;

// The question at start-up also lets a returning user open a project right away.
class ApplicationTypeDialogTest : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole test object, shared by every slot; it is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;

    // Writes a minimal project file under the given name and returns its path; if the file cannot
    // be opened, the path is returned with nothing written there.
    QString project(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("<KivoProject></KivoProject>");
        return path;
    }

private Q_SLOTS:
    void offersTheRecentProjectsThatAreStillThere()
    {
        QVERIFY(m_dir.isValid());
        const QString greeter = project(QStringLiteral("Greeter.kivo"));
        const QString shop = project(QStringLiteral("Shop.kivo"));
        const QString gone = m_dir.filePath(QStringLiteral("Current.kivo"));
        // Four paths go in: greeter twice, plus one file that was never written. Two entries come
        // out, so the missing path and the repeat are both dropped, and first-seen order is kept.
        ApplicationTypeDialog dialog(nullptr, {greeter, gone, shop, greeter});
        QListWidget* list = dialog.recentList();
        QCOMPARE(list->count(), 2);
        const QString folder = QDir::toNativeSeparators(m_dir.path());
        // Entry text is the file's base name, without extension, then a dash and the folder in
        // native separators.
        QCOMPARE(list->item(0)->text(), QStringLiteral("Greeter  —  ") + folder);
        QCOMPARE(list->item(1)->text(), QStringLiteral("Shop  —  ") + folder);

        // A new blank project stays the first offer.
        QCOMPARE(dialog.choice().type, int(TProject::kBlankApplication));
        QVERIFY(dialog.choice().recentPath.isEmpty());

        // Clicking an entry picks it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        QVERIFY(dialog.recentChoice()->isChecked());
        // Picking a recent project sets type 0 rather than either project kind.
        QCOMPARE(dialog.choice().type, 0);
        QCOMPARE(dialog.choice().recentPath, shop);
        QVERIFY(!dialog.choice().openOther);

        // A double click opens it at once.
        const QPoint first = list->visualItemRect(list->item(0)).center();
        // Selects the first entry before the double click, which alone must accept the dialog.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(0)).center());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.choice().recentPath, greeter);
    }

    void openAProjectAsksForTheFile()
    {
        ApplicationTypeDialog dialog(nullptr, {});
        // isVisibleTo works without the dialog being shown; with no recent paths, the list is
        // hidden.
        QVERIFY(!dialog.recentList()->isVisibleTo(&dialog));
        dialog.openChoice()->click();
        const ApplicationChoice choice = dialog.choice();
        QVERIFY(choice.openOther);
        QCOMPARE(choice.type, 0);
        QVERIFY(choice.recentPath.isEmpty());
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        // Opening another file still goes through the OK button, which must exist.
        QVERIFY(buttons && buttons->button(QDialogButtonBox::Ok));
    }

    void startFromATemplateMakesNoBlankProject()
    {
        ApplicationTypeDialog dialog(nullptr, {});
        QCOMPARE(dialog.templateChoice()->text(), QStringLiteral("Start from a template…"));
        // Choosing the template sets fromTemplate, clears openOther and leaves type 0, so no blank
        // project is made.
        dialog.templateChoice()->click();
        const ApplicationChoice choice = dialog.choice();
        QVERIFY(choice.fromTemplate);
        QVERIFY(!choice.openOther);
        QCOMPARE(choice.type, 0);
    }
};

QTEST_MAIN(ApplicationTypeDialogTest)
#include "ApplicationTypeDialogTest.moc"

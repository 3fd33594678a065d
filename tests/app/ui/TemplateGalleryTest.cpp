// The gallery of template programs: what it lists from the builder's data folder, how its
// search narrows the list, and the way a person reaches it from the start question and leaves
// with a copy of the chosen template, the template itself untouched.

#include "app/ui/TemplateGallery.h"
#include "AppTestSupport.h"
#include "app/ui/ApplicationTypeDialog.h"
#include "app/ui/ProjectLifecycle.h"
#include "designer/ui/BuilderWindow.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString shippedTemplate(const QString& name)
{
    for (const TemplateEntry& entry : listTemplates(builtInTemplateFolder()))
        if (entry.name == name)
            return entry.path;
    return {};
}

} // namespace

class TemplateGalleryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setReportDelivery(false);
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    }

    // Every shipped template has a readable name, two lines of description and a picture of
    // its main window that the build drew.
    void shippedTemplatesHaveNamesDescriptionsAndPictures()
    {
        const QList<TemplateEntry> entries = listTemplates(builtInTemplateFolder());
        QStringList names;
        for (const TemplateEntry& entry : entries) {
            names << entry.name;
            QVERIFY2(!entry.name.contains(u'-'), qPrintable(entry.name));
            QCOMPARE(entry.description.count(u'\n'), 1);
            const QImage picture(entry.picture);
            QVERIFY2(!picture.isNull(), qPrintable(entry.path));
            // The main window as designed, under a title bar.
            QFile document(entry.path);
            QVERIFY(document.open(QIODevice::ReadOnly));
            TProject project;
            QVERIFY(KivoProject::readDocument(project, document.readAll()).complete);
            QCOMPARE(picture.width(), project.ArrWindows[0].Width);
            QVERIFY(picture.height() > project.ArrWindows[0].Height);
            // Finished: no automatic item names and no captions an item is placed with.
            static const QRegularExpression automatic(QStringLiteral("^Item\\d+$"));
            for (const TWindow& window : project.ArrWindows) {
                for (const TItem& item : window.ArrItems) {
                    const QString where = entry.name + u' ' + window.Name + u'.' + item.Name;
                    QVERIFY2(!automatic.match(item.Name).hasMatch(), qPrintable(where));
                    QVERIFY2(!item.Caption.startsWith(QLatin1String("My ")), qPrintable(where));
                }
            }
            // Not an empty frame: the items were drawn, with their texts.
            QSet<QRgb> colours;
            for (int y = 40; y < picture.height(); y += 2)
                for (int x = 0; x < picture.width(); x += 2)
                    colours.insert(picture.pixel(x, y));
            QVERIFY2(colours.size() > 20, qPrintable(entry.picture));
        }
        for (const char* expected : {"Tip Calculator", "Guest Book", "Quiz"})
            QVERIFY2(names.contains(QLatin1String(expected)), qPrintable(names.join(u',')));
    }

    void searchNarrowsTheList_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown"); // among the three first templates
        QTest::newRow("a name") << "quiz" << QStringList{QStringLiteral("Quiz")};
        QTest::newRow("any case") << "GUEST" << QStringList{QStringLiteral("Guest Book")};
        QTest::newRow("words of the description")
            << "windows  score" << QStringList{QStringLiteral("Quiz")};
        QTest::newRow("every word must match") << "quiz formulas" << QStringList{};
        QTest::newRow("nothing") << "spaceship" << QStringList{};
    }

    void searchNarrowsTheList()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        TemplateGallery gallery(listTemplates(builtInTemplateFolder()));
        gallery.show();
        const QStringList all = gallery.shownNames();
        QVERIFY(all.size() >= 3);
        QTest::keyClicks(gallery.searchBox(), search);
        QStringList found = gallery.shownNames();
        QCOMPARE(found, shown);
        // The first template found is chosen, so Enter uses it; nothing found, nothing to use.
        QCOMPARE(gallery.useButton()->isEnabled(), !shown.isEmpty());
        auto* nothing = gallery.findChild<QLabel*>(QStringLiteral("TemplateNothingFound"));
        QVERIFY(nothing);
        QCOMPARE(nothing->isVisible(), shown.isEmpty());
        if (!shown.isEmpty())
            QCOMPARE(gallery.chosenPath(), shippedTemplate(shown.first()));
        else
            QVERIFY2(nothing->text().contains(search.trimmed()), qPrintable(nothing->text()));
        // Clearing the search shows them all again.
        gallery.searchBox()->clear();
        QCOMPARE(gallery.shownNames(), all);
    }

    void anEmptyFolderSaysWhatIsMissing()
    {
        QTemporaryDir empty;
        TemplateGallery gallery(listTemplates(empty.path()));
        gallery.show();
        QVERIFY(!gallery.useButton()->isEnabled());
        auto* nothing = gallery.findChild<QLabel*>(QStringLiteral("TemplateNothingFound"));
        QVERIFY(nothing && nothing->isVisible());
        QVERIFY(nothing->text().contains(QLatin1String("No templates were found")));
    }

    // The way a new user goes: the start question, "Start from a template…", the quiz found by
    // searching, "Use this template". The project is the quiz, never saved; the file in the
    // builder's folder is the same as before.
    void theStartQuestionLeadsToACopyOfTheChosenTemplate()
    {
        QTemporaryDir dir;
        const QString quiz = shippedTemplate(QStringLiteral("Quiz"));
        QVERIFY(!quiz.isEmpty());
        const QByteArray before = contentOf(quiz);

        TProject project;
        TDesignerState state;
        UserStore store(dir.filePath(QStringLiteral("registry.ini")));
        BuilderWindow window(project, state);
        ProjectLifecycle life(window, project, state, store, {},
                              test::lifecycleFilesIn(dir.path()));
        window.resize(1100, 700);
        window.show();

        test::ModalAnswers answers;
        answers.then([](QWidget* dialog) {
            auto* question = qobject_cast<ApplicationTypeDialog*>(dialog);
            QVERIFY(question);
            question->templateChoice()->click();
            question->accept();
        });
        answers.then([](QWidget* dialog) {
            auto* gallery = qobject_cast<TemplateGallery*>(dialog);
            QVERIFY(gallery);
            QTest::keyClicks(gallery->searchBox(), QStringLiteral("quiz"));
            gallery->useButton()->click();
        });
        life.firstActivation();
        QTRY_COMPARE(project.Title, QStringLiteral("Quiz"));
        QVERIFY(answers.allGiven());
        QCOMPARE(answers.seen, (QStringList{QStringLiteral("kivo::ApplicationTypeDialog"),
                                            QStringLiteral("kivo::TemplateGallery")}));
        QCOMPARE(project.ArrWindows.size(), size_t(5));
        QVERIFY(life.projectPath().isEmpty());
        QVERIFY(life.hasUnsavedChanges());
        QCOMPARE(contentOf(quiz), before);
    }

    // The contact list keeps its contacts in a database file of its own in the home folder:
    // opening the template makes the file, as the database wizard's "Finish" does, and leaves
    // a file that is already there alone.
    void aDatabaseTemplateGetsItsDatabaseFile()
    {
        QTemporaryDir dir;
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", dir.path().toLocal8Bit());
        const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
        TProject project;
        TDesignerState state;
        UserStore store(dir.filePath(QStringLiteral("registry.ini")));
        BuilderWindow window(project, state);
        ProjectLifecycle life(window, project, state, store, {},
                              test::lifecycleFilesIn(dir.path()));
        const QString contacts = shippedTemplate(QStringLiteral("Contact List"));
        QVERIFY(life.openTemplateCopy(contacts));
        QCOMPARE(project.Type, int(TProject::kDataApplication));
        const QString file = dir.filePath(QStringLiteral("Contacts.mdb"));
        QVERIFY(QFileInfo(file).isFile());

        QFile kept(file);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("contacts the user made");
        kept.close();
        life.dialogs().askSave = [](const QString&) { return SavePromptAnswer::DontSave; };
        QVERIFY(life.openTemplateCopy(contacts));
        QCOMPARE(contentOf(file), QByteArray("contacts the user made"));
    }
};

QTEST_MAIN(TemplateGalleryTest)
#include "TemplateGalleryTest.moc"

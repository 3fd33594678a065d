#include "app/ui/Autosave.h"
#include "AppTestSupport.h"
#include "app/ui/ProjectLifecycle.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

using namespace kivo;

namespace {

const QString kHandWritten = QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The builder as the application puts it together, in a folder of its own.
struct Builder
{
    explicit Builder(const QString& folder, const QStringList& arguments = {})
        : store(QDir(folder).filePath(QStringLiteral("registry.ini"))), window(project, state),
          lifecycle(window, project, state, store, arguments, test::lifecycleFilesIn(folder)),
          autosave(lifecycle, QDir(folder).filePath(QStringLiteral("recovery")))
    {
        lifecycle.dialogs().askApplicationType = [] { return 0; };
        window.resize(1100, 700);
    }

    void dropButton()
    {
        DesignSurface* surface = window.surface();
        surface->StartPlacement(kItemButton);
        surface->dropAt(surface->mapToGlobal(QPoint(300, 150)));
    }

    TProject project;
    TDesignerState state;
    UserStore store;
    BuilderWindow window;
    ProjectLifecycle lifecycle;
    Autosave autosave;
};

// The child process: opens the project, changes it, says when the copy is written and then
// waits to be killed.
int runChild(const QString& folder, const QString& project)
{
    setReportDelivery(false);
    Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    Builder builder(folder, {project});
    builder.window.show();
    builder.lifecycle.firstActivation();
    builder.autosave.onWritten = [] {
        std::fputs("copy written\n", stdout);
        std::fflush(stdout);
    };
    builder.dropButton();
    return QApplication::exec();
}

} // namespace

class AutosaveTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Answers the next real message box with the button of that text, keeping what it said.
    void answerNextMessageBox(const QString& buttonText, QString* shown)
    {
        auto* timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [timer, buttonText, shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->deleteLater();
            timer->stop();
            *shown = box->text() + QLatin1Char('\n') + box->informativeText();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == buttonText) {
                    button->click();
                    return;
                }
            }
            box->reject();
        });
        timer->start();
    }

private Q_SLOTS:
    void initTestCase()
    {
        setReportDelivery(false);
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { m_dir.reset(); }

    void aKilledBuilderOffersItsWorkBack()
    {
        const QString project = path(QStringLiteral("greeter.kivo"));
        QVERIFY(QFile::copy(kHandWritten, project));
        const QByteArray original = fileBytes(project);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(Autosave::kIntervalVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--autosave-child"), m_dir->path(), project});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (said += child.readAllStandardOutput()).contains("copy written"),
            qPrintable(QString::fromLocal8Bit(said + child.readAllStandardError().right(2000))),
            20000);
        child.kill(); // SIGKILL: nothing of the builder runs any more
        QVERIFY(child.waitForFinished());
        QCOMPARE(fileBytes(project), original);

        // The next start offers the copy, with the project's name and the time.
        Builder again(m_dir->path());
        const std::optional<RecoveryCopy> copy = again.autosave.pendingCopy();
        QVERIFY(copy.has_value());
        QCOMPARE(copy->title, QStringLiteral("Greeter"));
        QCOMPARE(copy->projectPath, project);
        QVERIFY(qAbs(copy->written.secsTo(QDateTime::currentDateTime())) < 60);
        again.autosave.askRestore = [&again](const RecoveryCopy& offered) {
            return Autosave::askWithMessageBox(offered, &again.window);
        };
        QString shown;
        answerNextMessageBox(QStringLiteral("&Restore"), &shown);
        again.window.show();
        again.lifecycle.firstActivation();
        QVERIFY2(shown.contains(QStringLiteral("\"Greeter\"")), qPrintable(shown));
        QVERIFY2(
            shown.contains(QLocale().toString(copy->written.toLocalTime(), QLocale::LongFormat)),
            qPrintable(shown));

        // The restored project holds the change, is unsaved, and the user's file is untouched.
        const TWindow& window0 = again.project.ArrWindows[0];
        QCOMPARE(window0.ItemsCount(), 5);
        QCOMPARE(window0.ArrItems[5].ItemType, int(kItemButton));
        QVERIFY(again.window.surface()->mainControl(window0.ArrItems[5].Name));
        QCOMPARE(again.lifecycle.projectPath(), project);
        QVERIFY(again.lifecycle.hasUnsavedChanges());
        QCOMPARE(fileBytes(project), original);

        // Saving puts the work in the user's file and the copy goes, document and all.
        QVERIFY(again.lifecycle.saveProject());
        QVERIFY(!again.autosave.pendingCopy().has_value());
        QVERIFY(!QFileInfo::exists(again.autosave.documentPath()));
        TProject saved;
        QVERIFY(KivoProject::readProject(saved, project).complete);
        QCOMPARE(saved.ArrWindows[0].ItemsCount(), 5);
    }

    void discardingTheOfferRemovesTheCopy()
    {
        {
            Builder first(m_dir->path());
            first.window.show();
            first.lifecycle.firstActivation();
            first.dropButton();
            first.autosave.writeNow();
            first.autosave.waitForWrite();
            QVERIFY(first.autosave.pendingCopy().has_value());
        }
        Builder again(m_dir->path());
        again.autosave.askRestore = [&again](const RecoveryCopy& offered) {
            return Autosave::askWithMessageBox(offered, &again.window);
        };
        QString shown;
        answerNextMessageBox(QStringLiteral("&Discard"), &shown);
        again.lifecycle.firstActivation();
        QVERIFY2(shown.contains(QStringLiteral("\"Untitled\"")), qPrintable(shown));
        QVERIFY(!again.autosave.pendingCopy().has_value());
        QVERIFY(!QFileInfo::exists(again.autosave.documentPath()));
        QCOMPARE(again.project.ArrWindows[0].ItemsCount(), -1);
    }

    void onlyUnsavedWorkIsCopiedAndNeverOverTheUsersFile()
    {
        Builder builder(m_dir->path());
        builder.window.show();
        const QString project = path(QStringLiteral("greeter.kivo"));
        QVERIFY(QFile::copy(kHandWritten, project));
        builder.lifecycle.openProject(project);
        // Nothing changed: no copy.
        builder.autosave.writeNow();
        builder.autosave.waitForWrite();
        QVERIFY(!builder.autosave.pendingCopy().has_value());

        builder.dropButton();
        builder.autosave.writeNow();
        builder.autosave.waitForWrite();
        QVERIFY(builder.autosave.pendingCopy().has_value());
        QVERIFY(builder.autosave.documentPath() != project);
        QVERIFY(!builder.autosave.documentPath().startsWith(QFileInfo(project).absolutePath() +
                                                            QStringLiteral("/greeter")));
        QCOMPARE(fileBytes(project), fileBytes(kHandWritten));
        // Only the user can read the copy.
        QCOMPARE(QFileInfo(builder.autosave.folder()).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void aCopyThatCouldNotBeWrittenIsTriedAgain()
    {
        qputenv(Autosave::kIntervalVariable, "1");
        Builder builder(m_dir->path());
        qunsetenv(Autosave::kIntervalVariable);
        builder.window.show();
        builder.lifecycle.firstActivation();
        builder.dropButton();
        // A folder stands where the copy goes: this write fails.
        QVERIFY(QDir().mkpath(builder.autosave.documentPath()));
        builder.autosave.writeNow();
        builder.autosave.waitForWrite();
        QVERIFY(!builder.autosave.pendingCopy().has_value());
        // Once the way is free, the next tick writes the copy without another change.
        QVERIFY(QDir(builder.autosave.documentPath()).removeRecursively());
        QTRY_VERIFY_WITH_TIMEOUT(builder.autosave.pendingCopy().has_value(), 5000);
    }

    void theIntervalComesFromTheEnvironment()
    {
        qputenv(Autosave::kIntervalVariable, "3");
        QCOMPARE(Autosave::defaultIntervalMs(), 3000);
        qputenv(Autosave::kIntervalVariable, "nonsense");
        QCOMPARE(Autosave::defaultIntervalMs(), Autosave::kDefaultIntervalSeconds * 1000);
        qunsetenv(Autosave::kIntervalVariable);
        QCOMPARE(Autosave::defaultIntervalMs(), 120000);
    }
};

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--autosave-child") == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    AutosaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AutosaveTest.moc"

#include "app/ui/SingleInstance.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The builder as a user starts it: the real program, twice.
class StartUpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartEndsAndLeavesTheFirstRunning()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Each run keeps its lock, history and settings in the test's own folders.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString program = QStringLiteral(KIVO_OUT_DIR "/kivo");

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // Both live in the builder's private folder inside the temporary folder.
        const QDir privateFolder(dir.filePath(QStringLiteral("kivo-%1").arg(::geteuid())));
        const QString lock = privateFolder.filePath(
            QString::fromLatin1(kivo::SingleInstance::kDefaultName) + QStringLiteral(".lock"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 10000);
        // The lock is taken first; the history file follows a moment later in the start-up.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(privateFolder.filePath(QStringLiteral("kivo_project_history.txt"))),
            10000);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished(5000));
    }
};

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"

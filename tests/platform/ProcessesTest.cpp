/*
 * Checks how Processes finds running programs by executable file name, asks them to close, and
 * starts them attached or detached. The fixture copies /bin/sleep under a name built from this
 * test's pid, so only the test's own child can match. waitUntil polls for the detached case, where
 * the child shows up and goes away without a QProcess to wait on. The name tests cover how a file
 * name is taken from a reported executable path.
 */
#include "platform/Processes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace kivo;

namespace {

const QString kSleep = QStringLiteral("/bin/sleep");

// Checks the condition at least once, then every 2 ms, and returns false only once the deadline
// has passed with the condition still false.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

class ProcessesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(kSleep).isExecutable());
        ASSERT_TRUE(m_dir.isValid());
        // A name no other process on the machine has.
        m_program = m_dir.filePath(QStringLiteral("Probe%1_tp.exe").arg(::getpid()));
        ASSERT_TRUE(QFile::copy(kSleep, m_program));
    }

    QString name() const { return QFileInfo(m_program).fileName(); }

    QTemporaryDir m_dir;
    QString m_program;
};

} // namespace

TEST_F(ProcessesTest, FindsAChildByItsExecutableFileNameOrPathAndClosesIt)
{
    QProcess child;
    ASSERT_TRUE(Processes::startChild(child, m_program, {QStringLiteral("30")}));
    const qint64 pid = child.processId();

    // Matching works on the file name ignoring case, or on the full path.
    EXPECT_EQ(Processes::findByExecutableName(name()), QList<qint64>{pid});
    EXPECT_EQ(Processes::findByExecutableName(name().toUpper()), QList<qint64>{pid});
    EXPECT_EQ(Processes::findByExecutableName(m_program), QList<qint64>{pid});
    EXPECT_TRUE(Processes::isRunning(name()));
    // Another name, even one that merely contains it or lacks the extension, is not it.
    EXPECT_FALSE(Processes::isRunning(QStringLiteral("X") + name()));
    // chopped(4) drops ".exe", so a name without the extension must not match.
    EXPECT_FALSE(Processes::isRunning(name().chopped(4)));
    EXPECT_FALSE(Processes::isRunning(QString()));

    // The result counts the processes asked to close, here the single child.
    EXPECT_EQ(Processes::requestClose(name()), 1);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit); // sleep dies of the signal
    EXPECT_FALSE(Processes::isRunning(name()));
    EXPECT_EQ(Processes::requestClose(name()), 0);
}

TEST_F(ProcessesTest, DetachedProgramIsFoundEvenAfterItsFileIsDeleted)
{
    // Gives a pid, not a QProcess, so the checks below poll until the program appears.
    const qint64 pid = Processes::startDetached(m_program, {QStringLiteral("30")});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntil([this] { return Processes::isRunning(name()); }, 5000));
    EXPECT_EQ(Processes::findByExecutableName(name()), QList<qint64>{pid});

    // A running program can lose its file. On Linux its executable link then ends in " (deleted)",
    // which is the form checked at 444.
    ASSERT_TRUE(QFile::remove(m_program));
    EXPECT_TRUE(Processes::isRunning(name()));

    EXPECT_EQ(Processes::requestClose(name()), 1);
    EXPECT_TRUE(waitUntil([this] { return !Processes::isRunning(name()); }, 10000));
}

TEST(ProcessesNames, ExecutableFileNameIsThePartAfterTheLastSlash)
{
    EXPECT_EQ(Processes::executableFileName(QStringLiteral("/tmp/123_tp.exe")),
              QStringLiteral("123_tp.exe"));
    EXPECT_EQ(Processes::executableFileName(QStringLiteral("/tmp/123_tp.exe (deleted)")),
              QStringLiteral("123_tp.exe"));
    EXPECT_EQ(Processes::executableFileName(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(ProcessesStart, ProgramThatCannotBeStartedGivesNoProcess)
{
    // -1 is the result when no process could be started.
    EXPECT_EQ(Processes::startDetached(QStringLiteral("/no/such/program")), -1);
    QProcess child;
    EXPECT_FALSE(Processes::startChild(child, QStringLiteral("/no/such/program")));
}

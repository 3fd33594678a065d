/*
 * Runs the built media player as a child process with arguments it cannot play, checking its exit
 * code and the error line on standard error.
 */
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kMediaPlayer = QStringLiteral(KIVO_OUT_DIR "/data/mplayer.exe");

struct PlayerRun
{
    int exitCode = -1;
    QString err;
};

// The child gets the offscreen platform and no dialogs; a run past 30 s is killed and, like a
// crash, reported as exit code -1 with no error text.
PlayerRun runPlayer(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(kMediaPlayer, arguments);
    PlayerRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

// What the media player says when it has nothing it can play: it ends at once, with its own
// exit code and one line that names the problem.
TEST(MediaPlayerProgram, EndsWithAClearMessageWhenThereIsNothingToPlay)
{
    ASSERT_TRUE(QFileInfo(kMediaPlayer).isExecutable());
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1000 bytes of plain text: the file exists, so the player must fail on its content, not its
    // path.
    file.write(QByteArray("these are no sounds\n").repeated(50));
    file.close();

    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    // No argument, a path that does not exist, and an existing non-media file map to exit codes 2,
    // 3 and 4.
    const Case cases[] = {
        {{}, 2, "No media file was given."},
        {{dir.filePath(QStringLiteral("gone.mp3"))}, 3, "does not exist."},
        {{notes}, 4, "cannot be played"},
    };
    for (const Case& c : cases) {
        const PlayerRun run = runPlayer(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
        // The error must carry the program's prefix as well as the fragment.
        EXPECT_TRUE(run.err.contains(QLatin1String("mplayer.exe: ")) &&
                    run.err.contains(QLatin1String(c.says)))
            << run.err.toStdString();
    }
}

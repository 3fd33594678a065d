// mplayer.exe: the media player that built programs with a Media Player find beside them. It
// plays the one media file named on its command line in a window of its own and ends when the
// media ends or the window is closed. Anything it cannot play ends it at once with a message
// that says why, on stderr and, unless asked not to, in a message box.

#include <QApplication>
#include <QAudioOutput>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QUrl>
#include <QVideoWidget>

#include <cstdio>

namespace {

constexpr const char* kProgramName = "mplayer.exe";
constexpr const char* kCaption = "Media Player";
// Programs run by tests and automation set this so that nobody has to close a message box.
constexpr const char* kNoDialogVariable = "KIVO_RUNTIME_NO_DIALOG";

constexpr int kExitNoFile = 2;
constexpr int kExitMissingFile = 3;
constexpr int kExitUnplayable = 4;

constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 320;
constexpr int kFullVolume = 100;

int fail(int exitCode, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", kProgramName, qPrintable(message));
    if (qEnvironmentVariable(kNoDialogVariable) != QLatin1String("1"))
        QMessageBox::warning(nullptr, QString::fromLatin1(kCaption), message);
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kProgramName));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays one media file."));
    parser.addHelpOption();
    const QCommandLineOption repeatOption(QStringLiteral("repeat"),
                                          QStringLiteral("Play the file again and again."));
    const QCommandLineOption volumeOption(QStringLiteral("volume"),
                                          QStringLiteral("Volume from 0 to 100 (default 100)."),
                                          QStringLiteral("percent"), QString::number(kFullVolume));
    parser.addOption(repeatOption);
    parser.addOption(volumeOption);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The media file."));
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return fail(kExitNoFile, QStringLiteral("No media file was given. Usage: %1 [--repeat] "
                                                "[--volume PERCENT] FILE")
                                     .arg(QString::fromLatin1(kProgramName)));
    const QFileInfo file(files.constFirst());
    if (!file.isFile())
        return fail(kExitMissingFile,
                    QStringLiteral("The media file %1 does not exist.").arg(file.filePath()));

    bool volumeOk = false;
    const int volume = parser.value(volumeOption).toInt(&volumeOk);

    QVideoWidget screen;
    screen.setWindowTitle(file.fileName());
    screen.resize(kDefaultWidth, kDefaultHeight);

    QAudioOutput audio;
    audio.setVolume(float(volumeOk ? qBound(0, volume, kFullVolume) : kFullVolume) / kFullVolume);

    QMediaPlayer player;
    player.setAudioOutput(&audio);
    player.setVideoOutput(&screen);
    player.setLoops(parser.isSet(repeatOption) ? QMediaPlayer::Infinite : QMediaPlayer::Once);

    int exitCode = 0;
    const QString path = file.absoluteFilePath();
    const auto unplayable = [&](const QString& reason) {
        if (exitCode != 0)
            return;
        exitCode = fail(kExitUnplayable,
                        QStringLiteral("The media file %1 cannot be played: %2").arg(path, reason));
        QCoreApplication::exit(exitCode);
    };
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &app,
                     [&](QMediaPlayer::Error, const QString& reason) { unplayable(reason); });
    QObject::connect(
        &player, &QMediaPlayer::mediaStatusChanged, &app, [&](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia)
                unplayable(player.errorString().isEmpty() ? QStringLiteral("it is no media file")
                                                          : player.errorString());
            else if (status == QMediaPlayer::EndOfMedia)
                QCoreApplication::quit();
        });
    // Sound alone needs no picture; the window still shows which file is playing and lets the
    // user end it.
    QObject::connect(&player, &QMediaPlayer::hasVideoChanged, &screen, [&screen](bool hasVideo) {
        if (!hasVideo)
            screen.resize(kDefaultWidth, 0);
    });

    player.setSource(QUrl::fromLocalFile(path));
    screen.show();
    player.play();
    const int result = app.exec();
    return exitCode != 0 ? exitCode : result;
}

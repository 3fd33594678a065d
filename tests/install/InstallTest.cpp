// The builder installed like a desktop application: `cmake --install` into a temporary prefix
// and the Debian package, checked with the desktop's own validators and by running what was
// installed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The build tree, one level above KIVO_OUT_DIR; `cmake --install` reads it and cpack takes its
// CPackConfig.cmake from it.
const QString kBuildDir = QStringLiteral(KIVO_OUT_DIR "/..");

// Result of one child process; an exit code of -1 stands for a timeout, a failed start or a crash.
struct ProcessRun
{
    int exitCode = -1;
    QString output;
};

// Waits at most timeoutMs (two minutes by default). A program that cannot start also makes
// waitForFinished return false, so it is reported as timed out too.
ProcessRun run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    // Merged channels let readAll return stderr with stdout, so every failure message carries the
    // tool's complaints.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waiting again after kill lets the killed process finish, so none is left behind when the
        // next test starts.
        process.waitForFinished();
        return {-1, QStringLiteral("timed out: ") + program};
    }
    // After a crash the exit code means nothing, so an abnormal exit counts as -1 and can never
    // equal an expected 0.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromLocal8Bit(process.readAll())};
}

// A file that cannot be opened gives an empty array, so a comparison with a missing file fails
// instead of stopping the test.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InstallTest : public testing::Test
{
protected:
    // One installation serves every test of the suite; a failing `cmake --install` prints its
    // whole output.
    static void SetUpTestSuite()
    {
        // Kept on the heap so the prefix lives across all tests; deleting it in TearDownTestSuite
        // removes the installed tree.
        s_prefix = new QTemporaryDir;
        ASSERT_TRUE(s_prefix->isValid());
        const ProcessRun install =
            run(QStringLiteral("cmake"), {QStringLiteral("--install"), kBuildDir,
                                          QStringLiteral("--prefix"), s_prefix->path()});
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }

    // Resolves a path under the install prefix; it needs SetUpTestSuite to have run, since
    // s_prefix is null before that.
    static QString installed(const QString& relative) { return s_prefix->filePath(relative); }

    static QTemporaryDir* s_prefix;
};

QTemporaryDir* InstallTest::s_prefix = nullptr;

TEST_F(InstallTest, LaysOutTheBuilderWithItsFoldersAndDesktopFiles)
{
    // Every file the builder needs at run time, its data and help, the desktop integration and the
    // licence texts must be regular files.
    for (const char* file :
         {"bin/kivo", "lib/kivo/kivo", "lib/kivo/exe/PlainProgram.exe", "lib/kivo/data/mplayer.exe",
          "lib/kivo/data/dicon.ico", "lib/kivo/data/help/index.html",
          "lib/kivo/data/help/getting-started.html", "lib/kivo/data/help/steps.html",
          "lib/kivo/data/templates/03-quiz.kivo", "lib/kivo/data/templates/03-quiz.txt",
          "lib/kivo/data/templates/03-quiz.png", "lib/kivo/bin/0.png",
          "share/applications/kivo.desktop", "share/mime/packages/kivo.xml",
          "share/doc/kivo/copyright", "share/doc/kivo/LICENSE",
          "share/doc/kivo/LICENSE.RUNTIME-EXCEPTION"})
        EXPECT_TRUE(QFileInfo(installed(QLatin1String(file))).isFile()) << file;
    // The launcher, the builder and both Windows programs must keep their execute permission
    // through installation.
    for (const char* file : {"bin/kivo", "lib/kivo/kivo", "lib/kivo/exe/PlainProgram.exe",
                             "lib/kivo/data/mplayer.exe"})
        EXPECT_TRUE(QFileInfo(installed(QLatin1String(file))).isExecutable()) << file;
    // The same size fills both %1 slots, so 48 gives share/icons/hicolor/48x48/apps/kivo.png.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString icon =
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/kivo.png").arg(size));
        EXPECT_TRUE(QFileInfo(icon).isFile()) << icon.toStdString();
    }
    // Built programs carry the document at a fixed offset after the stub: it is copied as built.
    EXPECT_EQ(bytesOf(installed(QStringLiteral("lib/kivo/exe/PlainProgram.exe"))),
              bytesOf(QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe")));
}

TEST_F(InstallTest, DesktopEntryAndFileTypePassTheirValidators)
{
    const QString desktop = installed(QStringLiteral("share/applications/kivo.desktop"));
    // The check wants both exit code 0 and no output at all, so a warning alone also fails it.
    const ProcessRun validate = run(QStringLiteral("desktop-file-validate"), {desktop});
    EXPECT_EQ(validate.exitCode, 0) << validate.output.toStdString();
    EXPECT_TRUE(validate.output.trimmed().isEmpty()) << validate.output.toStdString();
    const QString entry = QString::fromUtf8(bytesOf(desktop));
    // The newlines on both sides make each key match a whole line, not the tail of another key or
    // a longer value.
    EXPECT_TRUE(entry.contains(QLatin1String("\nExec=kivo %f\n")));
    EXPECT_TRUE(entry.contains(QLatin1String("\nMimeType=application/x-kivo-project;\n")));

    const QString mime = installed(QStringLiteral("share/mime/packages/kivo.xml"));
    // With --noout, xmllint only checks that the file is well-formed XML and prints nothing on
    // success.
    const ProcessRun lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), mime});
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
    // The desktop's own tool compiles it: the glob and the magic reach its databases.
    const ProcessRun update =
        run(QStringLiteral("update-mime-database"), {installed(QStringLiteral("share/mime"))});
    // ASSERT, because the next checks read globs2 and magic, which only this run produces.
    ASSERT_EQ(update.exitCode, 0) << update.output.toStdString();
    EXPECT_TRUE(bytesOf(installed(QStringLiteral("share/mime/globs2")))
                    .contains("application/x-kivo-project:*.kivo"));
    EXPECT_TRUE(bytesOf(installed(QStringLiteral("share/mime/magic"))).contains("<KivoProject>"));
}

// Runs the installed launcher, not the build tree's binary, so the installed layout is what gets
// exercised.
TEST_F(InstallTest, InstalledBuilderRunsAndBuildsAProgram)
{
    const ProcessRun version =
        run(installed(QStringLiteral("bin/kivo")), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.output.toStdString();
    EXPECT_TRUE(version.output.contains(QLatin1String(KIVO_VERSION)))
        << version.output.toStdString();

    // Building finds the runtime stub in the installed folders, through the launcher.
    const QString program = installed(QStringLiteral("greeter"));
    // Writes the built program into the install prefix, which is removed with the rest of the
    // suite's files.
    const ProcessRun build =
        run(installed(QStringLiteral("bin/kivo")),
            {QStringLiteral("build"), QStringLiteral(KIVO_FIXTURES_DIR "/greeter-by-hand.kivo"),
             QStringLiteral("-o"), program});
    EXPECT_EQ(build.exitCode, 0) << build.output.toStdString();
    // The builder adds ".exe" to the name given after -o.
    EXPECT_TRUE(QFileInfo(program + QStringLiteral(".exe")).isExecutable());
}

// A plain test without the install fixture; cpack builds the Debian package from the build tree
// into its own temporary folder.
TEST(DebianPackageTest, DependsOnRuntimePackagesAndHoldsTheInstalledLayout)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const ProcessRun pack =
        run(QStringLiteral("cpack"),
            {QStringLiteral("--config"), kBuildDir + QStringLiteral("/CPackConfig.cmake"),
             QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out.path()},
            240000);
    ASSERT_EQ(pack.exitCode, 0) << pack.output.toStdString();
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("kivo_*.deb")});
    // Exactly one package is expected, so a leftover or doubled package fails here.
    ASSERT_EQ(debs.size(), 1);
    const QString deb = out.filePath(debs[0]);

    const ProcessRun info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), deb});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    // Keeps the last line that starts with "Depends:"; with none it stays empty and each package
    // check below fails.
    QString depends;
    for (const QString& line : info.output.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QLatin1String("Depends:")))
            depends = line;
    for (const char* package : {"libqt6widgets6", "libqt6sql6-sqlite", "libcurl4"})
        EXPECT_TRUE(depends.contains(QLatin1String(package)))
            << package << " in " << depends.toStdString();
    // No development package may be required at run time.
    EXPECT_FALSE(depends.contains(QLatin1String("-dev"))) << depends.toStdString();
    EXPECT_TRUE(info.output.contains(QLatin1String("Package: kivo")));

    // The listing gives each path under "./", and the layout sits under usr, not under the
    // temporary prefix used above.
    const ProcessRun contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    ASSERT_EQ(contents.exitCode, 0) << contents.output.toStdString();
    for (const char* file :
         {"./usr/bin/kivo", "./usr/lib/kivo/kivo", "./usr/lib/kivo/exe/PlainProgram.exe",
          "./usr/share/applications/kivo.desktop", "./usr/share/mime/packages/kivo.xml",
          "./usr/share/icons/hicolor/256x256/apps/kivo.png", "./usr/share/doc/kivo/copyright"})
        EXPECT_TRUE(contents.output.contains(QLatin1String(file))) << file;
}

} // namespace

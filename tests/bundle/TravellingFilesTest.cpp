// Which files a portable program carries from the builder's computer, and how a receiving
// computer gets its own copies of them.

#include "bundle/TravellingFiles.h"

#include "model/ActionsU.h"
#include "model/GlobalValuesU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TItem buttonWithStepValue(const QString& value)
{
    TItem button;
    button.ItemType = kItemButton;
    button.Name = QStringLiteral("Button1");
    TKivoAction step;
    step.ParamsS.insert(QStringLiteral("Param3"), value);
    button.Actions.push_back(step);
    return button;
}

TProject projectWith(const QList<TItem>& items)
{
    TProject project;
    TWindow window;
    window.Name = QStringLiteral("MainWindow");
    for (const TItem& item : items)
        window.ArrItems.push_back(item);
    project.ArrWindows.push_back(window);
    return project;
}

class TravellingFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(writeAll(path("notes.txt"), "Hello from the builder's computer"));
        ASSERT_TRUE(writeAll(path("records.mdb"), QByteArray("SQLite format 3\0rest", 20)));
        ASSERT_TRUE(writeAll(path("tone.wav"), "RIFF....WAVE"));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
        // Sparse: as large as it says without taking the disk.
        QFile large(path("film.mkv"));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        ASSERT_TRUE(large.resize(TravellingFiles::kLargestTravellingFile + 1));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// A step names a file in many ways; only a fixed path to an existing file of the user's own
// travels, once, and a file too large to carry is named as left behind.
TEST_F(TravellingFilesTest, CarriesTheExistingFilesStepsNameByAFixedPath)
{
    struct Case
    {
        const char* what;
        QString value;
        bool travels;
        bool tooLarge;
    };
    const Case cases[] = {
        {"a text file beside the project", path("notes.txt"), true, false},
        {"a local database", path("records.mdb"), true, false},
        {"a file of the computer's own", QStringLiteral("/usr/bin/env"), false, false},
        {"a name built from an item", path("[[MainWindow.Name]].txt"), false, false},
        {"a web address", QStringLiteral("http://127.0.0.1/notes.txt"), false, false},
        {"a file that does not exist", path("gone.txt"), false, false},
        {"a folder", path("folder"), false, false},
        {"a relative name", QStringLiteral("notes.txt"), false, false},
        {"a message text", QStringLiteral("Hello,\nworld"), false, false},
        {"a file too large to carry", path("film.mkv"), false, true},
    };
    for (const Case& c : cases) {
        const TravellingFiles::Choice choice =
            TravellingFiles::filesOf(projectWith({buttonWithStepValue(c.value)}));
        EXPECT_EQ(choice.travelling.size(), c.travels ? 1 : 0) << c.what;
        EXPECT_EQ(choice.tooLarge.size(), c.tooLarge ? 1 : 0) << c.what;
    }
}

TEST_F(TravellingFilesTest, CarriesWhatMediaPlayersPlayAndEachFileOnce)
{
    TItem player;
    player.ItemType = kItemMediaPlayer;
    player.Location = path("tone.wav");
    // Other items keep a web address or a picture's name in the same field.
    TItem browser;
    browser.ItemType = kItemWebBrowser;
    browser.Location = path("notes.txt");
    const TravellingFiles::Choice choice = TravellingFiles::filesOf(
        projectWith({player, browser, buttonWithStepValue(path("tone.wav")),
                     buttonWithStepValue(path("records.mdb"))}));
    EXPECT_EQ(choice.travelling, (QStringList{path("tone.wav"), path("records.mdb")}));
}

// On a computer without the originals, the first start copies the carried files into the
// user's data folder, a program or script keeps being one, and steps are pointed at the copies.
TEST_F(TravellingFilesTest, AReceivingComputerGetsCopiesThatStepsUse)
{
    const QString original = path("builder/notes.txt");
    const QString script = path("builder/tidy.sh");
    ASSERT_TRUE(QDir().mkpath(path("builder")));
    ASSERT_TRUE(writeAll(original, "Hello from the builder's computer"));
    ASSERT_TRUE(writeAll(script, "#!/bin/sh\necho tidy\n"));
    const QString program = path("program.exe");
    ASSERT_TRUE(writeAll(program, "start part" + TravellingFiles::section({original, script})));
    ASSERT_TRUE(QDir(path("builder")).removeRecursively());

    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
    const QString why = TravellingFiles::install(program, 10, QStringLiteral("notes"));
    const QString folder = TravellingFiles::dataFolder(QStringLiteral("notes"));
    qputenv("XDG_DATA_HOME", before);

    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(folder, path("data/kivo/notes"));
    EXPECT_EQ(TravellingFiles::resolve(original), folder + QStringLiteral("/notes.txt"));
    EXPECT_EQ(readAll(TravellingFiles::resolve(original)), "Hello from the builder's computer");
    EXPECT_TRUE(QFileInfo(TravellingFiles::resolve(script)).isExecutable());
    EXPECT_FALSE(QFileInfo(TravellingFiles::resolve(original)).isExecutable());
}

} // namespace

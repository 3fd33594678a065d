#include "platform/PrivateTemp.h"

#include "model/GlobalFunctionsU.h"
#include "platform/Folders.h"

#include "../support/LimitedChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kivo;

namespace {

// Each test gets a system temporary folder of its own (TMPDIR), put back afterwards.
class PrivateTempTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_systemTemp.isValid());
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_systemTemp.path()));
    }
    void TearDown() override
    {
        PrivateTemp::endSession();
        qputenv("TMPDIR", m_previousTmp);
    }

    QString usualFolder() const
    {
        return m_systemTemp.filePath(QStringLiteral("kivo-%1").arg(::geteuid()));
    }

    static mode_t modeOf(const QString& path)
    {
        struct stat info
        {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    }

    QTemporaryDir m_systemTemp;
    QByteArray m_previousTmp;
};

TEST_F(PrivateTempTest, FolderIsMadeForThisUserAlone)
{
    const QString folder = PrivateTemp::userFolder();
    EXPECT_EQ(folder, usualFolder() + QLatin1Char('/'));
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_TRUE(PrivateTemp::isPrivateFolder(folder));
    // Every temporary path of the builder starts there.
    EXPECT_EQ(Folders::tempFolder(), folder);
    EXPECT_EQ(TempFolder(), folder);
    EXPECT_TRUE(TempFileName(QStringLiteral("x.png")).startsWith(folder));
}

// What someone else may have left at the folder's usual name before the builder starts.
struct Prepared
{
    const char* name;
    void (*prepare)(const QString& usual, const QString& elsewhere);
    bool usable;
};

void PrintTo(const Prepared& prepared, std::ostream* out)
{
    *out << prepared.name;
}

class PreparedFolderTest : public PrivateTempTest, public testing::WithParamInterface<Prepared>
{};

TEST_P(PreparedFolderTest, OnlyAFolderOfOursIsUsed)
{
    const QString elsewhere = m_systemTemp.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    GetParam().prepare(usualFolder(), elsewhere);

    const QString folder = PrivateTemp::userFolder();
    EXPECT_EQ(folder == usualFolder() + QLatin1Char('/'), GetParam().usable)
        << folder.toStdString();
    EXPECT_TRUE(PrivateTemp::isPrivateFolder(folder)) << folder.toStdString();
    // Writing a scratch file never lands in what was prepared.
    QFile scratch(TempFileName(QStringLiteral("scratch.txt")));
    ASSERT_TRUE(scratch.open(QIODevice::WriteOnly));
    scratch.close();
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    AtTheUsualName, PreparedFolderTest,
    testing::Values(Prepared{"Nothing", [](const QString&, const QString&) {}, true},
                    Prepared{"OwnFolderOpenToOthers",
                             [](const QString& usual, const QString&) {
                                 QDir().mkpath(usual);
                                 ::chmod(QFile::encodeName(usual).constData(), 0777);
                             },
                             true},
                    Prepared{"LinkToAnotherFolder",
                             [](const QString& usual, const QString& elsewhere) {
                                 QFile::link(elsewhere, usual);
                             },
                             false},
                    // Closed and ours at its end, but a link can be turned elsewhere later.
                    Prepared{"LinkToAClosedFolderOfOurs",
                             [](const QString& usual, const QString& elsewhere) {
                                 ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
                                 QFile::link(elsewhere, usual);
                             },
                             false},
                    Prepared{"PlainFile",
                             [](const QString& usual, const QString&) {
                                 QFile file(usual);
                                 (void)file.open(QIODevice::WriteOnly);
                             },
                             false}),
    [](const testing::TestParamInfo<Prepared>& info) { return std::string(info.param.name); });

// A folder that anyone but its owner may enter or read is not private, whichever of those rights
// is open.
TEST_F(PrivateTempTest, FolderOpenToGroupOrOthersIsNotPrivate)
{
    const QString folder = m_systemTemp.filePath(QStringLiteral("checked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const mode_t mode : {mode_t(0750), mode_t(0705), mode_t(0701), mode_t(0710)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        QString why;
        EXPECT_FALSE(PrivateTemp::isPrivateFolder(folder, &why)) << std::oct << mode;
        EXPECT_EQ(why, folder + QStringLiteral(": is open to other users")) << std::oct << mode;
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    EXPECT_TRUE(PrivateTemp::isPrivateFolder(folder));
}

// A closed folder at the usual name that another user made (and may still write to) is never
// used. Only the superuser can hand a folder to someone else, so others skip this.
TEST_F(PrivateTempTest, AnotherUsersFolderAtTheUsualNameIsNotUsed)
{
    ASSERT_TRUE(QDir().mkpath(usualFolder()));
    const QByteArray native = QFile::encodeName(usualFolder());
    ASSERT_EQ(::chmod(native.constData(), 0700), 0);
    if (::chown(native.constData(), ::geteuid() + 1, uid_t(-1)) != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user";

    QString why;
    EXPECT_FALSE(PrivateTemp::isPrivateFolder(usualFolder(), &why));
    EXPECT_EQ(why, usualFolder() + QStringLiteral(": belongs to another user"));
    const QString folder = PrivateTemp::userFolder();
    EXPECT_NE(folder, usualFolder() + QLatin1Char('/'));
    EXPECT_TRUE(PrivateTemp::isPrivateFolder(folder)) << folder.toStdString();
}

TEST_F(PrivateTempTest, SessionFolderGoesWhenTheSessionEnds)
{
    const QString session = PrivateTemp::sessionFolder();
    EXPECT_TRUE(session.startsWith(PrivateTemp::userFolder()));
    EXPECT_TRUE(PrivateTemp::isPrivateFolder(session));
    const QString sub = PrivateTemp::sessionSubFolder(QStringLiteral("abc"));
    EXPECT_EQ(sub, session + QStringLiteral("abc/"));
    EXPECT_EQ(modeOf(sub), mode_t(0700));
    PrivateTemp::endSession();
    EXPECT_FALSE(QFileInfo::exists(session));
}

TEST_F(PrivateTempTest, StaleSessionsOfEndedProcessesAreRemovedAtTheNextStart)
{
    const QString user = PrivateTemp::userFolder();
    // A process that ran and ended, and one that still runs.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForFinished());
    const QString gone = user + PrivateTemp::sessionName(ended.processId());
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    const QString alive = user + PrivateTemp::sessionName(running.processId());
    // A pid that is reused: same number, another start time.
    const QString reused = user + QStringLiteral("run-%1-1").arg(running.processId());
    for (const QString& folder : {gone, alive, reused}) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/x")));
        QFile file(folder + QStringLiteral("/x/picture.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString unrelated = user + QStringLiteral("kivoundohistory");
    ASSERT_TRUE(QDir().mkpath(unrelated));

    PrivateTemp::sessionFolder();

    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_FALSE(QFileInfo::exists(reused));
    EXPECT_TRUE(QFileInfo::exists(alive + QStringLiteral("/x/picture.png")));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    running.kill();
    running.waitForFinished();
}

// A temporary folder the user may not write in: nothing can be made there, and the end of the
// session must not take the folder's other files with it.
TEST_F(PrivateTempTest, AnUnwritableTemporaryFolderLosesNothingAtTheEnd)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test makes the folder unwritable for another user, as the superuser";
    const QString shared = m_systemTemp.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString other = shared + QStringLiteral("/someone-elses-work.txt");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    // The temporary folder is closed to the other user; only a folder in it is open.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(shared, open));
    ASSERT_TRUE(QFile::setPermissions(m_systemTemp.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther));
    const QByteArray answer = testsupport::inLimitedChild({-1, true}, [&] {
        const QString folder = PrivateTemp::sessionFolder();
        PrivateTemp::endSession();
        return QFile::encodeName(folder);
    });
    EXPECT_FALSE(answer.startsWith('<')) << answer.toStdString();
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo(shared).isDir());
}

} // namespace

/*
 * Checks the plain-language reasons that whyNotWritable and copyReplacingFile give when a copy
 * cannot be made, and how withReason joins a message to its reason. The fixture builds a temporary
 * folder holding a source file, a one-byte plain file and an empty folder, and each test names
 * paths inside it. Expected messages carry those paths with native separators, as shown() produces
 * them. The parameterised case needs both functions to give the same reason for one target and
 * needs no file to appear there.
 */
#include "platform/FileProblems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kivo;

namespace {

class FileProblemsTest : public testing::Test
{
protected:
    // A failed ASSERT here stops the test before its body runs, so no test works with a half-built
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(write(QStringLiteral("source.bin"), "the program"));
        ASSERT_TRUE(write(QStringLiteral("plain"), "x"));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a-folder"))));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Messages name paths in this form, so the expected strings are built with it rather than with
    // path().
    QString shown(const QString& name) const { return QDir::toNativeSeparators(path(name)); }
    bool write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_dir;
};

// One unwritable target and the reason expected for it.
struct Problem
{
    const char* name;
    const char* target;
    const char* reason; // %1: the named path in the temporary folder
    // The path put into %1 can differ from the target. For "no/such/prog.exe", the message names
    // the missing folder "no/such".
    const char* named;
};

class CopyProblem : public FileProblemsTest, public testing::WithParamInterface<Problem>
{};

TEST_P(CopyProblem, SaysWhyInPlainWordsAndWritesNothing)
{
    const Problem problem = GetParam();
    const QString target = path(QString::fromLatin1(problem.target));
    const QString expected =
        QString::fromLatin1(problem.reason).arg(shown(QString::fromLatin1(problem.named)));
    EXPECT_EQ(whyNotWritable(target), expected);
    EXPECT_EQ(copyReplacingFile(path(QStringLiteral("source.bin")), target), expected);
    // For "a-folder" the folder is still there, but it is not a file, so this holds for every
    // case.
    EXPECT_FALSE(QFileInfo(target).isFile());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CopyProblem,
    testing::Values(
        Problem{"MissingFolder", "no/such/prog.exe", "the folder %1 does not exist", "no/such"},
        Problem{"FolderIsAFile", "plain/prog.exe", "%1 is a file, not a folder", "plain"},
        Problem{"TargetIsAFolder", "a-folder", "%1 is a folder", "a-folder"}),
    [](const testing::TestParamInfo<Problem>& info) { return std::string(info.param.name); });

TEST_F(FileProblemsTest, ReadOnlyPlacesAreNamedForUsersWhoAreNotTheSuperuser)
{
    // The superuser passes permission checks, so the read-only expectations below would not hold.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write anywhere";
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("plain")), QFileDevice::ReadOwner));
    EXPECT_EQ(whyNotWritable(path(QStringLiteral("plain"))),
              QStringLiteral("the file %1 is read-only").arg(shown(QStringLiteral("plain"))));
    // Read and enter rights without write let the folder be listed, but nothing can be made in it.
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("a-folder")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(whyNotWritable(path(QStringLiteral("a-folder/prog.exe"))),
              QStringLiteral("you may not write in the folder %1")
                  .arg(shown(QStringLiteral("a-folder"))));
    // Owner write is given back so the folder is in a normal state when the temporary folder is
    // removed.
    QFile::setPermissions(path(QStringLiteral("a-folder")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FileProblemsTest, MissingSourceIsNamed)
{
    EXPECT_EQ(copyReplacingFile(path(QStringLiteral("gone.bin")), path(QStringLiteral("out.bin"))),
              QStringLiteral("the file %1 does not exist").arg(shown(QStringLiteral("gone.bin"))));
}

TEST_F(FileProblemsTest, CopyReplacesAnExistingFile)
{
    // The old content is longer than the source, so an exact match below also proves the old tail
    // was cut off.
    ASSERT_TRUE(write(QStringLiteral("out.bin"), "an older and longer program"));
    // An empty string means the copy succeeded.
    EXPECT_EQ(
        copyReplacingFile(path(QStringLiteral("source.bin")), path(QStringLiteral("out.bin"))),
        QString());
    QFile copy(path(QStringLiteral("out.bin")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("the program"));
}

TEST_F(FileProblemsTest, MessagesEndWithTheirReason)
{
    EXPECT_EQ(withReason(QStringLiteral("The program could not be saved to /x/tip.exe"),
                         QStringLiteral("the folder /x does not exist")),
              QStringLiteral(
                  "The program could not be saved to /x/tip.exe: the folder /x does not exist."));
    // With an empty reason, only the full stop is added.
    EXPECT_EQ(withReason(QStringLiteral("It failed"), QString()), QStringLiteral("It failed."));
}

} // namespace

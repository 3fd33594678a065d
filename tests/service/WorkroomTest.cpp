/*
 * Tests the custom-function install files and the workroom service layer with Google Test. The
 * first three tests cover the tag format of install files, their write-and-read round trip, and
 * the folders that exportCustomFunction builds and importCustomFunction reads. The WorkroomTest
 * fixture points a WorkroomCustomFunctions at a local test::ServiceTestServer. It also redirects
 * the user store into a temporary folder and collects error reports instead of delivering them, so
 * each test can inspect the requests the server recorded and the reports raised. TimeLimitTest
 * reuses that fixture with two parameter cases to check the delayed time-limit post.
 */
#include "model/GlobalFunctionsU.h"
#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "service/InstallFile.h"
#include "service/WorkroomCustomFunctions.h"

#include "ServiceTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

#include <ostream>

namespace kivo {
namespace {

// Creates a single QCoreApplication on the first call and returns it after that. argc and argv are
// static because the application keeps using them for its whole lifetime. SetUp calls this so that
// timers and event processing have an application object.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "test_customfunctions";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// --- install files ---------------------------------------------------------------------------

TEST(InstallFileTest, IsOneLineOfTagsWithEscapedValues)
{
    // The expected text is one line. Angle brackets inside values come out as &le; and &ge;, the
    // CR LF pair in the description stays as it is, and the accented character is written as a
    // single byte.
    const QByteArray text = installFileText(
        TInstallDescription{QStringLiteral("4711-80-99999-0"), QStringLiteral("Check <mail>"),
                            QStringLiteral("Reads mail\r\nand sorts it \u00e9")});
    EXPECT_EQ(text, QByteArray("<KivoCustomFunctionInstallProject><GUID>4711-80-99999-0</GUID>"
                               "<Name>Check &le;mail&ge;</Name><Description>Reads mail\r\nand "
                               "sorts it \xe9</Description></KivoCustomFunctionInstallProject>"));
}

// Values containing brackets, a line break and a non-ASCII character must come back unchanged
// after writeInstallFile and readInstallFile. A file with a different root tag, and a path that
// does not exist, must both read as an empty optional.
TEST(InstallFileTest, WrittenFileReadsBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("install"));
    const TInstallDescription written{QStringLiteral("1-2-3-4"), QStringLiteral("<Name>"),
                                      QStringLiteral("two\r\nlines \u00fc")};
    writeInstallFile(path, written);
    const auto read = readInstallFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->GUID, written.GUID);
    EXPECT_EQ(read->Name, written.Name);
    EXPECT_EQ(read->Description, written.Description);

    QFile other(folder.filePath(QStringLiteral("other")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<KivoProject></KivoProject>");
    other.close();
    EXPECT_FALSE(readInstallFile(other.fileName()).has_value());
    EXPECT_FALSE(readInstallFile(folder.filePath(QStringLiteral("missing"))).has_value());
}

TEST(InstallFileTest, ExportWithoutPackageStillMakesTheFolderAndImportTwiceGivesTwo)
{
    QTemporaryDir folder;
    TCustomFunction function;
    function.GUID = QStringLiteral("77-1-2-3");
    function.Name = QStringLiteral("Zip");
    function.Description = QStringLiteral("Packs files");
    // Removes any package left over, so the first export runs without one and must still create
    // the folder and its install file.
    QFile::remove(packagePath(function.GUID));
    const QString exported = exportCustomFunction(function, folder.path());
    EXPECT_EQ(exported, folder.path() + QStringLiteral("/77-1-2-3/"));
    EXPECT_TRUE(QFile::exists(exported + QStringLiteral("install")));
    EXPECT_FALSE(QFile::exists(exported + QStringLiteral("77-1-2-3.bpl")));

    // With a downloaded package, the package travels along.
    {
        // Scoped so that the QFile is closed before the next export copies the package.
        QFile package(packagePath(function.GUID));
        ASSERT_TRUE(package.open(QIODevice::WriteOnly));
        package.write("binary");
    }
    exportCustomFunction(function, folder.path());
    EXPECT_TRUE(QFile::exists(exported + QStringLiteral("77-1-2-3.bpl")));
    // Removes the package again so that later tests start without it.
    QFile::remove(packagePath(function.GUID));

    // Fields that the install file does not carry come back as the defaults asserted below: Status
    // 0, Messages -1, zero time limit and elapsed time, and LastUpdate set to today. The parent
    // folder has no install file, so importing it yields nothing.
    const auto imported = importCustomFunction(exported);
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(imported->GUID, function.GUID);
    EXPECT_EQ(imported->Name, function.Name);
    EXPECT_EQ(imported->Description, function.Description);
    EXPECT_EQ(imported->Status, 0);
    EXPECT_EQ(imported->Messages, -1);
    EXPECT_EQ(imported->MaxTime, 0);
    EXPECT_EQ(imported->Time, QTime(0, 0, 0));
    EXPECT_EQ(imported->LastUpdate.date(), QDate::currentDate());
    EXPECT_FALSE(importCustomFunction(folder.path()).has_value());

    // A GUID containing a parent-directory step is expected to make export throw
    // std::runtime_error.
    function.GUID = QStringLiteral("../escape");
    EXPECT_THROW(exportCustomFunction(function, folder.path()), std::runtime_error);
}

// --- the workroom against a real service ----------------------------------------------------

class WorkroomTest : public ::testing::Test
{
protected:
    // The store path and the report hooks are set before any workroom call, so that saves land in
    // the temporary folder and reports collect in m_reports. The previous delivery flag and
    // observer are kept so that TearDown can restore them.
    void SetUp() override
    {
        application();
        UserStore::setDefaultPath(m_folder.filePath(QStringLiteral("registry.ini")));
        m_previousDelivery = setReportDelivery(false);
        m_previousObserver = setReportObserver(
            [this](const ExceptionReport& report) { m_reports.push_back(report); });
        m_workroom.setEndpoints(m_service.endpoints());
        m_workroom.setAccount(TCustomFunctionAccount{QStringLiteral("key-1"), QStringLiteral("Ann"),
                                                     QStringLiteral("Smith")});
    }
    // Restores the reporting hooks and clears the store path, so that later tests use the default
    // store.
    void TearDown() override
    {
        setReportObserver(m_previousObserver);
        setReportDelivery(m_previousDelivery);
        UserStore::setDefaultPath(QString());
    }

    // Name and Description come first and the GUID fourth, as the order at the end of the UI tests
    // shows. The first test's record uses the same GUID, 3-3-3-3.
    TCustomFunctionOrder order() const
    {
        return TCustomFunctionOrder{QStringLiteral("Send SMS"), QStringLiteral("Texts"), 5,
                                    QStringLiteral("3-3-3-3"), false};
    }

    // Declared first, so the temporary folder is destroyed last, after the server and the workroom
    // (members are destroyed in reverse order of declaration).
    QTemporaryDir m_folder;
    test::ServiceTestServer m_service;
    WorkroomCustomFunctions m_workroom;
    // Filled by the observer installed in SetUp, with one entry for each error report raised
    // during the test.
    std::vector<ExceptionReport> m_reports;
    ReportObserver m_previousObserver;
    bool m_previousDelivery = true;
};

// sendOrder must post to /newcf.php and then upload the project as the multipart field "file". The
// uploaded bytes must form a project document.
TEST_F(WorkroomTest, OrderPostsThenUploadsTheProjectAndTheRecordIsKept)
{
    TProject project;
    project.resetToNew();
    m_workroom.sendOrder(order(), project);
    const auto requests = m_service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/newcf.php");
    EXPECT_EQ(requests[1].path, "/uploadfile.php");
    const auto file = requests[1].files.find("file");
    ASSERT_NE(file, requests[1].files.end());
    EXPECT_TRUE(KivoProject::isProjectDocument(QByteArray::fromStdString(file->second.content)));
    // The snapshot was for the upload only.
    EXPECT_FALSE(QFileInfo::exists(TempFolder() + QStringLiteral("cfpf.kivo")));

    TCustomFunctionRecord record;
    record.GUID = QStringLiteral("3-3-3-3");
    record.Name = QStringLiteral("Send SMS");
    record.Status = 1;
    // appendRecord returns the new record's index, which is 0 for the first record.
    EXPECT_EQ(m_workroom.appendRecord(record), 0);
    EXPECT_EQ(m_workroom.currentCount(), 1);
    // Already in the store, before any close.
    EXPECT_EQ(loadCustomFunctions(UserStore()).CustomFunctions.at(0).GUID, record.GUID);
}

// A 500 answer to the order post must throw CustomFunctionServiceError carrying
// kConnectionMessage. It must also skip the upload, raise exactly one report tagged kOrderCallSite
// and add no record.
TEST_F(WorkroomTest, FailedOrderSaysAConnectionIsNeededAndReports)
{
    m_service.setPostStatus(500);
    TProject project;
    project.resetToNew();
    try {
        m_workroom.sendOrder(order(), project);
        FAIL() << "the order should have failed";
    } catch (const CustomFunctionServiceError& error) {
        EXPECT_STREQ(error.what(), WorkroomCustomFunctions::kConnectionMessage);
    }
    EXPECT_TRUE(m_service.requestsTo("/uploadfile.php").empty());
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0].callSite, WorkroomCustomFunctions::kOrderCallSite);
    EXPECT_EQ(m_workroom.currentCount(), 0);
}

TEST_F(WorkroomTest, MessageIsSignedSentWithItsFunctionAndKeptWhenThePostFails)
{
    TCustomFunction function;
    function.GUID = QStringLiteral("8-8-8-8");
    m_workroom.lists().appendCurrent(function);
    EXPECT_TRUE(m_workroom.sendMessage(0, QStringLiteral("Any news?")));
    const auto posts = m_service.requestsTo("/newmsg.php");
    ASSERT_EQ(posts.size(), 1u);
    // The body is URL-encoded. The title is the account's first and last name followed by a colon,
    // and the date is today's in ISO form.
    EXPECT_EQ(posts[0].body, "key=key-1&title=Ann%20Smith%3A&message=Any%20news%3F&date=" +
                                 QDate::currentDate().toString(Qt::ISODate).toStdString() +
                                 "&guid=8-8-8-8");

    // When the post is refused, sendMessage returns false but the message is still appended.
    // Messages holds the index of the last message, so after two sends it is 1 and the refused
    // message sits at ArrMessages[1]. An index that has no function also returns false.
    m_service.setPostStatus(503);
    EXPECT_FALSE(m_workroom.sendMessage(0, QStringLiteral("Hello?")));
    const TCustomFunction& kept = m_workroom.lists().CustomFunctions[0];
    ASSERT_EQ(kept.Messages, 1);
    EXPECT_EQ(kept.ArrMessages[1].Title, QStringLiteral("Ann Smith:"));
    EXPECT_EQ(kept.ArrMessages[1].Message_, QStringLiteral("Hello?"));
    EXPECT_FALSE(m_workroom.sendMessage(5, QStringLiteral("nobody")));
}

// The post goes out once, on the sixth tick after the last change; a failure is reported.
struct TimeLimitCase
{
    // Shown as the test name suffix and in failure output.
    const char* name;
    // HTTP status the test server answers the time-limit post with.
    int serviceStatus;
    // Value timeLimitPosted is expected to carry; when it is false, exactly one report is also
    // expected.
    bool delivered;
};

// Cases print as their names in test output.
void PrintTo(const TimeLimitCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// Combines the workroom fixture with a TimeLimitCase parameter.
class TimeLimitTest : public WorkroomTest, public ::testing::WithParamInterface<TimeLimitCase>
{};

TEST_P(TimeLimitTest, GoesOutOnceOnTheSixthTickAfterTheLastChange)
{
    m_service.setPostStatus(GetParam().serviceStatus);
    TCustomFunction function;
    function.GUID = QStringLiteral("8-8-8-8");
    m_workroom.lists().appendCurrent(function);
    std::optional<bool> posted;
    QObject::connect(&m_workroom, &WorkroomCustomFunctions::timeLimitPosted, &m_workroom,
                     [&](bool ok) { posted = ok; });
    QElapsedTimer clock;
    clock.start();
    // Two changes in a row: only the last value, 24, must be posted, and exactly once.
    m_workroom.changeTimeLimit(0, 10);
    m_workroom.changeTimeLimit(0, 24);
    EXPECT_EQ(m_workroom.lists().CustomFunctions[0].MaxTime, 24);
    EXPECT_TRUE(m_workroom.timeLimitPending());
    // Turns the event loop in 20 ms slices until the signal arrives or 15 seconds pass, so that
    // the workroom's timer can fire.
    while (!posted && clock.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(*posted, GetParam().delivered);
    // Six ticks of a second, give or take the event loop's granularity.
    EXPECT_GE(clock.elapsed(), 5800);
    EXPECT_FALSE(m_workroom.timeLimitPending());
    const auto posts = m_service.requestsTo("/updatecf.php");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "key=key-1&field=maxtime&value=24&guid=8-8-8-8");
    // A refused post must raise exactly one report, tagged kTimeLimitCallSite.
    EXPECT_EQ(m_reports.size(), GetParam().delivered ? 0u : 1u);
    if (!m_reports.empty()) {
        EXPECT_EQ(m_reports[0].callSite, WorkroomCustomFunctions::kTimeLimitCallSite);
    }
}

// The generator lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(Workroom, TimeLimitTest,
                         ::testing::Values(TimeLimitCase{"Delivered", 200, true},
                                           TimeLimitCase{"RefusedIsReported", 500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// save writes the lists and the account to the store set in SetUp. A separate workroom's load must
// then find the past function at index 0 and the account key.
TEST_F(WorkroomTest, LoadAndSaveGoThroughTheUsersStore)
{
    TCustomFunction function;
    function.GUID = QStringLiteral("1-1-1-1");
    m_workroom.lists().appendPast(function);
    m_workroom.save();
    WorkroomCustomFunctions again;
    again.load();
    EXPECT_EQ(again.lists().lastPast(), 0);
    EXPECT_EQ(again.account().AccountKey, QStringLiteral("key-1"));
}

} // namespace
} // namespace kivo

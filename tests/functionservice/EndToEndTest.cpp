// The builder's own custom functions client against the real kivo-service: a function is
// ordered with its project, taken up and answered on the developer page, and the builder's
// synchronisation brings status, labour time, messages and the package home.

#include "ServiceTestSupport.h"

#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "service/WorkroomCustomFunctions.h"

#include <QCoreApplication>
#include <QFile>

namespace kivo::servicetest {
namespace {

// Builds one QCoreApplication on the first call and hands back the same one afterwards. argc and
// argv are static because QCoreApplication keeps referring to them for its whole life; locals
// would go out of scope once the first SetUp returns.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "test_service";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class BuilderAgainstServiceTest : public ServiceTest
{
protected:
    // Order matters here. The application object must exist before any Qt networking runs. The
    // base SetUp must run before service() is used, and a fatal failure in it stops here, so no
    // endpoint is built from a service the base setup could not provide.
    void SetUp() override
    {
        application();
        ServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        // Points the user store into this test's temporary folder. TearDown resets it to an empty
        // path so later tests do not write there.
        UserStore::setDefaultPath(m_dir.filePath(QStringLiteral("registry.ini")));
        // setReportDelivery hands back the setting it replaces. That value is kept so TearDown can
        // put it back.
        m_previousDelivery = setReportDelivery(false);
        const QString queries = QStringLiteral("http://127.0.0.1:%1/").arg(service().httpPort());
        m_workroom.setEndpoints(ServiceEndpoints{
            QStringLiteral("https://127.0.0.1:%1/").arg(service().httpsPort()), queries,
            queries + QStringLiteral("cffiles/"), m_dir.filePath(QStringLiteral("cert.pem"))});
        // The two names given here form the title of the user's own message ("first last:") that
        // the second synchronisation reads back.
        m_workroom.setAccount(TCustomFunctionAccount{QString::fromStdString(service().accountKey()),
                                                     QStringLiteral("Ann"), QStringLiteral("Lee")});
    }
    // Restores the delivery setting saved in SetUp and clears the store path, so nothing of this
    // test's folder carries over.
    void TearDown() override
    {
        setReportDelivery(m_previousDelivery);
        UserStore::setDefaultPath(QString());
    }

    WorkroomCustomFunctions m_workroom;
    bool m_previousDelivery = true;
};

TEST_F(BuilderAgainstServiceTest, OrderProgressMessagesPackageAndClosingReachTheBuilder)
{
    const QString guid = QStringLiteral("4711-80-99999-0");
    // Removes any package left from an earlier run, so the file read at the end can only come from
    // this test's download.
    QFile::remove(packagePath(guid));

    // Ordered from the Functions dialog: order post, project upload, the record kept.
    TProject project;
    // resetToNew gives an empty project to upload with the order. The developer page check below
    // needs that upload to have happened.
    project.resetToNew();
    m_workroom.sendOrder(TCustomFunctionOrder{QStringLiteral("Export Grid"),
                                              QStringLiteral("Saves the grid\r\nas a spreadsheet"),
                                              10, guid, true},
                         project);
    // The local record mirrors the order by hand, with status 1 and the CRLF description.
    // appendRecord must return 0, so the record sits at the same position the service gives the
    // first listed function.
    TCustomFunctionRecord record;
    record.GUID = guid;
    record.Name = QStringLiteral("Export Grid");
    record.Description = QStringLiteral("Saves the grid\r\nas a spreadsheet");
    record.Status = 1;
    record.MaxTime = 10;
    record.AlertMe = true;
    ASSERT_EQ(m_workroom.appendRecord(record), 0);

    // The developers find the project on their page.
    const std::string page = service().get("/dev/");
    // Takes the first snapshot link on the developer page. An empty capture means the project
    // upload never reached the service.
    const auto link = QRegularExpression(R"re(href="(/dev/snapshot/\d+)")re")
                          .match(QString::fromStdString(page))
                          .captured(1);
    ASSERT_FALSE(link.isEmpty());
    EXPECT_TRUE(KivoProject::isProjectDocument(
        QByteArray::fromStdString(service().get(link.toStdString()))));

    // Taken up, with time spent; the user raises the time limit meanwhile.
    ASSERT_EQ(service().devPost("/dev/progress", {{"guid", guid.toStdString()},
                                                  {"status", "2"},
                                                  {"working", "on"},
                                                  {"time", "1:30:15"},
                                                  {"cost", "40.00"}}),
              303);
    // Raises the limit from 10 to 24 through the client directly. The first synchronisation must
    // then bring back 24, not the 10 the record was made with.
    m_workroom.client().postTimeLimit(guid, 24);

    // The first synchronisation must see a new time stamp, because the order, upload and progress
    // each changed the service, and it must apply the fetched list.
    SyncResult result = m_workroom.synchronise();
    EXPECT_TRUE(result.timeStampChanged);
    EXPECT_TRUE(result.listApplied);
    ASSERT_EQ(m_workroom.lists().CustomFunctions.size(), 1u);
    {
        const TCustomFunction& function = m_workroom.lists().CustomFunctions[0];
        EXPECT_EQ(function.GUID, guid);
        EXPECT_EQ(function.Status, 2);
        EXPECT_TRUE(function.Working);
        EXPECT_EQ(function.Time, QTime(1, 30, 15));
        EXPECT_EQ(function.MaxTime, 24);
        EXPECT_TRUE(function.AlertMe);
        EXPECT_EQ(function.Name, QStringLiteral("Export Grid"));
        // The CRLF in the ordered description comes back as a single space, because the list joins
        // lines.
        EXPECT_EQ(function.Description, QStringLiteral("Saves the grid as a spreadsheet"));
        // The message count is the highest message index, so -1 means none. After one message each
        // way it reads 1 for two entries.
        EXPECT_EQ(function.Messages, -1);
    }

    // A message each way and the finished package.
    ASSERT_TRUE(m_workroom.sendMessage(0, QStringLiteral("Can it keep the number formats?")));
    ASSERT_EQ(service().devPost("/dev/answer", {{"guid", guid.toStdString()},
                                                {"name", "Mia"},
                                                {"message", "Yes, and the dates too."}}),
              303);
    // Eleven bytes with an embedded NUL. The length constructor is needed, or the string would
    // stop at the NUL.
    const std::string package("BPL\0\x01package", 11);
    ASSERT_EQ(service().devUploadPackage(guid.toStdString(), package), 303);
    // A time of "2:00" is hours and minutes, so it reads back as QTime(2, 0, 0). Leaving out
    // "working" turns the working flag off.
    ASSERT_EQ(service().devPost("/dev/progress",
                                {{"guid", guid.toStdString()}, {"status", "3"}, {"time", "2:00"}}),
              303);

    result = m_workroom.synchronise();
    EXPECT_TRUE(result.listApplied);
    {
        const TCustomFunction& function = m_workroom.lists().CustomFunctions.at(0);
        EXPECT_EQ(function.Status, 3);
        EXPECT_FALSE(function.Working);
        EXPECT_EQ(function.Time, QTime(2, 0, 0));
        // A count of 1 means entries 0 and 1: the user's message first, then the developer's
        // answer.
        ASSERT_EQ(function.Messages, 1);
        EXPECT_EQ(function.ArrMessages[0].Title, QStringLiteral("Ann Lee:"));
        EXPECT_EQ(function.ArrMessages[0].Message_,
                  QStringLiteral("Can it keep the number formats?"));
        EXPECT_EQ(function.ArrMessages[1].Title, QStringLiteral("Mia:"));
        EXPECT_EQ(function.ArrMessages[1].Message_, QStringLiteral("Yes, and the dates too."));
        // The developer's answer carries no date of its own; the service dates it with the current
        // day.
        EXPECT_EQ(function.ArrMessages[1].Date_, QDate::currentDate());
        EXPECT_TRUE(function.NewMessages);
    }
    QFile downloaded(packagePath(guid));
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll().toStdString(), package);
    downloaded.close();

    // Nothing changed: nothing to fetch.
    EXPECT_FALSE(m_workroom.synchronise().timeStampChanged);

    // Closed: it moves to the past functions, and stays there.
    ASSERT_EQ(service().devPost("/dev/progress",
                                {{"guid", guid.toStdString()}, {"status", "4"}, {"time", "2:00"}}),
              303);
    // Status 4 closes the function. One synchronisation moves it out of the current list into the
    // past functions.
    result = m_workroom.synchronise();
    EXPECT_EQ(result.movedToPast, 1);
    EXPECT_TRUE(m_workroom.lists().CustomFunctions.empty());
    ASSERT_EQ(m_workroom.lists().PastCustomFunctions.size(), 1u);
    EXPECT_EQ(m_workroom.lists().PastCustomFunctions[0].GUID, guid);

    // An answer after closing must not bring the function back into the current list on the next
    // synchronisation.
    ASSERT_EQ(service().devPost("/dev/answer", {{"guid", guid.toStdString()},
                                                {"name", "Mia"},
                                                {"message", "Thanks for ordering."}}),
              303);
    m_workroom.synchronise();
    EXPECT_TRUE(m_workroom.lists().CustomFunctions.empty());
    EXPECT_EQ(m_workroom.lists().PastCustomFunctions.size(), 1u);
    // Cleans up the downloaded package so later runs start without it.
    QFile::remove(packagePath(guid));
}

} // namespace
} // namespace kivo::servicetest

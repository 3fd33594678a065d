/*
 * Tests the network steps (email, FTP upload, HTTP download, values read from the internet, and
 * web pictures) against real local servers. NetworkSteps gives each test a temporary folder, a
 * host with item values and a run() that runs steps as one button event. Mail tests share an SMTP
 * server made for each test, while FTP and HTTP tests start their own server. Checks cover what
 * reached the server or disk, the failure reasons, passwords kept out of step values, and
 * downloads that leave neither a partial file nor a changed target behind.
 */
#include "EngineTestSupport.h"
#include "FtpTestServer.h"
#include "HttpTestServer.h"

#include "../reporting/SmtpTestServer.h"

#include "engine/StepContext.h"
#include "engine/StepError.h"
#include "engine/ValueSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace kivo::enginetest {
namespace {

using mailtest::LocalPort;
using mailtest::SmtpTestServer;

class NetworkSteps : public testing::Test
{
protected:
    NetworkSteps()
        : project(projectWith({"MainWindow"}, {{"MainWindow", "Name", kItemTextField},
                                               {"MainWindow", "Picture", kItemImage}})),
          settings(settingsIn(folder))
    {
        host.addItem("MainWindow", "Name", {"Ann", std::nullopt, {}, {}});
        host.addItem("MainWindow", "Picture", {"", std::nullopt, {}, {}});
        // Chosen and Sender exist only on the host, not in the project, and they are still read as
        // component values. Chosen holds the path of a file an attachment slot reads.
        host.addItem("MainWindow", "Chosen", {path("chosen.txt"), std::nullopt, {}, {}});
        host.addItem("MainWindow", "Sender",
                     {QString::fromUtf8("Änne Müller <ann@example.org>"), std::nullopt, {}, {}});
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& file) const
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    QStringList files() const
    {
        // Hidden files are listed too, so a leftover hidden temporary download would show up.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    EventResult run(std::vector<TKivoAction> actions)
    {
        StepRunner runner(project, host, settings);
        return runner.runEvent("MainWindow", buttonWith(std::move(actions)), 12);
    }
    static QString reasonOf(const EventResult& result)
    {
        return result.failure() ? result.failure()->reason : QStringLiteral("no failure");
    }
    static TKivoAction download(const QString& address, const QString& destination)
    {
        TKivoAction action = step(kActionDownloadFile);
        setDirect(action, 1, address);
        setDirect(action, 2, destination);
        return action;
    }

    QTemporaryDir folder;
    RecordingHost host;
    TProject project;
    EngineSettings settings;
};

// --- mail ---------------------------------------------------------------------------------

class MailSteps : public NetworkSteps
{
protected:
    // Slots 1 to 7 hold the recipient, the sender (read from the Sender item), a subject with a
    // reference, the server, the user, the password and the port.
    TKivoAction mail(const QString& password, bool ssl = false)
    {
        TKivoAction action = step(kActionEmailData);
        setDirect(action, 1, "friend@example.org");
        setFromComponent(action, 2, "MainWindow.Sender");
        setDirect(action, 3, QString::fromUtf8("Grüße from [[MainWindow.Name]]"));
        setDirect(action, 4, "127.0.0.1");
        setDirect(action, 5, SmtpTestServer::kUser);
        setDirect(action, 6, password);
        setDirect(action, 7, QString::number(server.port()));
        action.ParamsS.insert("Param13", "Hello,\r\nthis is [[MainWindow.Name]].\r\n");
        // Param13b is "0" when ssl is requested and "1" otherwise.
        action.ParamsS.insert("Param13b", ssl ? "0" : "1");
        TValueSlot fromItem;
        fromItem.source = kSourceComponent;
        fromItem.value = "MainWindow.Chosen";
        // Param15b lists the attachments with "||||" after each one: a fixed path, then a slot
        // that reads its path from the Chosen item.
        action.ParamsS.insert("Param15b",
                              path("report.csv") + "||||" + encodeAttachment(fromItem) + "||||");
        return action;
    }

    SmtpTestServer server;
};

TEST_F(MailSteps, SendsWithLoginBodyReferencesAndAnAttachment)
{
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    write("report.csv", "a;b\r\n1;2\r\n");
    write("chosen.txt", "picked by the user");
    const EventResult result = run({mail(QString::fromUtf8(SmtpTestServer::kPassword))});
    ASSERT_EQ(reasonOf(result), "no failure");

    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject sent = mails.first();
    EXPECT_EQ(sent["login"].toString(), SmtpTestServer::kUser);
    EXPECT_EQ(sent["mail_from"].toString(), "ann@example.org");
    EXPECT_EQ(sent["from_name"].toString(), QString::fromUtf8("Änne Müller"));
    EXPECT_EQ(sent["from_address"].toString(), "ann@example.org");
    EXPECT_EQ(sent["rcpt_tos"].toArray().first().toString(), "friend@example.org");
    EXPECT_EQ(sent["subject"].toString(), QString::fromUtf8("Grüße from Ann"));
    EXPECT_EQ(sent["body"].toString().replace("\r\n", "\n"), "Hello,\nthis is Ann.\n");
    const QString raw = sent["raw"].toString();
    EXPECT_TRUE(raw.contains("\r\nMessage-ID: <")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("filename=\"report.csv\"")) << raw.toStdString();
    // Attachments must appear base64-encoded in the raw message, so their encoded bytes are
    // searched for.
    EXPECT_TRUE(raw.contains(QByteArray("a;b\r\n1;2\r\n").toBase64())) << raw.toStdString();
    EXPECT_TRUE(raw.contains("filename=\"chosen.txt\"")) << raw.toStdString();
    EXPECT_TRUE(raw.contains(QByteArray("picked by the user").toBase64())) << raw.toStdString();
    // The password is not written to the trace or the step's values.
    EXPECT_FALSE(
        result.steps.front().values.contains(QString::fromUtf8(SmtpTestServer::kPassword)));
}

TEST_F(MailSteps, AWrongPasswordFailsAndSendsNothing)
{
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    write("report.csv", "x");
    write("chosen.txt", "x");
    const EventResult result = run({mail("wrong")});
    EXPECT_TRUE(reasonOf(result).startsWith("Sending the email through 127.0.0.1 failed:"))
        << reasonOf(result).toStdString();
    EXPECT_TRUE(server.mails().isEmpty());
}

TEST_F(MailSteps, SslIsRequiredWhenTheStepAsksForIt)
{
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    write("report.csv", "x");
    write("chosen.txt", "x");
    // The test server offers no encryption: a step that wants SSL must not send in the clear.
    const EventResult result = run({mail(QString::fromUtf8(SmtpTestServer::kPassword), true)});
    EXPECT_NE(result.failure(), nullptr);
    EXPECT_TRUE(server.mails().isEmpty());
}

// Only chosen.txt is written, so report.csv is missing and the step must fail before anything is
// sent.
TEST_F(MailSteps, AMissingAttachmentFailsBeforeConnecting)
{
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    write("chosen.txt", "x");
    const EventResult result = run({mail(QString::fromUtf8(SmtpTestServer::kPassword))});
    EXPECT_EQ(reasonOf(result), "The attachment " + path("report.csv") + " cannot be found.");
    EXPECT_TRUE(server.mails().isEmpty());
}

// --- FTP ----------------------------------------------------------------------------------

TKivoAction ftpUpload(const FtpTestServer& server, const QString& password, const QString& file)
{
    // Slot 1 is host:port, slots 2 and 3 are the login, slot 4 is the local file, slot 5 the
    // remote folder and slot 6 the remote name, which contains a reference.
    TKivoAction action = step(kActionUploadFtp);
    setDirect(action, 1, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    setDirect(action, 2, FtpTestServer::kUser);
    setDirect(action, 3, password);
    setDirect(action, 4, file);
    setDirect(action, 5, "incoming/daily");
    setDirect(action, 6, "report [[MainWindow.Name]].csv");
    return action;
}

TEST_F(NetworkSteps, UploadsToAnFtpServerCreatingTheFolders)
{
    FtpTestServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    write("report.csv", "1;2;3\r\n");
    const EventResult result =
        run({ftpUpload(server, QString::fromUtf8(FtpTestServer::kPassword), path("report.csv"))});
    ASSERT_EQ(reasonOf(result), "no failure");
    // The folders incoming/daily did not exist and must be created. [[MainWindow.Name]] becomes
    // Ann in the file name.
    EXPECT_EQ(read(server.root() + "/incoming/daily/report Ann.csv"), "1;2;3\r\n");
    // The third value, the password, is recorded masked.
    EXPECT_EQ(result.steps.front().values.at(2), "********");
}

TEST_F(NetworkSteps, FtpUploadWithAWrongPasswordFails)
{
    FtpTestServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    write("report.csv", "x");
    write("chosen.txt", "x");
    const EventResult result = run({ftpUpload(server, "wrong", path("report.csv"))});
    EXPECT_TRUE(reasonOf(result).startsWith(
        QStringLiteral("Uploading to 127.0.0.1:%1 failed:").arg(server.port())))
        << reasonOf(result).toStdString();
    // With a failed login no remote folder may be created.
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/incoming"));
}

// --- downloads ----------------------------------------------------------------------------

TEST_F(NetworkSteps, DownloadsAFileFollowingRedirects)
{
    HttpTestServer server;
    const EventResult result = run({download(server.url("/file.bin"), path("file.bin")),
                                    download(server.url("/moved"), path("moved.txt"))});
    ASSERT_EQ(reasonOf(result), "no failure");
    EXPECT_EQ(read(path("file.bin")), QByteArray("\x00\x01\x02"
                                                 "binary\xff",
                                                 10));
    // /moved redirects to /value.txt, so the saved file holds that page's text.
    EXPECT_EQ(read(path("moved.txt")), "name=Ann;age=3\r\n");
}

struct DownloadFailure
{
    std::string name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const DownloadFailure& c, std::ostream* out) { *out << c.name; }
    const char* page; // nullptr: a port where nothing listens
    // Largest number of bytes a download may have. 1 << 30 is far above every test page, so those
    // cases never reach the limit.
    qint64 limit;
    QString reasonStart;
};

class DownloadFailures : public NetworkSteps, public testing::WithParamInterface<DownloadFailure>
{};

TEST_P(DownloadFailures, KeepTheExistingFileAndLeaveNoPartialFile)
{
    HttpTestServer server;
    LocalPort closed(false);
    // The limit is set before run() builds its runner from these settings.
    settings.maxDownloadBytes = GetParam().limit;
    write("target.txt", "previous content");
    // A null page means the address points at a local port where nothing listens, so the
    // connection is refused.
    const QString address = GetParam().page
                                ? server.url(GetParam().page)
                                : QStringLiteral("http://127.0.0.1:%1/x").arg(closed.port());
    const EventResult result = run({download(address, path("target.txt"))});
    EXPECT_TRUE(reasonOf(result).contains(GetParam().reasonStart))
        << reasonOf(result).toStdString();
    EXPECT_EQ(read(path("target.txt")), "previous content");
    // Only the original file may remain: a failed download must leave no partial or temporary file
    // in the folder.
    EXPECT_EQ(files(), QStringList({"target.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Bad, DownloadFailures,
                         testing::Values(DownloadFailure{"NotFound", "/missing", qint64(1) << 30,
                                                         "The server answered with the error 404."},
                                         DownloadFailure{"ConnectionRefused", nullptr,
                                                         qint64(1) << 30, "Downloading http://"},
                                         DownloadFailure{"AnnouncedSizeTooLarge", "/big", 1000,
                                                         "The file is larger than 1 KB."},
                                         DownloadFailure{"UnannouncedSizeTooLarge", "/unannounced",
                                                         1000, "The file is larger than 1 KB."}),
                         NameOf());

TEST_F(NetworkSteps, DownloadIntoAMissingFolderFails)
{
    HttpTestServer server;
    const EventResult result = run({download(server.url("/file.bin"), path("no/file.bin"))});
    // The reason names the missing folder, not the file.
    EXPECT_EQ(reasonOf(result), "The folder " + path("no") + " does not exist.");
}

// --- internet values ----------------------------------------------------------------------

TEST_F(NetworkSteps, InternetFilesGiveValues)
{
    HttpTestServer server;
    TKivoAction show = step(kActionDisplayMessage);
    // Keeps only the text between "name=" and the next ";", so "name=Ann;age=3" gives "Ann".
    TValueSlot slot = locationSlot(kSourceInternet, server.url("/value.txt"));
    slot.subTextOnly = true;
    slot.startAtBeginning = false;
    slot.startAfterText = "name=";
    slot.copyToEnd = false;
    slot.stopAtText = ";";
    writeValueSlot(show, 1, slot);
    TKivoAction missing = step(kActionDisplayMessage);
    setFromLocation(missing, 1, kSourceInternet, server.url("/missing"));
    const EventResult result = run({show, missing});
    EXPECT_EQ(host.calls, QStringList({"message:Ann"}));
    // The second step fails on its 404 after the first message has already been shown, so exactly
    // one message is recorded.
    EXPECT_TRUE(reasonOf(result).endsWith("The server answered with the error 404."));
}

// Reads the picture while the widget would load it.
class PictureHost : public RecordingHost
{
public:
    QByteArray pictureBytes;

    // Reads the file while the request is being handled, since the engine removes its downloaded
    // copy afterwards.
    HostResult runItemAction(const ItemActionRequest& request) override
    {
        QFile file(request.values.value(0));
        if (file.open(QIODevice::ReadOnly))
            pictureBytes = file.readAll();
        return RecordingHost::runItemAction(request);
    }
};

TEST_F(NetworkSteps, PicturesFromTheWebReachTheWidgetAsLocalFiles)
{
    HttpTestServer server;
    PictureHost pictures;
    // The new host needs the same items as the fixture's host, or the Picture item would not be
    // found.
    pictures.items = host.items;
    TKivoAction load = itemStep(kActionImageLoad, "MainWindow", "Picture");
    setDirect(load, 1, server.url("/file.bin"));
    StepRunner runner(project, pictures, settings);
    const EventResult result = runner.runEvent("MainWindow", buttonWith({load}), 12);
    ASSERT_EQ(reasonOf(result), "no failure");
    ASSERT_EQ(pictures.itemActions.size(), 1u);
    // The widget must receive the path of a local file holding exactly the bytes of the web page.
    EXPECT_EQ(pictures.pictureBytes, QByteArray("\x00\x01\x02"
                                                "binary\xff",
                                                10));
    // The downloaded copy is gone once the widget has it.
    EXPECT_FALSE(QFileInfo::exists(pictures.itemActions.front().values.value(0)));
}

} // namespace
} // namespace kivo::enginetest

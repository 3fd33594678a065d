// kivo-service as the builder and the service's developers meet it: a real process on
// 127.0.0.1, posts over verified TLS, queries and the developer page over HTTP.

#include "ServiceTestSupport.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace kivo::servicetest {
namespace {

// The day in yyyy-MM-dd form, as the list shows dates.
std::string today()
{
    return QDate::currentDate().toString("yyyy-MM-dd").toStdString();
}

TEST_F(ServiceTest, FirstStartMakesCertificateKeyAndAccountAndLaterStartsKeepEverything)
{
    const QString certificate = m_dir.filePath("cert.pem");
    const QString key = m_dir.filePath("key.pem");
    ASSERT_TRUE(QFile::exists(certificate));
    ASSERT_TRUE(QFile::exists(key));
    // The private key is the owner's alone.
    EXPECT_EQ(QFileInfo(key).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(service().output().contains("Made the first account"));
    EXPECT_TRUE(service().output().contains("(made now)"));
    // Verified TLS with the made certificate as the only trust anchor.
    EXPECT_EQ(service().post("/newcf.php", {}), 400);

    service().orderWithProject("1-2-3-4", "Kept");
    const std::string list = service().list();
    const std::string stamp = service().timeStamp();
    QFile file(certificate);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray firstCertificate = file.readAll();
    const std::string firstKey = service().accountKey();
    // Ends the first process so the second can use the same folder and ports.
    m_service.reset();

    ServiceProcess again(m_dir.path(), firstKey);
    ASSERT_TRUE(again.ready()) << again.output().toStdString();
    // The key was shown once, when it was made; it stays valid without being shown again.
    EXPECT_FALSE(again.output().contains(QString::fromStdString(firstKey)));
    EXPECT_FALSE(again.output().contains("(made now)"));
    // List and time stamp survive the restart unchanged, and so does the certificate file, which
    // is not made again.
    EXPECT_EQ(again.list(), list);
    EXPECT_EQ(again.timeStamp(), stamp);
    QFile reread(certificate);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    EXPECT_EQ(reread.readAll(), firstCertificate);
}

TEST_F(ServiceTest, NewOrderIsListedWithStatusOneOnceItsProjectHasArrived)
{
    const std::string emptyStamp = service().timeStamp();
    // The empty list is just the count line, with -1 as the highest index.
    EXPECT_EQ(service().list(), "CustomFunctions[[[-1]]]\n");

    // The CRLF in the description comes back as a space in the list below.
    ASSERT_EQ(service().order("4711-80-99999-0", "Add Numbers", "Adds two numbers\r\nand more"),
              200);
    const std::string orderedStamp = service().timeStamp();
    EXPECT_NE(orderedStamp, emptyStamp);
    // The builder keeps its record only when the upload succeeded too; listing the order before
    // would shift every later position of the builder's list.
    EXPECT_EQ(service().list(), "CustomFunctions[[[-1]]]\n");

    ASSERT_EQ(service().upload("4711-80-99999-0"), 200);
    // The upload moves the time stamp a second time, apart from the one the order moved.
    EXPECT_NE(service().timeStamp(), orderedStamp);
    // Each line is a name with the function's index, then its value in triple brackets. A new
    // function starts with status 1, zero time and cost, and the order's alert flag and time
    // limit.
    EXPECT_EQ(service().list(), "CustomFunctions[[[0]]]\n"
                                "CF_Status0[[[1]]]\n"
                                "CF_LastUpdate0[[[" +
                                    today() +
                                    "]]]\n"
                                    "CF_Name0[[[Add Numbers]]]\n"
                                    "CF_Description0[[[Adds two numbers and more]]]\n"
                                    "CF_Working0[[[FALSE]]]\n"
                                    "CF_Time0[[[00:00:00]]]\n"
                                    "CF_Cost0[[[0.00]]]\n"
                                    "CF_AlertMe0[[[TRUE]]]\n"
                                    "CF_MaxTime0[[[10]]]\n"
                                    "CF_Messages0[[[-1]]]\n");
}

TEST_F(ServiceTest, FunctionsAreListedInOrderingOrderAndStampsStayWhenNothingChanged)
{
    for (int i = 0; i < 12; ++i)
        service().orderWithProject("1-2-3-" + std::to_string(i), "Function " + std::to_string(i));
    const std::string stamp = service().timeStamp();
    std::string list = service().list();
    // Twelve functions give a highest index of 11. Index i holds the i-th function ordered.
    EXPECT_EQ(takeValue(list, "CustomFunctions"), "11");
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(takeValue(list, "CF_Status" + n), "1");
        EXPECT_EQ(takeValue(list, "CF_Name" + n), "Function " + n);
    }
    // Reading the list does not move the time stamp.
    EXPECT_EQ(service().timeStamp(), stamp);
}

// One change of the service: what it does, and an entry the list shows after it.
struct ChangeCase
{
    const char* name;
    std::function<int(ServiceProcess&)> change;
    // Entries the list must show afterwards, by line name. An empty set checks only the time
    // stamp.
    std::vector<std::pair<std::string, std::string>> listed;
};

void PrintTo(const ChangeCase& change, std::ostream* out)
{
    *out << change.name;
}

class ServiceChangeTest : public ServiceTest, public ::testing::WithParamInterface<ChangeCase>
{};

TEST_P(ServiceChangeTest, MovesTheTimeStampOnAndShowsInTheList)
{
    service().orderWithProject("10-20-30-40", "Sort List");
    const std::string before = service().timeStamp();
    // The developer page's forms answer by sending the browser back to the page.
    const int expected = std::string(GetParam().name).starts_with("Dev") ? 303 : 200;
    ASSERT_EQ(GetParam().change(service()), expected);
    EXPECT_NE(service().timeStamp(), before);
    std::string list = service().list();
    for (const auto& [key, value] : GetParam().listed)
        EXPECT_EQ(takeValue(list, key), value) << key;
}

const ChangeCase kChanges[] = {
    {"TimeLimit",
     [](ServiceProcess& s) {
         // The time limit is the only field updatecf.php changes; see TimeLimitOfOtherField.
         return s.post("/updatecf.php", {{"key", s.accountKey()},
                                         {"field", "maxtime"},
                                         {"value", "12"},
                                         {"guid", "10-20-30-40"}});
     },
     {{"CF_MaxTime0", "12"}}},
    {"UserMessage",
     [](ServiceProcess& s) {
         // A message count of "0" means one message, at index 0. The date is kept as sent in
         // yyyy-MM-dd form.
         return s.post("/newmsg.php", {{"key", s.accountKey()},
                                       {"title", "Ann Lee:"},
                                       {"message", "Can it sort by date?"},
                                       {"date", "2026-12-01"},
                                       {"guid", "10-20-30-40"}});
     },
     {{"CF_Messages0", "0"},
      {"CF_Title0_0", "Ann Lee:"},
      {"CF_Message_0_0", "Can it sort by date?"},
      {"CF_Date_0_0", "2026-12-01"}}},
    {"UserMessageInLocalDateFormat",
     [](ServiceProcess& s) {
         // A date not in yyyy-MM-dd form is not kept; the message is dated with the current day
         // instead.
         return s.post("/newmsg.php", {{"key", s.accountKey()},
                                       {"title", "Ann Lee:"},
                                       {"message", "Thanks"},
                                       {"date", "12/13/2026"},
                                       {"guid", "10-20-30-40"}});
     },
     {{"CF_Messages0", "0"}, {"CF_Date_0_0", today()}}},
    {"DevProgress",
     [](ServiceProcess& s) {
         // "1:30:15" is listed zero-padded as 01:30:15, and "on" sets working to TRUE.
         return s.devPost("/dev/progress", {{"guid", "10-20-30-40"},
                                            {"status", "2"},
                                            {"working", "on"},
                                            {"time", "1:30:15"},
                                            {"cost", "45.00"}});
     },
     {{"CF_Status0", "2"},
      {"CF_Working0", "TRUE"},
      {"CF_Time0", "01:30:15"},
      {"CF_Cost0", "45.00"}}},
    {"DevProgressLongLabour",
     [](ServiceProcess& s) {
         // Thirty hours do not fit a time of day, so the list caps the time at 23:59:59. Without a
         // working field, working reads FALSE.
         return s.devPost(
             "/dev/progress",
             {{"guid", "10-20-30-40"}, {"status", "3"}, {"time", "30:00:00"}, {"cost", "900"}});
     },
     // The builder holds the labour time as a time of day.
     {{"CF_Status0", "3"}, {"CF_Working0", "FALSE"}, {"CF_Time0", "23:59:59"}}},
    {"DevAnswer",
     [](ServiceProcess& s) {
         // The answer's title is the developer's name with a colon, and its date is the current
         // day.
         return s.devPost("/dev/answer", {{"guid", "10-20-30-40"},
                                          {"name", "Mia"},
                                          {"message", "Yes, by any column.\nTry it."}});
     },
     {{"CF_Messages0", "0"},
      {"CF_Title0_0", "Mia:"},
      // The builder joins the lines of the answer: a line break goes out as a space.
      {"CF_Message_0_0", "Yes, by any column. Try it."},
      {"CF_Date_0_0", today()}}},
    {"DevPackage", [](ServiceProcess& s) { return s.devUploadPackage("10-20-30-40", "PKG"); }, {}},
};

INSTANTIATE_TEST_SUITE_P(Changes, ServiceChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceTest, UploadedPackageIsServedInThePackageFolder)
{
    service().orderWithProject("5-6-7-8", "Zip Files");
    int status = 0;
    service().get("/cffiles/5-6-7-8.bpl", &status);
    EXPECT_EQ(status, 404);

    // Ten bytes with a NUL and a 0xff, so any text handling of the upload would change what comes
    // back.
    const std::string package("MZ\0\x01binary\xff", 10);
    ASSERT_EQ(service().devUploadPackage("5-6-7-8", package), 303);
    EXPECT_EQ(service().get("/cffiles/5-6-7-8.bpl", &status), package);
    EXPECT_EQ(status, 200);
    // A newer upload replaces it.
    ASSERT_EQ(service().devUploadPackage("5-6-7-8", "v2"), 303);
    EXPECT_EQ(service().get("/cffiles/5-6-7-8.bpl"), "v2");
}

TEST_F(ServiceTest, MessageGoesToTheFunctionItNamesElseToTheNewest)
{
    service().orderWithProject("1-1-1-1", "First");
    service().orderWithProject("2-2-2-2", "Second");
    // Adds a guid field only when one is given, to test both ways a message finds its function.
    const auto send = [this](const std::string& text, const char* guid) {
        Fields fields{{"key", service().accountKey()},
                      {"title", "Ann Lee:"},
                      {"message", text},
                      {"date", "2026-12-13"}};
        if (guid)
            fields.emplace_back("guid", guid);
        return service().post("/newmsg.php", fields);
    };
    ASSERT_EQ(send("About the first", "1-1-1-1"), 200);
    // With no guid the message goes to the newest function, 2-2-2-2 at index 1.
    ASSERT_EQ(send("Which one?", nullptr), 200);
    std::string list = service().list();
    EXPECT_EQ(takeValue(list, "CF_Messages0"), "0");
    EXPECT_EQ(takeValue(list, "CF_Message_0_0"), "About the first");
    EXPECT_EQ(takeValue(list, "CF_Messages1"), "0");
    EXPECT_EQ(takeValue(list, "CF_Message_1_0"), "Which one?");
}

TEST_F(ServiceTest, ClosedFunctionIsListedOnceThenLeavesTheList)
{
    service().orderWithProject("1-1-1-1", "First");
    service().orderWithProject("2-2-2-2", "Second");
    // Status 4 closes 1-1-1-1 while 2-2-2-2 stays open.
    ASSERT_EQ(service().devPost("/dev/progress",
                                {{"guid", "1-1-1-1"}, {"status", "4"}, {"time", "0:10:00"}}),
              303);

    // The first read still lists the closed function, with status 4, so the builder can see it
    // close.
    std::string list = service().list();
    EXPECT_EQ(takeValue(list, "CustomFunctions"), "1");
    EXPECT_EQ(takeValue(list, "CF_Status0"), "4");
    EXPECT_EQ(takeValue(list, "CF_Status1"), "1");

    // The builder has now moved it to its past functions; its positions shifted up.
    list = service().list();
    EXPECT_EQ(takeValue(list, "CustomFunctions"), "0");
    EXPECT_EQ(takeValue(list, "CF_Name0"), "Second");
    // And it cannot be reopened behind the builder's back.
    const std::string stamp = service().timeStamp();
    // Reopening a closed function gets 409 and leaves the time stamp alone.
    EXPECT_EQ(
        service().devPost("/dev/progress", {{"guid", "1-1-1-1"}, {"status", "2"}, {"time", "0"}}),
        409);
    EXPECT_EQ(service().timeStamp(), stamp);
}

TEST_F(ServiceTest, ValuesThatLookLikeTheListFormatReadBackUnchanged)
{
    const std::string name = "Grüße [[[x]]] CF_Status0[[[4]]]";
    const std::string description = "CF_Name0[[[evil]]] and ]]]] end";
    ASSERT_EQ(service().order("9-9-9-9", name, description), 200);
    ASSERT_EQ(service().upload("9-9-9-9"), 200);
    std::string list = service().list();
    EXPECT_EQ(takeValue(list, "CustomFunctions"), "0");
    EXPECT_EQ(takeValue(list, "CF_Status0"), "1");
    // A run of "]]]" cannot stand in a value, nor a "]" at its end: a space breaks them up,
    // nothing else changes.
    EXPECT_EQ(takeValue(list, "CF_LastUpdate0"), today());
    // Each "]]]" becomes "]] ]", and a value ending in "]" gets a space after it. So "[[[4]]]"
    // turns into "[[[4]] ] ".
    EXPECT_EQ(takeValue(list, "CF_Name0"), "Grüße [[[x]] ] CF_Status0[[[4]] ] ");
    // "]]]]" becomes "]] ]]": the first three are broken up, and the fourth joins the break
    // without forming a new run.
    EXPECT_EQ(takeValue(list, "CF_Description0"), "CF_Name0[[[evil]] ] and ]] ]] end");
}

TEST_F(ServiceTest, LongDescriptionsAndMessagesAreAccepted)
{
    const std::string description(200000, 'd');
    ASSERT_EQ(service().order("3-3-3-3", "Big", description), 200);
    // A 5 MiB project upload is accepted, well under the 65 MiB that OversizedUpload shows is
    // refused.
    ASSERT_EQ(service().upload("3-3-3-3", std::string(5 * 1024 * 1024, 'p')), 200);
    std::string list = service().list();
    EXPECT_EQ(takeValue(list, "CF_Description0"), description);
}

// A bad request: its status, and nothing changes.
struct BadCase
{
    const char* name;
    std::function<int(ServiceProcess&)> send;
    int status;
};

void PrintTo(const BadCase& bad, std::ostream* out)
{
    *out << bad.name;
}

class ServiceBadRequestTest : public ServiceTest, public ::testing::WithParamInterface<BadCase>
{};

TEST_P(ServiceBadRequestTest, IsRefusedAndChangesNothing)
{
    service().orderWithProject("10-20-30-40", "Sort List");
    const std::string stamp = service().timeStamp();
    const std::string list = service().list();
    const std::string page = service().get("/dev/");

    // Whatever the status, time stamp, list and developer page must all read back exactly as
    // before.
    EXPECT_EQ(GetParam().send(service()), GetParam().status);

    EXPECT_EQ(service().timeStamp(), stamp);
    EXPECT_EQ(service().list(), list);
    EXPECT_EQ(service().get("/dev/"), page);
}

// Drops the field named by without, if any. The order of the fields matters: index 3 is maxtime,
// which OrderWithWordForHours overwrites.
Fields orderFields(const std::string& key, const char* without = nullptr)
{
    Fields fields{{"key", key},     {"name", "Other"},   {"description", "d"},
                  {"maxtime", "5"}, {"guid", "7-7-7-7"}, {"alert", "false"}};
    std::erase_if(fields, [&](const auto& field) { return without && field.first == without; });
    return fields;
}

// A missing field gets 400, an unknown or empty key 403, and an identifier already taken 409. A
// path in the identifier gets 400 before anything is stored.
const BadCase kBadRequests[] = {
    {"OrderWithoutKey",
     [](ServiceProcess& s) { return s.post("/newcf.php", orderFields(s.accountKey(), "key")); },
     400},
    {"OrderWithoutName",
     [](ServiceProcess& s) { return s.post("/newcf.php", orderFields(s.accountKey(), "name")); },
     400},
    {"OrderWithoutDescription",
     [](ServiceProcess& s) {
         return s.post("/newcf.php", orderFields(s.accountKey(), "description"));
     },
     400},
    {"OrderWithoutMaxTime",
     [](ServiceProcess& s) { return s.post("/newcf.php", orderFields(s.accountKey(), "maxtime")); },
     400},
    {"OrderWithoutGuid",
     [](ServiceProcess& s) { return s.post("/newcf.php", orderFields(s.accountKey(), "guid")); },
     400},
    {"OrderWithoutAlert",
     [](ServiceProcess& s) { return s.post("/newcf.php", orderFields(s.accountKey(), "alert")); },
     400},
    {"OrderWithUnknownKey",
     [](ServiceProcess& s) { return s.post("/newcf.php", orderFields("0123abcd")); }, 403},
    {"OrderWithEmptyKey", [](ServiceProcess& s) { return s.post("/newcf.php", orderFields("")); },
     403},
    {"OrderWithTakenGuid", [](ServiceProcess& s) { return s.order("10-20-30-40", "Again"); }, 409},
    {"OrderWithPathInGuid", [](ServiceProcess& s) { return s.order("../x", "Path"); }, 400},
    {"OrderWithWordForHours",
     [](ServiceProcess& s) {
         Fields fields = orderFields(s.accountKey());
         // Index 3 is maxtime, so the hours become a word.
         fields[3].second = "ten";
         return s.post("/newcf.php", fields);
     },
     400},
    {"OrderOverPlainHttp",
     [](ServiceProcess& s) {
         // Orders sent over the plain HTTP port get 403, even with a valid key.
         auto client = s.queryClient();
         const auto result = client->Post("/newcf.php", formBody(orderFields(s.accountKey())),
                                          "application/x-www-form-urlencoded");
         return result ? result->status : -1;
     },
     403},
    {"OversizedMessage",
     [](ServiceProcess& s) {
         // A 2 MiB message gets 413, while a 200000-character description is accepted elsewhere.
         return s.post("/newmsg.php", {{"key", s.accountKey()},
                                       {"title", "Ann:"},
                                       {"message", std::string(2 * 1024 * 1024, 'm')},
                                       {"date", "2026-12-13"}});
     },
     413},
    {"MessageWithoutText",
     [](ServiceProcess& s) {
         return s.post("/newmsg.php", {{"key", s.accountKey()}, {"title", "Ann:"}, {"date", "x"}});
     },
     400},
    {"MessageWithUnknownKey",
     [](ServiceProcess& s) {
         return s.post("/newmsg.php",
                       {{"key", "nobody"}, {"title", "A:"}, {"message", "m"}, {"date", "d"}});
     },
     403},
    {"MessageForUnknownFunction",
     [](ServiceProcess& s) {
         return s.post("/newmsg.php", {{"key", s.accountKey()},
                                       {"title", "A:"},
                                       {"message", "m"},
                                       {"date", "d"},
                                       {"guid", "5-5-5-5"}});
     },
     404},
    {"TimeLimitOfOtherField",
     [](ServiceProcess& s) {
         return s.post("/updatecf.php", {{"key", s.accountKey()},
                                         {"field", "status"},
                                         {"value", "3"},
                                         {"guid", "10-20-30-40"}});
     },
     400},
    {"TimeLimitWithUnknownKey",
     [](ServiceProcess& s) {
         return s.post(
             "/updatecf.php",
             {{"key", "nobody"}, {"field", "maxtime"}, {"value", "3"}, {"guid", "10-20-30-40"}});
     },
     403},
    {"TimeLimitWithoutValue",
     [](ServiceProcess& s) {
         return s.post("/updatecf.php",
                       {{"key", s.accountKey()}, {"field", "maxtime"}, {"guid", "10-20-30-40"}});
     },
     400},
    {"UploadWithoutFile",
     [](ServiceProcess& s) {
         auto client = s.postClient();
         // A multipart body with the guid but no file part gets 400.
         const auto result = client->Post(
             "/uploadfile.php", httplib::MultipartFormDataItems{{"guid", "10-20-30-40", "", ""}});
         return result ? result->status : -1;
     },
     400},
    {"UploadForUnknownFunction", [](ServiceProcess& s) { return s.upload("6-6-6-6"); }, 404},
    {"OversizedUpload",
     [](ServiceProcess& s) { return s.upload("10-20-30-40", std::string(65 * 1024 * 1024, 'x')); },
     413},
    {"TimeStampWithUnknownKey",
     [](ServiceProcess& s) {
         int status = 0;
         s.get("/timestamp.php?key=nobody&r=1", &status);
         return status;
     },
     403},
    {"ListWithoutKey",
     [](ServiceProcess& s) {
         int status = 0;
         s.get("/getcfs.php?r=1", &status);
         return status;
     },
     400},
    {"DevProgressWithoutToken",
     [](ServiceProcess& s) {
         // A form without a page token gets 403 even from the right host.
         auto client = s.queryClient();
         const auto result = client->Post(
             "/dev/progress", formBody({{"guid", "10-20-30-40"}, {"status", "3"}, {"time", "0"}}),
             "application/x-www-form-urlencoded");
         return result ? result->status : -1;
     },
     403},
    {"DevProgressWithStatusFive",
     [](ServiceProcess& s) {
         // Statuses run from 1 to 4 in these tests, and 5 is refused.
         return s.devPost("/dev/progress",
                          {{"guid", "10-20-30-40"}, {"status", "5"}, {"time", "0"}});
     },
     400},
    {"DevProgressWithBadTime",
     [](ServiceProcess& s) {
         // The minutes in "1:75" are out of range, so the time is refused.
         return s.devPost("/dev/progress",
                          {{"guid", "10-20-30-40"}, {"status", "2"}, {"time", "1:75"}});
     },
     400},
    {"DevEmptyAnswer",
     [](ServiceProcess& s) {
         return s.devPost("/dev/answer", {{"guid", "10-20-30-40"}, {"message", ""}});
     },
     400},
};

INSTANTIATE_TEST_SUITE_P(BadRequests, ServiceBadRequestTest, ::testing::ValuesIn(kBadRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceTest, AnotherAccountSeesNothingOfTheFirstAndCannotTouchIt)
{
    service().orderWithProject("1-1-1-1", "Mine");
    const std::string otherKey = service().addAccount("Bob");
    // A new account key has 32 characters and differs from the first account's.
    ASSERT_EQ(otherKey.size(), 32u);
    ASSERT_NE(otherKey, service().accountKey());

    EXPECT_EQ(service().get("/getcfs.php?key=" + otherKey + "&r=1"), "CustomFunctions[[[-1]]]\n");
    // Each account has its own time stamp, so the second one's differs from the first one's.
    EXPECT_NE(service().get("/timestamp.php?key=" + otherKey + "&r=1"), service().timeStamp());
    // Changing the first account's function with the other key gets 404, as if it did not exist.
    EXPECT_EQ(service().post(
                  "/updatecf.php",
                  {{"key", otherKey}, {"field", "maxtime"}, {"value", "1"}, {"guid", "1-1-1-1"}}),
              404);
}

TEST_F(ServiceTest, DeveloperPageShowsOrdersEscapedWithTheirProjectSnapshots)
{
    ASSERT_EQ(service().order("4-4-4-4", "<b>Bold</b>", "Line one\nLine & two"), 200);
    ASSERT_EQ(service().upload("4-4-4-4", "<KivoProject>first</KivoProject>"), 200);

    const std::string page = service().get("/dev/");
    EXPECT_NE(page.find("&lt;b&gt;Bold&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<b>Bold</b>"), std::string::npos);
    // The newline stays in the page as it is, while "&" is escaped to "&amp;".
    EXPECT_NE(page.find("Line one\nLine &amp; two"), std::string::npos);

    const auto links = QRegularExpression(R"re(href="(/dev/snapshot/\d+)")re")
                           .globalMatch(QString::fromStdString(page));
    std::vector<std::string> snapshots;
    for (auto it = links; it.hasNext();)
        snapshots.push_back(service().get(it.next().captured(1).toStdString()));
    // Exactly one snapshot link, serving the uploaded body byte for byte.
    EXPECT_EQ(snapshots, (std::vector<std::string>{"<KivoProject>first</KivoProject>"}));
}

TEST(ServiceCommandLine, HelpExplainsAddressesDataAndDeveloperPage)
{
    QProcess help;
    help.start(KIVO_SERVICE_EXE, {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* part :
         {"--data DIR", "--https HOST:PORT", "--http HOST:PORT", "127.0.0.1:8443", "127.0.0.1:8080",
          "cert.pem", "key.pem", "/dev/", "account"})
        EXPECT_TRUE(text.contains(part)) << part;

    QProcess wrong;
    // --data without a folder must end with exit code 2 and a message on standard error.
    wrong.start(KIVO_SERVICE_EXE, {"--data"});
    ASSERT_TRUE(wrong.waitForFinished(10000));
    EXPECT_EQ(wrong.exitCode(), 2);
    EXPECT_FALSE(wrong.readAllStandardError().isEmpty());
}

TEST(ServiceCommandLine, DamagedDataFolderIsReportedAndNothingStarts)
{
    QTemporaryDir dir;
    { // a first start makes everything
        ServiceProcess first(dir.path());
        ASSERT_TRUE(first.ready());
    }
    QFile certificate(dir.filePath("cert.pem"));
    ASSERT_TRUE(certificate.open(QIODevice::WriteOnly));
    certificate.write("-----BEGIN CERTIFICATE-----\ngarbage\n-----END CERTIFICATE-----\n");
    certificate.close();

    QProcess service;
    // Port 0 lets the system pick free ports, so only the damaged certificate can stop the start,
    // with exit code 1 and cert.pem named on standard error.
    service.start(KIVO_SERVICE_EXE,
                  {"--data", dir.path(), "--https", "127.0.0.1:0", "--http", "127.0.0.1:0"});
    ASSERT_TRUE(service.waitForFinished(10000));
    EXPECT_EQ(service.exitCode(), 1);
    EXPECT_TRUE(service.readAllStandardError().contains("cert.pem"));
}

} // namespace
} // namespace kivo::servicetest

/*
 * Tests custom function synchronisation at three levels. TaggedList is checked first, for how
 * take() finds and consumes "key[[[value]]]" entries. Then applyListResponse runs a table of
 * responses against lists built by withFunctions, with package downloads off, and a random test
 * cuts responses together from pieces to check that the lists stay consistent;
 * isPlausibleTimeStamp gets its own test. Finally SyncWithServiceTest runs
 * synchroniseCustomFunctions against a live test::ServiceTestServer, with its UserStore in a
 * temporary folder, covering the time-stamp gate, the list and package fetch, bad answers and time
 * limits.
 */
#include "service/Synchronisation.h"
#include "platform/UserStore.h"
#include "service/TaggedList.h"

#include "ServiceTestServer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace kivo {
namespace {

using Clock = std::chrono::steady_clock;

// --- the tagged list ---------------------------------------------------------------------------

TEST(TaggedListTest, ReadsConsumeSoAShortKeyNeverMeetsALongerOne)
{
    // take() matches the whole key, so CF_Name1 gets "one" and not the start of CF_Name10; taking
    // consumes the entry, so the second take finds nothing.
    TaggedList list(QStringLiteral("CF_Name1[[[one]]] junk CF_Name10[[[ten]]]"));
    EXPECT_EQ(list.take(QStringLiteral("CF_Name1")), QStringLiteral("one"));
    EXPECT_EQ(list.take(QStringLiteral("CF_Name1")), QString());
    EXPECT_EQ(list.take(QStringLiteral("CF_Name10")), QStringLiteral("ten"));
    // What is left after both takes is only the text between the entries.
    EXPECT_EQ(list.remaining(), QStringLiteral(" junk "));
}

TEST(TaggedListTest, OddEntriesGiveEmptyValuesAndNeverCrash)
{
    // Here CF_Name10 comes first; take("CF_Name1") must pass over the longer key and find its own
    // entry.
    TaggedList out(QStringLiteral("CF_Name10[[[ten]]]CF_Name1[[[one]]]"));
    EXPECT_EQ(out.take(QStringLiteral("CF_Name1")), QStringLiteral("one"));

    // Duplicate keys are read in order, one per take.
    TaggedList duplicated(QStringLiteral("A[[[first]]]A[[[second]]]"));
    EXPECT_EQ(duplicated.take(QStringLiteral("A")), QStringLiteral("first"));
    EXPECT_EQ(duplicated.take(QStringLiteral("A")), QStringLiteral("second"));

    // A value cannot hold "]]]": it ends there, and the rest is junk between entries.
    TaggedList brackets(QStringLiteral("A[[[x]]]y]]]B[[[b]]]"));
    EXPECT_EQ(brackets.take(QStringLiteral("A")), QStringLiteral("x"));
    EXPECT_EQ(brackets.take(QStringLiteral("B")), QStringLiteral("b"));

    // Something written right before a key does not hide it.
    TaggedList glued(QStringLiteral("A[[[a]]]xyzCF_Name0[[[n]]]"));
    EXPECT_EQ(glued.take(QStringLiteral("CF_Name0")), QStringLiteral("n"));

    // An entry inside another's value, taken first, leaves the outer value without it.
    TaggedList nested(QStringLiteral("A[[[x B[[[y]]] z]]]"));
    EXPECT_EQ(nested.take(QStringLiteral("B")), QStringLiteral("y"));
    // Taking B first cut "B[[[y]]]" out of A's value, leaving the two spaces that surrounded it:
    // "x  z".
    EXPECT_EQ(nested.take(QStringLiteral("A")), QStringLiteral("x  z"));
    EXPECT_EQ(nested.remaining(), QString());

    TaggedList unclosed(QStringLiteral("A[[[never closed"));
    // Without closing brackets there is no entry: take gives an empty value and hasEntries is
    // false.
    EXPECT_EQ(unclosed.take(QStringLiteral("A")), QString());
    EXPECT_FALSE(unclosed.hasEntries());
    // Pages with no entries and empty text report none, while a single entry is enough for true.
    EXPECT_FALSE(TaggedList(QStringLiteral("<html><body>Gateway</body></html>")).hasEntries());
    EXPECT_FALSE(TaggedList(QString()).hasEntries());
    EXPECT_TRUE(TaggedList(QStringLiteral("CustomFunctions[[[-1]]]")).hasEntries());
}

// --- applying a list response: the edge cases as a table ------------------------------------

TCustomFunction named(const QString& guid, int status = 1)
{
    // Baseline record: the cases below check which of these values survive a response (status 1,
    // MaxTime 7, Time 2:00:00, names built from the GUID).
    TCustomFunction function;
    function.GUID = guid;
    function.Name = QStringLiteral("Name ") + guid;
    function.Description = QStringLiteral("Description ") + guid;
    function.Status = status;
    function.Time = QTime(2, 0, 0);
    function.MaxTime = 7;
    return function;
}

// Current list with GUIDs g0, g1, ... up to count-1; a count of 0 gives an empty list.
TCustomFunctionLists withFunctions(int count)
{
    TCustomFunctionLists lists;
    for (int i = 0; i < count; ++i)
        lists.appendCurrent(named(QStringLiteral("g%1").arg(i)));
    return lists;
}

QStringList guids(const std::vector<TCustomFunction>& list)
{
    QStringList found;
    for (const TCustomFunction& function : list)
        found.append(function.GUID);
    return found;
}

struct ListCase
{
    const char* name;
    // How many current records exist before the response is applied.
    int functions;
    const char* response;
    // Receives the lists after applying, together with the result, and makes the case's
    // expectations.
    std::function<void(const TCustomFunctionLists&, const SyncResult&)> check;
};

// Cases print as their names in test output.
void PrintTo(const ListCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class ListResponseTest : public ::testing::TestWithParam<ListCase>
{};

TEST_P(ListResponseTest, Applies)
{
    TCustomFunctionLists lists = withFunctions(GetParam().functions);
    SyncHooks hooks;
    // Downloads are off, so the table needs no server.
    hooks.downloadPackages = false;
    const SyncResult result =
        applyListResponse(lists, QString::fromUtf8(GetParam().response), nullptr, hooks);
    GetParam().check(lists, result);
}

const ListCase kListCases[] = {
    {"MinusOneEmptiesTheCurrentList", 3, "CustomFunctions[[[-1]]]",
     [](const TCustomFunctionLists& lists, const SyncResult& result) {
         // The count entry holds the last index, so -1 empties the current list; lastPast stays -1
         // because clearing moves nothing to the past list.
         EXPECT_TRUE(result.listApplied);
         EXPECT_EQ(lists.lastCurrent(), -1);
         EXPECT_EQ(lists.lastPast(), -1);
     }},
    {"NoCountKeepsTheSize", 2, "CF_Name0[[[Renamed]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         // With no CustomFunctions entry the list keeps its two records (last index 1), and the
         // entries for position 0 still apply.
         ASSERT_EQ(lists.lastCurrent(), 1);
         EXPECT_EQ(lists.CustomFunctions[0].Name, QStringLiteral("Renamed"));
         EXPECT_EQ(lists.CustomFunctions[1].GUID, QStringLiteral("g1"));
     }},
    {"DoneAtPositionsOneAndThreeOfFive", 5,
     "CustomFunctions[[[4]]]CF_Status0[[[2]]]CF_Name0[[[A]]]CF_Status1[[[4]]]CF_Name1[[[B]]]"
     "CF_Status2[[[3]]]CF_Name2[[[C]]]CF_Status3[[[4]]]CF_Name3[[[D]]]CF_Status4[[[1]]]"
     "CF_Name4[[[E]]]",
     [](const TCustomFunctionLists& lists, const SyncResult& result) {
         // Count 4 means last index 4, so five positions. Status 4 at positions 1 and 3 moves g1
         // and g3 to the past list, and g0, g2 and g4 stay current. The record from position 2 is
         // therefore now at index 1, with its new name and status.
         EXPECT_EQ(result.movedToPast, 2);
         EXPECT_EQ(guids(lists.CustomFunctions), QStringList({"g0", "g2", "g4"}));
         EXPECT_EQ(guids(lists.PastCustomFunctions), QStringList({"g1", "g3"}));
         // The past list keeps them as they were before this synchronisation.
         EXPECT_EQ(lists.PastCustomFunctions[0].Name, QStringLiteral("Name g1"));
         EXPECT_EQ(lists.PastCustomFunctions[0].Status, 1);
         EXPECT_EQ(lists.CustomFunctions[1].Name, QStringLiteral("C"));
         EXPECT_EQ(lists.CustomFunctions[1].Status, 3);
     }},
    {"DescriptionOnlyForPositionZero", 2,
     "CustomFunctions[[[1]]]CF_Description0[[[Only the first]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         // A count entry was sent and position 1 has no description entry, so its description is
         // cleared rather than kept.
         EXPECT_EQ(lists.CustomFunctions[0].Description, QStringLiteral("Only the first"));
         EXPECT_EQ(lists.CustomFunctions[1].Description, QString());
     }},
    {"LowerCaseTrueIsNotWorking", 1,
     "CustomFunctions[[[0]]]CF_Working0[[[true]]]CF_AlertMe0[[[TRUE]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         // Only the exact text TRUE counts as true; lower-case true reads as false.
         EXPECT_FALSE(lists.CustomFunctions[0].Working);
         EXPECT_TRUE(lists.CustomFunctions[0].AlertMe);
     }},
    {"OneCharacterTimeKeepsTheLabour", 1, "CustomFunctions[[[0]]]CF_Time0[[[5]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         // A one-character time is not taken as a time, so the record keeps the value from
         // named().
         EXPECT_EQ(lists.CustomFunctions[0].Time, QTime(2, 0, 0));
     }},
    {"FieldsFromTheResponse", 1,
     "CustomFunctions[[[0]]]CF_Status0[[[2]]]CF_Name0[[[N]]]CF_Description0[[[D]]]"
     "CF_Working0[[[TRUE]]]CF_LastUpdate0[[[2026-02-03]]]CF_Time0[[[03:04:05]]]CF_Cost0[[[12]]]"
     "CF_MaxTime0[[[40]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         const TCustomFunction& f = lists.CustomFunctions[0];
         EXPECT_EQ(f.Status, 2);
         EXPECT_EQ(f.Name, QStringLiteral("N"));
         EXPECT_TRUE(f.Working);
         EXPECT_EQ(f.LastUpdate.date(), QDate(2026, 2, 3));
         EXPECT_EQ(f.Time, QTime(3, 4, 5));
         EXPECT_EQ(f.MaxTime, 40);
         // The response carries no GUID field, so the record keeps its own.
         EXPECT_EQ(f.GUID, QStringLiteral("g0"));
     }},
    {"MissingValuesKeepStatusAndLimitAndGiveToday", 1, "CustomFunctions[[[0]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         const TCustomFunction& f = lists.CustomFunctions[0];
         // A missing status and maximum time keep their previous values, while a missing last
         // update becomes today and a missing name becomes empty.
         EXPECT_EQ(f.Status, 1);
         EXPECT_EQ(f.MaxTime, 7);
         EXPECT_EQ(f.LastUpdate.date(), QDate::currentDate());
         EXPECT_EQ(f.Name, QString());
     }},
    {"GrowingAddsEmptyRecords", 1, "CustomFunctions[[[2]]]CF_Name2[[[new]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         // Count 2 from one record grows the list to three. The added records start empty, so
         // their GUID stays empty while the entries for them still apply.
         ASSERT_EQ(lists.lastCurrent(), 2);
         EXPECT_EQ(lists.CustomFunctions[0].GUID, QStringLiteral("g0"));
         EXPECT_EQ(lists.CustomFunctions[2].GUID, QString());
         EXPECT_EQ(lists.CustomFunctions[2].Name, QStringLiteral("new"));
     }},
    {"DoneAtANewPositionArrivesWithTheReportedValues", 2,
     "CustomFunctions[[[2]]]CF_Status1[[[4]]]CF_Name1[[[Held]]]CF_Status2[[[4]]]"
     "CF_Name2[[[Fresh]]]CF_Description2[[[From elsewhere]]]CF_MaxTime2[[[9]]]"
     "CF_Messages2[[[0]]]CF_Title2_0[[[Dev:]]]CF_Message_2_0[[[Ready]]]",
     [](const TCustomFunctionLists& lists, const SyncResult& result) {
         // Positions 1 and 2 both report status 4. Position 1 existed and moves as it was before
         // this synchronisation, while position 2 is new and moves with the values from the
         // response. Messages 0 is the last message index, so it means one message.
         EXPECT_EQ(result.movedToPast, 2);
         EXPECT_EQ(guids(lists.CustomFunctions), QStringList({"g0"}));
         ASSERT_EQ(lists.lastPast(), 1);
         // A held function still goes as it was before; the new one as reported.
         EXPECT_EQ(lists.PastCustomFunctions[0].Name, QStringLiteral("Name g1"));
         EXPECT_EQ(lists.PastCustomFunctions[0].Status, 1);
         const TCustomFunction& fresh = lists.PastCustomFunctions[1];
         EXPECT_EQ(fresh.Name, QStringLiteral("Fresh"));
         EXPECT_EQ(fresh.Description, QStringLiteral("From elsewhere"));
         EXPECT_EQ(fresh.Status, 4);
         EXPECT_EQ(fresh.MaxTime, 9);
         EXPECT_EQ(fresh.LastUpdate.date(), QDate::currentDate());
         ASSERT_EQ(fresh.Messages, 0);
         EXPECT_EQ(fresh.ArrMessages[0].Message_, QStringLiteral("Ready"));
     }},
    {"MoreMessagesAreMarkedNew", 2,
     "CustomFunctions[[[1]]]CF_Messages0[[[1]]]CF_Title0_0[[[Dev:]]]CF_Message_0_0[[[Hi]]]"
     "CF_Date_0_0[[[2026-01-05]]]CF_Title0_1[[[Ann:]]]CF_Message_0_1[[[Thanks]]]"
     "CF_Messages1[[[nope]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         // Messages 1 is last index 1, so position 0 goes from no messages to two, which sets
         // NewMessages. Title keys have no underscore before the position, while message and date
         // keys do. Position 1's count is not a number, so it reads as -1 and is not marked.
         const TCustomFunction& f = lists.CustomFunctions[0];
         ASSERT_EQ(f.Messages, 1);
         EXPECT_TRUE(f.NewMessages);
         EXPECT_EQ(f.ArrMessages[0].Title, QStringLiteral("Dev:"));
         EXPECT_EQ(f.ArrMessages[0].Date_, QDate(2026, 1, 5));
         EXPECT_EQ(f.ArrMessages[1].Message_, QStringLiteral("Thanks"));
         EXPECT_EQ(lists.CustomFunctions[1].Messages, -1);
         EXPECT_FALSE(lists.CustomFunctions[1].NewMessages);
     }},
    {"KeysOutOfOrderStillFindTheirOwnEntries", 11,
     "CustomFunctions[[[10]]]CF_Name10[[[ten]]]CF_Name1[[[one]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         // Eleven records with count 10 keeps them all, and each take still finds its own entry
         // though the longer key comes first.
         EXPECT_EQ(lists.CustomFunctions[1].Name, QStringLiteral("one"));
         EXPECT_EQ(lists.CustomFunctions[10].Name, QStringLiteral("ten"));
     }},
    {"ValueWithClosingBracketsEndsThere", 1,
     "CustomFunctions[[[0]]]CF_Description0[[[a]]]b]]]CF_Name0[[[N]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         // The description ends at the first closing brackets; "b]]]" is junk between entries, and
         // the name that follows is still read.
         EXPECT_EQ(lists.CustomFunctions[0].Description, QStringLiteral("a"));
         EXPECT_EQ(lists.CustomFunctions[0].Name, QStringLiteral("N"));
     }},
    {"HugeCountIsNoNumber", 2, "CustomFunctions[[[2000000000]]]CF_Name0[[[x]]]",
     [](const TCustomFunctionLists& lists, const SyncResult&) {
         // A count this large is treated as no number, so the list keeps two records while
         // position 0 still gets its name.
         EXPECT_EQ(lists.lastCurrent(), 1);
         EXPECT_EQ(lists.CustomFunctions[0].Name, QStringLiteral("x"));
     }},
    {"PageWithoutEntriesTouchesNothing", 2, "<html><body>502 Bad Gateway</body></html>",
     [](const TCustomFunctionLists& lists, const SyncResult& result) {
         // Text without any entry leaves listApplied false and every field as it was, unlike a
         // valid response, which clears a missing field.
         EXPECT_FALSE(result.listApplied);
         ASSERT_EQ(lists.lastCurrent(), 1);
         EXPECT_EQ(lists.CustomFunctions[1].Name, QStringLiteral("Name g1"));
         EXPECT_EQ(lists.CustomFunctions[1].Description, QStringLiteral("Description g1"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Synchronisation, ListResponseTest, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Responses cut together from pieces of real ones, in any order: whatever arrives, the lists
// stay consistent (every function's message index matches its messages) and bounded.
TEST(ScrambledListTest, ResponsesCutTogetherKeepTheListsConsistent)
{
    const QStringList pieces =
        QStringLiteral("CustomFunctions|CF_Status|CF_Name|CF_Messages|CF_Title|CF_Message_|"
                       "CF_Date_|CF_Time|CF_LastUpdate|[[[|]]]|0|1|3|_|-1|4|99999999|2026-13-45|"
                       "25:61:00|TRUE| |\r\n|\u00ff")
            .split(QLatin1Char('|'));
    // A fixed seed repeats the same 3000 responses on every run, and each failure prints the
    // response that caused it.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 3000; ++round) {
        QString response;
        // Up to 59 pieces per response, applied to zero to three starting records.
        const int length = static_cast<int>(random.bounded(60));
        for (int i = 0; i < length; ++i)
            response += pieces.at(static_cast<qsizetype>(random.bounded(pieces.size())));
        TCustomFunctionLists lists = withFunctions(static_cast<int>(random.bounded(4)));
        SyncHooks hooks;
        hooks.downloadPackages = false;
        applyListResponse(lists, response, nullptr, hooks);
        // The current list never grows past kMaxCustomFunctionIndex, whatever count arrives.
        ASSERT_LE(lists.lastCurrent(), kMaxCustomFunctionIndex) << response.toStdString();
        for (const auto* list : {&lists.CustomFunctions, &lists.PastCustomFunctions}) {
            for (const TCustomFunction& function : *list) {
                // Messages holds the last message index, so ArrMessages must have exactly one more
                // element; -1 matches an empty array.
                ASSERT_EQ(function.Messages + 1, static_cast<int>(function.ArrMessages.size()))
                    << response.toStdString();
            }
        }
    }
}

TEST(TimeStampTest, OnlyAShortLineOfTextIsATimeStamp)
{
    // A bare number, or a date and time with surrounding spaces, passes; blank text, markup and a
    // 500-character line do not.
    EXPECT_TRUE(isPlausibleTimeStamp(QStringLiteral("1710429000")));
    EXPECT_TRUE(isPlausibleTimeStamp(QStringLiteral(" 2026-03-14 15:09:26 ")));
    EXPECT_FALSE(isPlausibleTimeStamp(QStringLiteral("   ")));
    EXPECT_FALSE(isPlausibleTimeStamp(QStringLiteral("<html><body>Proxy</body></html>")));
    EXPECT_FALSE(isPlausibleTimeStamp(QString(500, QLatin1Char('7'))));
}

// --- against a real service ------------------------------------------------------------------

// A port on 127.0.0.1 that nothing listens on.
int closedPort()
{
    // Binding to port 0 lets the system choose a free port; closing the socket right after leaves
    // that port with no listener, so a connection to it is refused.
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(handle);
    return ntohs(address.sin_port);
}

class SyncWithServiceTest : public ::testing::Test
{
protected:
    // packagePath names where downloads are written; the files for the two GUIDs that tests
    // download are removed so the next test starts without them.
    void TearDown() override
    {
        for (const char* guid : {"1-2-3-4", "5-6-7-8"})
            QFile::remove(packagePath(QString::fromLatin1(guid)));
    }

    SyncResult synchronise(TCustomFunctionLists& lists, const ServiceEndpoints& endpoints,
                           const SyncHooks& hooks = {})
    {
        // Every call opens the store on the same file in the temporary folder, so
        // storedTimeStamp() below reads back what synchronisation saved.
        UserStore store(m_folder.filePath(QStringLiteral("registry.ini")));
        return synchroniseCustomFunctions(lists, CustomFunctionClient(endpoints, m_key), store,
                                          hooks);
    }
    QString storedTimeStamp() const
    {
        return UserStore(m_folder.filePath(QStringLiteral("registry.ini")))
            .value(QStringLiteral("TimeStamp"))
            .toString();
    }

    QTemporaryDir m_folder;
    test::ServiceTestServer m_service;
    // The space and '&' in the key appear as %20 and %26 in the query addresses checked below.
    QString m_key = QStringLiteral("acc ount&1");
};

TEST_F(SyncWithServiceTest, SameTimeStampSendsNoListQuery)
{
    TCustomFunctionLists lists = withFunctions(1);
    // The server's stamp differs only by a trailing CR LF, so after trimming the two match and no
    // list query follows.
    lists.TimeStamp = QStringLiteral("1710429000");
    m_service.setTimeStamp("1710429000\r\n");
    m_service.setList("CustomFunctions[[[-1]]]");
    const SyncResult result = synchronise(lists, m_service.endpoints());
    EXPECT_FALSE(result.timeStampChanged);
    // The list answer would empty the list, but it is never fetched, so the one record stays.
    EXPECT_EQ(lists.lastCurrent(), 0);
    ASSERT_EQ(m_service.requests().size(), 1u);
    const QString target = QString::fromStdString(m_service.requests()[0].target);
    // The only request is the time-stamp query: key first, then a breaker of one to seven digits.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^/timestamp\\.php\\?key=acc%20ount%261&r=\\d{1,7}$"))
            .match(target)
            .hasMatch())
        << target.toStdString();
}

TEST_F(SyncWithServiceTest, NewTimeStampFetchesTheListAndThePackages)
{
    TCustomFunctionLists lists;
    lists.appendCurrent(named(QStringLiteral("1-2-3-4")));
    lists.appendCurrent(named(QStringLiteral("5-6-7-8")));
    // A stamp different from the stored one triggers the list query.
    m_service.setTimeStamp("1710429999");
    // Lines of a response run together: the message's line break is lost.
    m_service.setList(
        "CustomFunctions[[[1]]]\nCF_Status0[[[4]]]CF_Name0[[[Done]]]\n"
        "CF_Status1[[[2]]]CF_Name1[[[B\xc3\xbcro \xe2\x80\x93 Plan]]]CF_Messages1[[[0]]]"
        "CF_Title1_0[[[Dev:]]]CF_Message_1_0[[[first\r\nsecond]]]");
    // The package bytes contain a NUL, so the length is given explicitly and the saved file must
    // hold all five bytes.
    m_service.setPackage("5-6-7-8.bpl", std::string("PKG\0\x01", 5));
    std::vector<int> marked;
    bool loading = false;
    SyncHooks hooks;
    // The hooks record what synchronisation reports, so the test can check that onLoading ran and
    // which positions got new messages.
    hooks.onLoading = [&] { loading = true; };
    hooks.onNewMessages = [&](int position) { marked.push_back(position); };

    // Count 1 gives two positions. Position 0 reports status 4 and moves 1-2-3-4 to the past list.
    // Position 1 becomes the only current record, with its new name and one message.
    const SyncResult result = synchronise(lists, m_service.endpoints(), hooks);

    EXPECT_TRUE(result.timeStampChanged);
    EXPECT_TRUE(result.listApplied);
    EXPECT_TRUE(loading);
    EXPECT_EQ(lists.TimeStamp, QStringLiteral("1710429999"));
    EXPECT_EQ(storedTimeStamp(), QStringLiteral("1710429999"));
    EXPECT_EQ(guids(lists.CustomFunctions), QStringList({"5-6-7-8"}));
    EXPECT_EQ(guids(lists.PastCustomFunctions), QStringList({"1-2-3-4"}));
    // The service answers in UTF-8, as the builder posts.
    EXPECT_EQ(lists.CustomFunctions[0].Name, QStringLiteral("B\u00fcro \u2013 Plan"));
    ASSERT_EQ(lists.CustomFunctions[0].Messages, 0);
    EXPECT_EQ(lists.CustomFunctions[0].ArrMessages[0].Message_, QStringLiteral("firstsecond"));
    // onNewMessages gets 1, the position in the response, and not the record's new index 0.
    EXPECT_EQ(marked, std::vector<int>({1}));

    QFile package(packagePath(QStringLiteral("5-6-7-8")));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    EXPECT_EQ(package.readAll(), QByteArray("PKG\0\x01", 5));
    // The moved function's package was requested (checked below), but the server had none, so no
    // file exists.
    EXPECT_FALSE(QFile::exists(packagePath(QStringLiteral("1-2-3-4"))));

    const auto lists_ = m_service.requestsTo("/getcfs.php");
    ASSERT_EQ(lists_.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(lists_[0].target)
                    .startsWith(QStringLiteral("/getcfs.php?key=acc%20ount%261&r=")));
    // Packages are requested for the function moved to the past list too.
    EXPECT_EQ(m_service.requestsTo("/cffiles/1-2-3-4.bpl").size(), 1u);
}

TEST_F(SyncWithServiceTest, ProxyPageAsTimeStampChangesNothing)
{
    TCustomFunctionLists lists = withFunctions(2);
    lists.TimeStamp = QStringLiteral("old");
    // An HTML page in place of a stamp fails isPlausibleTimeStamp, so nothing is saved and the
    // list is never queried.
    m_service.setTimeStamp("<html>\n<head><title>Proxy</title></head>\n<body>Log in</body></html>",
                           "text/html");
    const SyncResult result = synchronise(lists, m_service.endpoints());
    EXPECT_FALSE(result.timeStampChanged);
    EXPECT_EQ(lists.TimeStamp, QStringLiteral("old"));
    EXPECT_TRUE(m_service.requestsTo("/getcfs.php").empty());
    EXPECT_EQ(lists.CustomFunctions[1].Name, QStringLiteral("Name g1"));
}

TEST_F(SyncWithServiceTest, FailedListQueryTouchesNoRecordButKeepsTheNewTimeStamp)
{
    TCustomFunctionLists lists = withFunctions(2);
    m_service.setTimeStamp("new");
    // The list query fails with 500, although its body would empty the list.
    m_service.setList("CustomFunctions[[[-1]]]", 500);
    const SyncResult result = synchronise(lists, m_service.endpoints());
    EXPECT_TRUE(result.timeStampChanged);
    EXPECT_FALSE(result.listApplied);
    // The new stamp is saved even though no record changed.
    EXPECT_EQ(storedTimeStamp(), QStringLiteral("new"));
    ASSERT_EQ(lists.lastCurrent(), 1);
    EXPECT_EQ(lists.CustomFunctions[0].Name, QStringLiteral("Name g0"));
}

TEST_F(SyncWithServiceTest, ServiceDownEndsAtOnce)
{
    TCustomFunctionLists lists = withFunctions(1);
    ServiceEndpoints endpoints = m_service.endpoints();
    // Queries go to a port with no listener, so the time-stamp query fails at connection.
    endpoints.queryBase = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    const auto start = Clock::now();
    const SyncResult result = synchronise(lists, endpoints);
    // A refused connection must end synchronisation well within the five-second connect limit.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(result.timeStampChanged);
    EXPECT_EQ(lists.CustomFunctions[0].Name, QStringLiteral("Name g0"));
}

TEST_F(SyncWithServiceTest, SlowServiceIsGivenUpAtTheTimeLimit)
{
    TCustomFunctionLists lists = withFunctions(1);
    m_service.setTimeStamp("late");
    // The stamp answer waits 30 s, but the total limit is two seconds.
    m_service.setTimeStampDelay(std::chrono::seconds(30));
    ServiceEndpoints endpoints = m_service.endpoints();
    endpoints.totalSeconds = 2;
    const auto start = Clock::now();
    const SyncResult result = synchronise(lists, endpoints);
    // Eight seconds leaves room above the two-second limit; the server's own wait ends when it is
    // destroyed.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    EXPECT_FALSE(result.timeStampChanged);
    // The stamp arrives too late and is never stored.
    EXPECT_TRUE(lists.TimeStamp.isEmpty());
}

TEST_F(SyncWithServiceTest, SlowPackageFolderSharesOneTimeLimitForAllPackages)
{
    TCustomFunctionLists lists;
    for (int i = 0; i < 5; ++i)
        lists.appendCurrent(named(QStringLiteral("%1-0-0-0").arg(i)));
    m_service.setTimeStamp("t1");
    // Count 4 keeps all five functions, so synchronisation wants five packages.
    m_service.setList("CustomFunctions[[[4]]]");
    m_service.setPackageDelay(std::chrono::seconds(30));
    ServiceEndpoints endpoints = m_service.endpoints();
    endpoints.packageSeconds = 2;
    // Each package may take two seconds, but all packages together get only three, so the shared
    // limit runs out before all five are tried.
    endpoints.syncPackageSeconds = 3;
    const auto start = Clock::now();
    const SyncResult result = synchronise(lists, endpoints);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    // The list is applied even though the package downloads ran out of time.
    EXPECT_TRUE(result.listApplied);
    EXPECT_EQ(lists.lastCurrent(), 4);
    // Time stamp, list, and fewer than all five packages.
    EXPECT_LT(m_service.requests().size(), 2u + 5u);
}

} // namespace
} // namespace kivo

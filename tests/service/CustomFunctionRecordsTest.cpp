/*
 * Tests the writing and reading of current and past custom-function lists, their time stamp and
 * the account in a UserStore kept in an INI file inside a temporary folder. Each test gets its own
 * file. The put and stored helpers write and read raw values by name, so a test can check key
 * names and text forms or plant damaged values before loading. Saves happen in an inner block, so
 * the writing store is destroyed before a fresh store reads the file. A parameterised table feeds
 * damaged values through one load and checks what each field becomes.
 */
#include "service/CustomFunctionRecords.h"
#include "platform/UserStore.h"
#include "service/CustomFunctionAccount.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace kivo {
namespace {

// A store of its own in a temporary folder, so nothing touches the user's.
class RecordsTest : public ::testing::Test
{
protected:
    // The QTemporaryDir member gives every test a new, empty file, and its folder is removed when
    // the fixture ends.
    QString path() const { return m_folder.filePath(QStringLiteral("registry.ini")); }
    // Each call opens a new UserStore on the same file rather than sharing one object.
    UserStore store() const { return UserStore(path()); }
    void put(const char* name, const QString& value)
    {
        store().setValue(QString::fromLatin1(name), value);
    }
    QString stored(const char* name) const
    {
        return store().value(QString::fromLatin1(name)).toString();
    }

    QTemporaryDir m_folder;
};

// The description holds CRLF, a comma, an equals sign and quotes, and each message text holds
// CRLF, so every value must survive INI escaping. Message j is dated j days after the first.
TCustomFunction sampleFunction(const QString& guid, int messages)
{
    TCustomFunction function;
    function.GUID = guid;
    function.Name = QStringLiteral("Send SMS ") + guid;
    function.Description = QStringLiteral("Sends a text,\r\nthen waits for the answer = \"ok\"");
    function.Working = true;
    function.Status = 2;
    function.LastUpdate = QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26));
    function.Time = QTime(1, 30, 15);
    function.AlertMe = true;
    function.MaxTime = 12;
    for (int j = 0; j < messages; ++j) {
        function.appendMessage(TMessage_{QStringLiteral("Ann Smith:"),
                                         QStringLiteral("Line %1\r\nsecond line").arg(j),
                                         QDate(2026, 3, 10 + j)});
    }
    return function;
}

void expectSameFunction(const TCustomFunction& actual, const TCustomFunction& expected)
{
    EXPECT_EQ(actual.GUID, expected.GUID);
    EXPECT_EQ(actual.Name, expected.Name);
    EXPECT_EQ(actual.Description, expected.Description);
    EXPECT_EQ(actual.Working, expected.Working);
    EXPECT_EQ(actual.Status, expected.Status);
    EXPECT_EQ(actual.LastUpdate, expected.LastUpdate);
    EXPECT_EQ(actual.Time, expected.Time);
    EXPECT_EQ(actual.AlertMe, expected.AlertMe);
    EXPECT_EQ(actual.MaxTime, expected.MaxTime);
    // These are ASSERTs so the loop below never indexes past the shorter list. A failure returns
    // only from this helper, not from the test.
    ASSERT_EQ(actual.Messages, expected.Messages);
    ASSERT_EQ(actual.ArrMessages.size(), expected.ArrMessages.size());
    for (size_t j = 0; j < actual.ArrMessages.size(); ++j) {
        EXPECT_EQ(actual.ArrMessages[j].Title, expected.ArrMessages[j].Title);
        EXPECT_EQ(actual.ArrMessages[j].Message_, expected.ArrMessages[j].Message_);
        EXPECT_EQ(actual.ArrMessages[j].Date_, expected.ArrMessages[j].Date_);
    }
}

TEST_F(RecordsTest, BothListsAndTheTimeStampSurviveASaveAndLoad)
{
    TCustomFunctionLists lists;
    // The stamp carries hundredths of a second, which the time-stamp round trip must keep as text.
    lists.TimeStamp = QStringLiteral("2026-03-14 15:09:26.53");
    lists.appendCurrent(sampleFunction(QStringLiteral("4711-80-99999-0"), 2));
    lists.appendCurrent(sampleFunction(QStringLiteral("1-2-3-4"), 0));
    lists.appendPast(sampleFunction(QStringLiteral("5-6-7-8"), 3));
    {
        UserStore writing = store();
        saveCustomFunctions(writing, lists);
        saveTimeStamp(writing, lists.TimeStamp);
    }
    const TCustomFunctionLists loaded = loadCustomFunctions(store());
    EXPECT_EQ(loaded.TimeStamp, lists.TimeStamp);
    // lastCurrent and lastPast return the last index, so two current functions give 1 and one past
    // function gives 0.
    ASSERT_EQ(loaded.lastCurrent(), 1);
    ASSERT_EQ(loaded.lastPast(), 0);
    expectSameFunction(loaded.CustomFunctions[0], lists.CustomFunctions[0]);
    expectSameFunction(loaded.CustomFunctions[1], lists.CustomFunctions[1]);
    expectSameFunction(loaded.PastCustomFunctions[0], lists.PastCustomFunctions[0]);
}

TEST_F(RecordsTest, ValuesCarryTheirFixedNamesAndForms)
{
    TCustomFunctionLists lists;
    for (int i = 0; i < 3; ++i)
        lists.appendCurrent(sampleFunction(QStringLiteral("%1-0-0-0").arg(i), i));
    for (int i = 0; i < 4; ++i)
        lists.appendPast(sampleFunction(QStringLiteral("9-9-9-%1").arg(i), 0));
    lists.PastCustomFunctions[3].Status = 4;
    lists.PastCustomFunctions[3].Working = false;
    {
        UserStore writing = store();
        saveCustomFunctions(writing, lists);
    }
    // Counts are stored as last indices: three current functions give "2", four past ones give
    // "3", and an empty list gives "-1".
    EXPECT_EQ(stored("CustomFunctions"), QStringLiteral("2"));
    EXPECT_EQ(stored("PastCustomFunctions"), QStringLiteral("3"));
    EXPECT_EQ(stored("CF_GUID0"), QStringLiteral("0-0-0-0"));
    EXPECT_EQ(stored("PCF_Status3"), QStringLiteral("4"));
    // Booleans are written in upper case as TRUE or FALSE.
    EXPECT_EQ(stored("PCF_Working3"), QStringLiteral("FALSE"));
    EXPECT_EQ(stored("CF_Working0"), QStringLiteral("TRUE"));
    EXPECT_EQ(stored("CF_AlertMe1"), QStringLiteral("TRUE"));
    EXPECT_EQ(stored("CF_MaxTime1"), QStringLiteral("12"));
    // A function with no messages stores "-1" as its message index. Function 2 has two messages
    // and stores "1".
    EXPECT_EQ(stored("CF_Messages0"), QStringLiteral("-1"));
    EXPECT_EQ(stored("CF_Messages2"), QStringLiteral("1"));
    // Per-message keys put the function index first and the message index second, so this key
    // holds message 0 of function 2.
    EXPECT_EQ(stored("CF_Message_2_0"), QStringLiteral("Line 0\r\nsecond line"));
    EXPECT_EQ(stored("CF_Title2_1"), QStringLiteral("Ann Smith:"));
    EXPECT_EQ(stored("CF_Date_2_1"), QStringLiteral("2026-03-11"));
    // The date and time are written as "yyyy-MM-dd HH:mm:ss", and Time as "HH:mm:ss".
    EXPECT_EQ(stored("CF_LastUpdate0"), QStringLiteral("2026-03-14 15:09:26"));
    EXPECT_EQ(stored("CF_Time0"), QStringLiteral("01:30:15"));
}

TEST_F(RecordsTest, AnEmptyStoreGivesEmptyListsAndTheNextSaveWritesMinusOne)
{
    const TCustomFunctionLists loaded = loadCustomFunctions(store());
    EXPECT_EQ(loaded.lastCurrent(), -1);
    EXPECT_EQ(loaded.lastPast(), -1);
    EXPECT_TRUE(loaded.TimeStamp.isEmpty());
    {
        UserStore writing = store();
        saveCustomFunctions(writing, loaded);
    }
    // The empty lists loaded from a blank file are still saved, and each count becomes "-1" rather
    // than being left out.
    EXPECT_EQ(stored("CustomFunctions"), QStringLiteral("-1"));
    EXPECT_EQ(stored("PastCustomFunctions"), QStringLiteral("-1"));
}

TEST_F(RecordsTest, ShrunkListLeavesOldPositionsInTheStoreButNeverReadsThem)
{
    TCustomFunctionLists lists;
    for (int i = 0; i < 5; ++i)
        lists.appendCurrent(sampleFunction(QString::number(i), 0));
    {
        UserStore writing = store();
        saveCustomFunctions(writing, lists);
        // Shrinking to three entries and saving again does not delete keys 3 and 4. Loading stops
        // at the stored count, so those keys are never read.
        lists.CustomFunctions.resize(3);
        saveCustomFunctions(writing, lists);
    }
    EXPECT_EQ(stored("CF_GUID3"), QStringLiteral("3"));
    EXPECT_EQ(stored("CF_GUID4"), QStringLiteral("4"));
    const TCustomFunctionLists loaded = loadCustomFunctions(store());
    ASSERT_EQ(loaded.lastCurrent(), 2);
    EXPECT_EQ(loaded.CustomFunctions[2].GUID, QStringLiteral("2"));
}

// Stores written by hand, by older builders or damaged on disk: what each value gives.
struct DamagedCase
{
    // Used by the name generator below as the test name, so it must contain only letters, digits
    // or underscores and be unique.
    const char* name;
    // Raw key and value pairs written after the one valid function has been planted.
    std::vector<std::pair<const char*, const char*>> values;
    std::function<void(const TCustomFunction&)> check;
};

// Cases print as their names in test output.
void PrintTo(const DamagedCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class DamagedStoreTest : public RecordsTest, public ::testing::WithParamInterface<DamagedCase>
{};

TEST_P(DamagedStoreTest, ToleratesTheValue)
{
    // Count "0" with a name makes exactly one function, so each case checks how its planted values
    // affect function 0 while the name is still read.
    put("CustomFunctions", QStringLiteral("0"));
    put("CF_Name0", QStringLiteral("Kept"));
    for (const auto& [name, value] : GetParam().values)
        put(name, QString::fromUtf8(value));
    const TCustomFunctionLists loaded = loadCustomFunctions(store());
    ASSERT_EQ(loaded.lastCurrent(), 0);
    EXPECT_EQ(loaded.CustomFunctions[0].Name, QStringLiteral("Kept"));
    GetParam().check(loaded.CustomFunctions[0]);
}

// Each case checks that a field falls back to its default, or is read, when its stored text is
// odd. Only the exact upper-case TRUE counts as true. A message index that is absent, empty, a
// word or too large means no messages, and the message keys are then ignored. Times or dates that
// are one character long or cannot be parsed leave the field empty. A date alone reads as
// midnight. Values that are not integers or that overflow an int stay 0, while negative numbers
// are kept.
const DamagedCase kDamagedCases[] = {
    {"LowerCaseTrueIsFalse",
     {{"CF_Working0", "true"}, {"CF_AlertMe0", "True"}},
     [](const TCustomFunction& f) {
         EXPECT_FALSE(f.Working);
         EXPECT_FALSE(f.AlertMe);
     }},
    {"MissingMessageIndexMeansNoMessagesEvenWithMessageValues",
     {{"CF_Title0_0", "Ann:"}, {"CF_Message_0_0", "hello"}},
     [](const TCustomFunction& f) {
         EXPECT_EQ(f.Messages, -1);
         EXPECT_TRUE(f.ArrMessages.empty());
     }},
    {"EmptyMessageIndexMeansNoMessages",
     {{"CF_Messages0", ""}, {"CF_Title0_0", "Ann:"}},
     [](const TCustomFunction& f) { EXPECT_EQ(f.Messages, -1); }},
    {"WordAsMessageIndexMeansNoMessages",
     {{"CF_Messages0", "two"}},
     [](const TCustomFunction& f) { EXPECT_EQ(f.Messages, -1); }},
    {"HugeMessageIndexIsNoNumber",
     {{"CF_Messages0", "2000000000"}},
     [](const TCustomFunction& f) {
         EXPECT_EQ(f.Messages, -1);
         EXPECT_TRUE(f.ArrMessages.empty());
     }},
    {"EmptyTimeKeepsZeroLabour",
     {{"CF_Time0", ""}},
     [](const TCustomFunction& f) { EXPECT_EQ(f.Time, QTime(0, 0, 0)); }},
    {"OneCharacterDateAndTimeAreIgnored",
     {{"CF_Time0", "1"}, {"CF_LastUpdate0", "x"}},
     [](const TCustomFunction& f) {
         EXPECT_EQ(f.Time, QTime(0, 0, 0));
         EXPECT_FALSE(f.LastUpdate.isValid());
     }},
    {"UnparsableDateAndTimeLeaveTheFields",
     {{"CF_Time0", "half past"}, {"CF_LastUpdate0", "yesterday"}},
     [](const TCustomFunction& f) {
         EXPECT_EQ(f.Time, QTime(0, 0, 0));
         EXPECT_FALSE(f.LastUpdate.isValid());
     }},
    {"DateWithoutTimeIsRead",
     {{"CF_LastUpdate0", "2025-11-02"}},
     [](const TCustomFunction& f) {
         EXPECT_EQ(f.LastUpdate, QDateTime(QDate(2025, 11, 2), QTime(0, 0)));
     }},
    {"NumbersThatAreNoIntegersLeaveTheFields",
     {{"CF_Status0", "1-2"}, {"CF_MaxTime0", "99999999999"}},
     [](const TCustomFunction& f) {
         EXPECT_EQ(f.Status, 0);
         EXPECT_EQ(f.MaxTime, 0);
     }},
    {"NegativeNumbersAreNumbers",
     {{"CF_MaxTime0", "-5"}, {"CF_Status0", "3"}},
     [](const TCustomFunction& f) {
         EXPECT_EQ(f.MaxTime, -5);
         EXPECT_EQ(f.Status, 3);
     }},
};

INSTANTIATE_TEST_SUITE_P(Records, DamagedStoreTest, ::testing::ValuesIn(kDamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordsTest, HandEditedValueWithCommasKeepsItsText)
{
    {
        // Written through QSettings directly, under the group that UserStore reads, so the name is
        // stored as a string list, which is what an INI line with an unquoted comma becomes.
        QSettings raw(path(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("Software/Microsoft K8 Data/CustomFunctions"), 0);
        raw.setValue(QStringLiteral("Software/Microsoft K8 Data/CF_Name0"),
                     QStringList({QStringLiteral("Send SMS"), QStringLiteral("fast")}));
    }
    const TCustomFunctionLists loaded = loadCustomFunctions(store());
    ASSERT_EQ(loaded.lastCurrent(), 0);
    // The list parts are joined back with ", ", which rebuilds the text as it was typed.
    EXPECT_EQ(loaded.CustomFunctions[0].Name, QStringLiteral("Send SMS, fast"));
}

TEST_F(RecordsTest, DamagedCountsGiveEmptyLists)
{
    // A count that is a word, or one that is too large, gives an empty list, so CF_Name0 is never
    // read.
    put("CustomFunctions", QStringLiteral("lots"));
    put("PastCustomFunctions", QStringLiteral("99999999"));
    put("CF_Name0", QStringLiteral("ghost"));
    const TCustomFunctionLists loaded = loadCustomFunctions(store());
    EXPECT_EQ(loaded.lastCurrent(), -1);
    EXPECT_EQ(loaded.lastPast(), -1);
}

TEST_F(RecordsTest, AccountLivesBesideTheCountOfTheSameName)
{
    TCustomFunctionLists lists;
    lists.appendCurrent(sampleFunction(QStringLiteral("1-1-1-1"), 1));
    {
        UserStore writing = store();
        // The key contains & and =, which must survive storage. Saving the account before the
        // lists must not disturb them.
        TCustomFunctionAccount{QStringLiteral("k&y=1"), QStringLiteral("Ann"),
                               QStringLiteral("Smith")}
            .save(writing);
        saveCustomFunctions(writing, lists);
    }
    const TCustomFunctionAccount account = TCustomFunctionAccount::load(store());
    EXPECT_EQ(account.AccountKey, QStringLiteral("k&y=1"));
    // messageTitle joins the two name parts with a space and ends with a colon.
    EXPECT_EQ(account.messageTitle(), QStringLiteral("Ann Smith:"));
    EXPECT_EQ(loadCustomFunctions(store()).lastCurrent(), 0);
}

} // namespace
} // namespace kivo

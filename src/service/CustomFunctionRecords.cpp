/*
 * Loads and saves the current and past lists of custom functions, with each function's messages,
 * as flat text values in a user store. Each value's name is built from a list prefix, a field name
 * and the function's position, plus "_" and the message's position for message fields. A list's
 * count value holds its last index, so -1 means empty, and reading stops there. Loading is
 * lenient: a bad count gives an empty list, a bad number keeps the field's current value, and
 * dates are tried in several formats. Saving writes every value through one separate settings
 * object on the same file and syncs once at the end.
 */
#include "service/CustomFunctionRecords.h"

#include "model/GlobalFunctionsU.h"
#include "platform/UserStore.h"

#include <QLocale>
#include <QSettings>

#include <algorithm>
#include <array>

namespace kivo {

namespace {

constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kDateFormat = "yyyy-MM-dd";
constexpr const char* kTimeFormat = "HH:mm:ss";

QString fixed(const char* format)
{
    return QString::fromLatin1(format);
}

// Every read goes through here, so each parser below receives plain text whatever type the store
// reports.
QString storeText(const UserStore& store, const QString& name)
{
    // A value edited by hand with an unquoted comma reads back as a list; its text is what the
    // person wrote.
    const QVariant value = store.value(name);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// The forms a date may have been stored in: ours, then what older stores and other locales
// wrote (the locale's short and long forms, with and without a time).
std::vector<QString> dateFormats()
{
    // The first format that parses wins, so the fixed stored form is tried before the locale's
    // forms; a locale format may be empty, and readStoredDateTime skips those.
    const QLocale system = QLocale::system();
    return {fixed(kDateTimeFormat),
            fixed(kDateFormat),
            QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
            system.dateTimeFormat(QLocale::ShortFormat),
            system.dateTimeFormat(QLocale::LongFormat),
            system.dateFormat(QLocale::ShortFormat),
            system.dateFormat(QLocale::LongFormat)};
}

// Each field is parsed on its own: a field that fails to parse leaves that member as it was,
// because readNumber and the date and time readers only assign on success.
void readFunction(const UserStore& store, const char* prefix, int i, TCustomFunction& function)
{
    const auto text = [&](const char* field) {
        return storeText(store, functionValueName(prefix, field, i));
    };
    function.GUID = text("GUID");
    function.Name = text("Name");
    function.Description = text("Description");
    function.Working = readStoredBool(text("Working"));
    readNumber(text("Status"), function.Status);
    readStoredDateTime(text("LastUpdate"), function.LastUpdate);
    readStoredTime(text("Time"), function.Time);
    function.AlertMe = readStoredBool(text("AlertMe"));
    readNumber(text("MaxTime"), function.MaxTime);
    int messagesLast = -1;
    // The message count is a last index limited to -1..kMaxMessageIndex; a missing or out-of-range
    // value gives no messages rather than a huge allocation.
    if (!readNumber(text("Messages"), messagesLast, -1, kMaxMessageIndex))
        messagesLast = -1;
    // Sizes ArrMessages to messagesLast + 1 before the loop indexes it.
    function.setMessagesLast(messagesLast);
    for (int j = 0; j <= messagesLast; ++j) {
        TMessage_& message = function.ArrMessages[static_cast<size_t>(j)];
        message.Title = storeText(store, messageValueName(prefix, "Title", i, j));
        message.Message_ = storeText(store, messageValueName(prefix, "Message_", i, j));
        readStoredDate(storeText(store, messageValueName(prefix, "Date_", i, j)), message.Date_);
    }
}

// The count value is a last index: "2" gives three functions at positions 0, 1 and 2, while a
// missing value or one outside -1..kMaxCustomFunctionIndex gives an empty list.
std::vector<TCustomFunction> readList(const UserStore& store, const char* countValue,
                                      const char* prefix)
{
    int last = -1;
    if (!readNumber(storeText(store, QString::fromLatin1(countValue)), last, -1,
                    kMaxCustomFunctionIndex))
        last = -1;
    std::vector<TCustomFunction> list(static_cast<size_t>(last + 1));
    for (int i = 0; i <= last; ++i)
        readFunction(store, prefix, i, list[static_cast<size_t>(i)]);
    return list;
}

// Writes Messages as the last index and loops from 0 to it, so ArrMessages must hold Messages + 1
// entries, which setMessagesLast and appendMessage keep true.
void writeFunction(QSettings& store, const char* prefix, int i, const TCustomFunction& function)
{
    const auto write = [&](const char* field, const QString& value) {
        store.setValue(functionValueName(prefix, field, i), value);
    };
    write("GUID", function.GUID);
    write("Name", function.Name);
    write("Description", function.Description);
    write("Working", storedBool(function.Working));
    write("Status", QString::number(function.Status));
    write("LastUpdate", storedDateTime(function.LastUpdate));
    write("Time", storedTime(function.Time));
    write("AlertMe", storedBool(function.AlertMe));
    write("MaxTime", QString::number(function.MaxTime));
    write("Messages", QString::number(function.Messages));
    for (int j = 0; j <= function.Messages; ++j) {
        const TMessage_& message = function.ArrMessages[static_cast<size_t>(j)];
        store.setValue(messageValueName(prefix, "Title", i, j), message.Title);
        store.setValue(messageValueName(prefix, "Message_", i, j), message.Message_);
        store.setValue(messageValueName(prefix, "Date_", i, j), storedDate(message.Date_));
    }
}

// Values left over from a longer earlier list stay in the file, but they are never read because
// readList stops at the saved last index.
void writeList(QSettings& store, const std::vector<TCustomFunction>& list, const char* prefix)
{
    for (size_t i = 0; i < list.size(); ++i) {
        writeFunction(store, prefix, static_cast<int>(i), list[i]);
    }
}

} // namespace

// A last index below -1 is clamped, so -5 empties the list and leaves Messages at -1, while 3
// gives four entries.
void TCustomFunction::setMessagesLast(int last)
{
    last = std::max(last, -1);
    ArrMessages.resize(static_cast<size_t>(last + 1));
    Messages = last;
}

// Keeps Messages equal to the new last index after the push.
void TCustomFunction::appendMessage(const TMessage_& message)
{
    ArrMessages.push_back(message);
    Messages = static_cast<int>(ArrMessages.size()) - 1;
}

int TCustomFunctionLists::appendCurrent(const TCustomFunction& function)
{
    CustomFunctions.push_back(function);
    return lastCurrent();
}

int TCustomFunctionLists::appendPast(const TCustomFunction& function)
{
    PastCustomFunctions.push_back(function);
    return lastPast();
}

// On any failure value is left unchanged and false is returned; for example, "7" read against the
// range -1..5 parses but is refused.
bool readNumber(const QString& text, int& value, int minimum, int maximum)
{
    if (!IsNumber(text))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < minimum || number > maximum)
        return false;
    value = number;
    return true;
}

QString storedBool(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Only the exact text "TRUE" reads as true; "true", "1" and empty text all read as false.
bool readStoredBool(const QString& text)
{
    return text == QLatin1String("TRUE");
}

// An invalid value is stored as empty text, which readStoredDateTime later refuses as too short.
QString storedDateTime(const QDateTime& value)
{
    return value.isValid() ? value.toString(fixed(kDateTimeFormat)) : QString();
}

QString storedDate(const QDate& value)
{
    return value.isValid() ? value.toString(fixed(kDateFormat)) : QString();
}

QString storedTime(const QTime& value)
{
    return value.isValid() ? value.toString(fixed(kTimeFormat)) : QString();
}

// Text of one character or less after trimming is refused. For each format, a full date and time
// is tried first, then a date alone, which is given a time of midnight.
bool readStoredDateTime(const QString& text, QDateTime& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= 1)
        return false;
    for (const QString& format : dateFormats()) {
        if (format.isEmpty())
            continue;
        QDateTime parsed = QDateTime::fromString(trimmed, format);
        if (!parsed.isValid()) {
            const QDate date = QDate::fromString(trimmed, format);
            if (date.isValid())
                parsed = QDateTime(date, QTime(0, 0));
        }
        if (parsed.isValid()) {
            value = parsed;
            return true;
        }
    }
    return false;
}

// Any time part that was stored is dropped.
bool readStoredDate(const QString& text, QDate& value)
{
    QDateTime parsed;
    if (!readStoredDateTime(text, parsed))
        return false;
    value = parsed.date();
    return true;
}

bool readStoredTime(const QString& text, QTime& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= 1)
        return false;
    const QLocale system = QLocale::system();
    // "H:mm:ss" also accepts a single-digit hour.
    const std::array<QString, 4> formats = {fixed(kTimeFormat), QStringLiteral("H:mm:ss"),
                                            system.timeFormat(QLocale::LongFormat),
                                            system.timeFormat(QLocale::ShortFormat)};
    for (const QString& format : formats) {
        const QTime parsed = QTime::fromString(trimmed, format);
        if (parsed.isValid()) {
            value = parsed;
            return true;
        }
    }
    return false;
}

// For example, prefix "P", field "Name" and position 2 give "PName2"; messageValueName with
// message 0 then gives "PName2_0".
QString functionValueName(const char* prefix, const char* field, int position)
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(field) + QString::number(position);
}

QString messageValueName(const char* prefix, const char* field, int position, int message)
{
    return functionValueName(prefix, field, position) + QLatin1Char('_') + QString::number(message);
}

TCustomFunctionLists loadCustomFunctions(const UserStore& store)
{
    TCustomFunctionLists lists;
    // TimeStamp is read here, but saveCustomFunctions does not write it; it is saved on its own
    // through saveTimeStamp.
    lists.TimeStamp = storeText(store, QString::fromLatin1(kTimeStampValue));
    lists.CustomFunctions = readList(store, kCurrentCountValue, kCurrentPrefix);
    lists.PastCustomFunctions = readList(store, kPastCountValue, kPastPrefix);
    return lists;
}

void saveCustomFunctions(UserStore& store, const TCustomFunctionLists& lists)
{
    // The store writes its file on every value; hundreds of values (every message of every
    // function) would keep the closing builder busy for seconds. The same file through one
    // settings object of its own, written once at the end, is the same store: Qt shares one
    // cache per file within the process.
    QSettings batch(store.fileName(), QSettings::IniFormat);
    batch.beginGroup(QString::fromLatin1(UserStore::kRootKey));
    // The counts are written before the items, as whatever lastPast and lastCurrent return;
    // readList reads them back as last indexes.
    batch.setValue(QString::fromLatin1(kPastCountValue), QString::number(lists.lastPast()));
    batch.setValue(QString::fromLatin1(kCurrentCountValue), QString::number(lists.lastCurrent()));
    writeList(batch, lists.CustomFunctions, kCurrentPrefix);
    writeList(batch, lists.PastCustomFunctions, kPastPrefix);
    batch.endGroup();
    // Only sync puts the values into the file, so the status is checked after it, and a failure to
    // write reaches the caller as a WriteError.
    batch.sync();
    if (batch.status() != QSettings::NoError)
        throw WriteError("Cannot write the custom functions to " + store.fileName().toStdString());
}

void saveTimeStamp(UserStore& store, const QString& timeStamp)
{
    store.setValue(QString::fromLatin1(kTimeStampValue), timeStamp);
}

} // namespace kivo

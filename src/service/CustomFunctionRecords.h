#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <climits>
#include <vector>

namespace kivo {

class UserStore;

// One workroom message of a custom function.
struct TMessage_
{
    QString Title;    // the sender line, such as "Ann Smith:"
    QString Message_; // may span lines
    QDate Date_;
};

// Progress steps of an ordered function.
inline constexpr int kStatusDetails = 0;  // "Enter Function Details"
inline constexpr int kStatusAwaiting = 1; // "Awaiting Developer": a fresh order
inline constexpr int kStatusInDevelopment = 2;
inline constexpr int kStatusDone = 3;
inline constexpr int kStatusClosed = 4; // moves to the past list at the next synchronisation

// One custom function the user ordered.
struct TCustomFunction
{
    QString GUID; // names the package file GUID + ".bpl"
    QString Name;
    QDateTime LastUpdate;
    QString Description; // may span lines
    bool Working = false;
    int Status = 0;
    QTime Time = QTime(0, 0, 0); // labour time so far (below 24 hours)
    bool AlertMe = false;
    int MaxTime = 0; // time limit in hours
    // Index of the last message, -1 for none; always ArrMessages.size() - 1 (setMessagesLast).
    int Messages = -1;
    std::vector<TMessage_> ArrMessages; // oldest first

    // Not stored: the last synchronisation brought messages that the user has not seen yet (the
    // row shows a "*" before the name until the function is selected).
    bool NewMessages = false;

    // Sizes ArrMessages to last + 1 (new entries empty) and keeps Messages in step.
    void setMessagesLast(int last);
    // Appends a message and keeps Messages in step.
    void appendMessage(const TMessage_& message);
};

// The user's two lists, kept for the whole run and outside any project: the current functions
// (ordered, not yet closed) and the past ones. A function is known by its position.
struct TCustomFunctionLists
{
    std::vector<TCustomFunction> CustomFunctions;     // the current list
    std::vector<TCustomFunction> PastCustomFunctions; // the past list
    QString TimeStamp;                                // the service's time stamp last seen

    // Indexes of the last entry, -1 when empty.
    int lastCurrent() const { return static_cast<int>(CustomFunctions.size()) - 1; }
    int lastPast() const { return static_cast<int>(PastCustomFunctions.size()) - 1; }

    // Appends to the current list; returns the new function's position.
    int appendCurrent(const TCustomFunction& function);
    // Appends to the past list; returns the new function's position.
    int appendPast(const TCustomFunction& function);
};

// Store values are bounded so that a damaged store (or response) cannot make us allocate without
// limit: a larger last index counts as no number at all.
inline constexpr int kMaxCustomFunctionIndex = 9999;
inline constexpr int kMaxMessageIndex = 99999;

// The number test of stored and reported values: digits and minus signs only, and also a value
// that converts to an int within [minimum, maximum] ("1-2" or an overflow is no number). Returns
// false and leaves `value` untouched otherwise.
bool readNumber(const QString& text, int& value, int minimum = INT_MIN, int maximum = INT_MAX);

// Booleans in the store: "TRUE" / "FALSE"; on reading exactly "TRUE" is true.
QString storedBool(bool value);
bool readStoredBool(const QString& text);

// Dates and times are written in one fixed form ("yyyy-MM-dd HH:mm:ss", the labour time as
// "HH:mm:ss") whatever the user's locale, so a store reads back under any locale. Reading also
// takes the date alone and the system locale's short and long forms that older stores hold.
// A text of at most one character leaves the field as it was; so does one that does not parse.
QString storedDateTime(const QDateTime& value);
QString storedDate(const QDate& value);
QString storedTime(const QTime& value);
bool readStoredDateTime(const QString& text, QDateTime& value);
bool readStoredDate(const QString& text, QDate& value);
bool readStoredTime(const QString& text, QTime& value);

// Value names: "CustomFunctions", "PastCustomFunctions", "TimeStamp", and per function P + field
// + i ("CF_GUID0", "PCF_Status3") and per message P + field + i + "_" + j ("CF_Message_2_0").
inline constexpr const char* kCurrentPrefix = "CF_";
inline constexpr const char* kPastPrefix = "PCF_";
inline constexpr const char* kCurrentCountValue = "CustomFunctions";
inline constexpr const char* kPastCountValue = "PastCustomFunctions";
inline constexpr const char* kTimeStampValue = "TimeStamp";
QString functionValueName(const char* prefix, const char* field, int position);
QString messageValueName(const char* prefix, const char* field, int position, int message);

// Reads both lists and the time stamp from the user's store. Never raises: a damaged value
// leaves its field as a fresh record has it (the message index then is -1).
TCustomFunctionLists loadCustomFunctions(const UserStore& store);
// Writes both lists (counts first, then every current function, then every past one). Values of
// positions beyond the new last indexes stay in the store and are never read. Raises only when
// the store cannot be written at all.
void saveCustomFunctions(UserStore& store, const TCustomFunctionLists& lists);
// Writes the time stamp alone (the synchronisation does so as soon as it sees a new one).
void saveTimeStamp(UserStore& store, const QString& timeStamp);

} // namespace kivo

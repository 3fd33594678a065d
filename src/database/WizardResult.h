#pragma once

#include "database/DataRequests.h"
#include "database/PasswordMarker.h"

#include <QString>

#include <vector>

namespace kivo {

// The database application wizard's answers and what "Finish" makes of them, without widgets.

enum class WizardUserTypes {
    MultipleWithSample = 0, // "Use multiple user-types and sample settings"
    MultipleWithOwn = 1,    // "Use multiple user-types and my own settings"
    None = 2,               // "Don't use multiple user-types"
};

struct TWizardAnswers
{
    bool SampleTable = true; // page 1: "Use sample settings"
    // Page 2.
    TConnectionSettings TableConnection;
    QString TableName;
    std::vector<TFieldRow> TableFieldRows;
    QString PrimaryKey;
    // Page 3.
    WizardUserTypes UserTypes = WizardUserTypes::MultipleWithSample;
    // Page 4.
    TConnectionSettings UserConnection;
    QString UserTypeName;
    std::vector<TFieldRow> UserFieldRows;
    QString UsernameField;
    QString PasswordField;
};

inline constexpr int kWizardFirstPage = 1;
inline constexpr int kWizardLastPage = 5;

// The page "Next" (forward) or "&Previous" leads to from a page; pages 2 and 4 are skipped
// while their sample choice is selected. Returns the same page at either end.
int wizardNextPage(int page, bool forward, const TWizardAnswers& answers);

// The first failing check of page 2 (the managed table) or page 4 (the account user type) as
// its message, empty when the page is complete.
QString validateTablePage(const TWizardAnswers& answers);
QString validateUserTypePage(const TWizardAnswers& answers);
QString validateWizardPage(int page, const TWizardAnswers& answers);

// The fixed sample content.
inline constexpr const char* kSampleTableName = "tblProducts";
inline constexpr const char* kSampleUserTypeName = "tblAdmin";
inline constexpr const char* kGuestUserTypeName = "Guest";
inline constexpr const char* kSampleLoginTable = "tblUsers";
inline constexpr const char* kSampleLoginField = "password";
inline constexpr const char* kSampleLoginUserField = "username";
inline constexpr const char* kSampleCopyName = "sampledb.mdb";
// What a failed sign-in says.
inline constexpr const char* kWrongSignInMessage = "Wrong user name or password.";
// The colour of the login panel: red, green and blue each 88.
inline constexpr int kLoginPanelColor = 5789784;

// The shipped sample database and where the wizard puts its copy: a file of its own in the
// user's lasting data folder (sampledb.mdb, sampledb-2.mdb, ...), so that neither a reboot that
// empties the temporary folder nor the next wizard run wipes the records a program has saved.
// folder, when given, replaces the user's data folder (tests).
QString sampleDatabaseSource();
QString sampleDatabaseCopyPath(const QString& folder = {});
// Copies the sample database over an existing copy. False with a reason when it cannot.
bool copySampleDatabase(const QString& source, const QString& target, QString* why = nullptr);

// The "MS Access" file a connection names when it does not exist yet (placeholders resolved,
// absolute); empty for a server engine, an empty location or an existing file.
QString newDatabaseFilePath(const TConnectionSettings& connection);
// Makes an empty database file and the folders above it. False with a reason when it cannot.
bool createDatabaseFile(const QString& path, QString* why = nullptr);

// What the table and user types of the finished wizard are made of.
TTableRequest wizardTableRequest(const TWizardAnswers& answers, const QString& sampleCopy);
TUserTypeRequest wizardGuestRequest(const QString& sampleCopy);
TUserTypeRequest wizardAccountRequest(const TWizardAnswers& answers, const QString& sampleCopy);

// "Finish" on the model: empties the tables and user types, creates "Guest", the account user
// type (unless none is wanted) and the managed table with their forms, places the login area
// on the main window when there is an account user type, and makes the project a data
// application. The sample copy's path is what the sample settings name; copying the file is
// the caller's.
void FinishWizard(TDataContext& context, const TWizardAnswers& answers, const QString& sampleCopy);

// The login area of the main window for the account user type at a position.
void addLoginArea(TDataContext& context, const TWizardAnswers& answers, int accountPosition,
                  const QString& sampleCopy);

// A "Sign Out" button on a user type's Overview form that closes the record windows of every
// table and the overview itself.
void addSignOutButton(TDataContext& context, int overviewIndex);

} // namespace kivo

/*
 * Turns the wizard's answers into a data application. wizardNextPage and validateWizardPage drive
 * the pages, skipping and checking the table page (2) and the user type page (4) according to the
 * answers. The file helpers place a copy of the sample database or make a new SQLite file.
 * FinishWizard then replaces the project's tables and user types: the guest first, an account user
 * type when one is wanted, then one table whose permissions cover them both and, with accounts,
 * the login area. The table is made before the login area, so that the Sign Out button can hide
 * its forms.
 */
#include "database/WizardResult.h"

#include "database/FormBuilder.h"
#include "database/TableGenerator.h"
#include "database/UserTypeGenerator.h"
#include "designer/TypingFilter.h"
#include "engine/DatabaseSteps.h"
#include "engine/ValueSources.h"
#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"
#include "functions/ValueSlot.h"
#include "model/ColorText.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace kivo {

namespace {

// The sample copy is an MS Access file, given both as its location and as its database name.
TConnectionSettings sampleConnection(const QString& sampleCopy)
{
    TConnectionSettings connection;
    connection.Dbms = kDbmsAccess;
    connection.Location = sampleCopy;
    connection.Database = sampleCopy;
    return connection;
}

QString checkConnectionAndFields(const TConnectionSettings& connection, const QString& table,
                                 const std::vector<TFieldRow>& rows)
{
    // The first problem found is returned, and an empty string means all is given. Only MS Access
    // needs a location.
    if (connection.Dbms == kDbmsAccess && connection.Location.trimmed().isEmpty())
        return QStringLiteral("Please enter the database's location.");
    if (connection.Database.trimmed().isEmpty())
        return QStringLiteral("Please enter the database's name.");
    if (table.trimmed().isEmpty())
        return QStringLiteral("Please enter the database table name.");
    // Only the first row is checked for a name; blank rows further down are left to the field
    // filters.
    if (rows.empty() || rows.front().Name.trimmed().isEmpty())
        return QStringLiteral("Please specify at least one table field.");
    return {};
}

// A table keeps only the fields that have one of the five types: without any it would have
// forms with nothing to fill in.
QString checkFieldTypes(const std::vector<TFieldRow>& rows)
{
    if (tableFieldsFromRows(rows).empty())
        return QStringLiteral("Please choose a type (String, Text, Integer, Real or Date) for "
                              "the table's fields.");
    return {};
}

bool skipped(int page, const TWizardAnswers& answers)
{
    // The table page is not shown for the sample table. The user type page is shown only when the
    // user brings user types of their own.
    if (page == 2)
        return answers.SampleTable;
    if (page == 4)
        return answers.UserTypes != WizardUserTypes::MultipleWithOwn;
    return false;
}

} // namespace

int wizardNextPage(int page, bool forward, const TWizardAnswers& answers)
{
    int next = page;
    // The walk steps one page at a time past skipped pages; the first and last pages end it even
    // when skipped. Going forward from the page before 2 with the sample table passes over 2 and
    // lands on 3.
    do {
        next += forward ? 1 : -1;
    } while (next > kWizardFirstPage && next < kWizardLastPage && skipped(next, answers));
    // Moving back from the first page or on from the last leaves the page as it is.
    if (next < kWizardFirstPage || next > kWizardLastPage)
        return page;
    return next;
}

QString validateTablePage(const TWizardAnswers& answers)
{
    const QString common = checkConnectionAndFields(answers.TableConnection, answers.TableName,
                                                    answers.TableFieldRows);
    // The field types are checked only once the common checks pass, so only one message shows at a
    // time.
    return common.isEmpty() ? checkFieldTypes(answers.TableFieldRows) : common;
}

QString validateUserTypePage(const TWizardAnswers& answers)
{
    const QString common = checkConnectionAndFields(answers.UserConnection, answers.UserTypeName,
                                                    answers.UserFieldRows);
    if (!common.isEmpty())
        return common;
    if (answers.UsernameField.trimmed().isEmpty())
        return QStringLiteral("Please specify which field keeps the username.");
    if (answers.PasswordField.trimmed().isEmpty())
        return QStringLiteral("Please specify which field keeps the password.");
    // With one field for both, the login holds for anyone who types the same word twice.
    if (answers.UsernameField.trimmed().compare(answers.PasswordField.trimmed(),
                                                Qt::CaseInsensitive) == 0)
        return QStringLiteral("Please keep the username and the password in different fields.");
    return {};
}

QString validateWizardPage(int page, const TWizardAnswers& answers)
{
    // Pages skipped for these answers, and every other page, always pass.
    if (page == 2 && !answers.SampleTable)
        return validateTablePage(answers);
    if (page == 4 && answers.UserTypes == WizardUserTypes::MultipleWithOwn)
        return validateUserTypePage(answers);
    return {};
}

QString sampleDatabaseSource()
{
    return Folders::dataFile(QStringLiteral("sample.mdb"));
}

QString sampleDatabaseCopyPath(const QString& folder)
{
    QString base = folder;
    // An empty folder means the user's writable data location, with kivo/databases under it.
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!base.isEmpty())
            base += QStringLiteral("/kivo/databases");
    }
    // Without a data folder that can be made, the copy goes where it always went.
    if (base.isEmpty() || !QDir().mkpath(base))
        return Folders::tempFolder() + QString::fromLatin1(kSampleCopyName);
    const QFileInfo name(QString::fromLatin1(kSampleCopyName));
    QString path = QDir(base).filePath(name.fileName());
    // An existing file in the chosen folder is never reused. For a copy name base.ext, the paths
    // base-2.ext, base-3.ext and so on are tried until one is free.
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = QDir(base).filePath(
            QStringLiteral("%1-%2.%3").arg(name.completeBaseName()).arg(number).arg(name.suffix()));
    return path;
}

bool copySampleDatabase(const QString& source, const QString& target, QString* why)
{
    // why may be null; then only false is returned.
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("The sample database \"%1\" is missing.").arg(source));
    // QFile::copy does not overwrite an existing file, so an old copy at the target is removed
    // first.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return fail(QStringLiteral("The old copy \"%1\" cannot be replaced.").arg(target));
    QFile file(source);
    if (!file.copy(target))
        return fail(file.errorString());
    // The shipped file may be read-only; the copy is the program's to write into.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    return true;
}

QString newDatabaseFilePath(const TConnectionSettings& connection)
{
    // An empty result means there is nothing to make. This covers a server database, no location,
    // a location localPath gives no path for, and a file that already exists.
    if (connection.Dbms != kDbmsAccess || connection.Location.trimmed().isEmpty())
        return {};
    const QString path = localPath(connection.Location.trimmed());
    if (path.isEmpty() || QFileInfo::exists(path))
        return {};
    return QFileInfo(path).absoluteFilePath();
}

bool createDatabaseFile(const QString& path, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath()))
        return fail(QStringLiteral("The folder %1 cannot be made.")
                        .arg(QDir::toNativeSeparators(file.absolutePath())));
    const QString name = QStringLiteral("kivo-new-database");
    {
        // A named connection leaves the application's default connection alone. The block ends the
        // db object before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file.absoluteFilePath());
        // SQLite writes the file once something is in it: the catalogue read makes it.
        const bool made =
            db.open() && QSqlQuery(db).exec(QStringLiteral("pragma user_version = 0"));
        const QString reason = db.lastError().text();
        db.close();
        // Success needs both the query to run and the file to exist afterwards.
        if (!made || !QFileInfo::exists(file.absoluteFilePath())) {
            QSqlDatabase::removeDatabase(name);
            return fail(QStringLiteral("The database file %1 cannot be made: %2")
                            .arg(QDir::toNativeSeparators(file.absoluteFilePath()), reason));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return true;
}

TTableRequest wizardTableRequest(const TWizardAnswers& answers, const QString& sampleCopy)
{
    TTableRequest request;
    // The sample table keeps its records in the sample copy: three fields, name, price and
    // quantity, with name as the key.
    if (answers.SampleTable) {
        request.Connection = sampleConnection(sampleCopy);
        request.Name = QString::fromLatin1(kSampleTableName);
        request.FieldRows = {{QStringLiteral("name"), QString::fromLatin1(kFieldTypeString)},
                             {QStringLiteral("price"), QString::fromLatin1(kFieldTypeReal)},
                             {QStringLiteral("quantity"), QString::fromLatin1(kFieldTypeInteger)}};
        request.PrimaryKey = QStringLiteral("name");
    } else {
        request.Connection = answers.TableConnection;
        request.Name = answers.TableName;
        request.FieldRows = answers.TableFieldRows;
        request.PrimaryKey = answers.PrimaryKey;
    }
    // Permissions stay empty here; FinishWizard fills them once the user types exist.
    return request;
}

TUserTypeRequest wizardGuestRequest(const QString& sampleCopy)
{
    // The guest has no fields and no username or password field.
    TUserTypeRequest request;
    request.Connection = sampleConnection(sampleCopy);
    request.Name = QString::fromLatin1(kGuestUserTypeName);
    return request;
}

TUserTypeRequest wizardAccountRequest(const TWizardAnswers& answers, const QString& sampleCopy)
{
    TUserTypeRequest request;
    // With user types of their own, every value comes from the user type page. Otherwise the
    // sample user type is used, with four String fields, signing in with username and pass.
    if (answers.UserTypes == WizardUserTypes::MultipleWithOwn) {
        request.Connection = answers.UserConnection;
        request.Name = answers.UserTypeName;
        request.FieldRows = answers.UserFieldRows;
        request.UsernameField = answers.UsernameField;
        request.PasswordField = answers.PasswordField;
        return request;
    }
    request.Connection = sampleConnection(sampleCopy);
    request.Name = QString::fromLatin1(kSampleUserTypeName);
    const QString text = QString::fromLatin1(kFieldTypeString);
    request.FieldRows = {{QStringLiteral("first_name"), text},
                         {QStringLiteral("last_name"), text},
                         {QStringLiteral("username"), text},
                         {QStringLiteral("pass"), text}};
    request.UsernameField = QStringLiteral("username");
    request.PasswordField = QStringLiteral("pass");
    return request;
}

void addLoginArea(TDataContext& context, const TWizardAnswers& answers, int accountPosition,
                  const QString& sampleCopy)
{
    TProject& project = context.Project;
    // Only a stored user type gets a login area. As UserTypes() is the last index, accountPosition
    // may equal it.
    if (accountPosition < 0 || accountPosition > project.UserTypes())
        return;
    TWindow& main = project.ArrWindows[0];
    const QString mainName = main.Name;

    FormBuilder form(context, 0);
    form.label(10, 10, QStringLiteral("Login"));
    form.label(20, 60, QStringLiteral("Username:"));
    // The login step reaches these inputs by their names and the main window's name.
    form.add(kItemTextField, 160, 60, 200, 25, QStringLiteral("username_db"));
    form.label(20, 100, QStringLiteral("Password:"));
    // A password field of its own kind: it shows dots in the designer and in the program.
    const int password = form.add(kItemTextField, 160, 100, 200, 25, QStringLiteral("password_db"));
    form.item(password).TextType = kTextPassword;
    const int login = form.button(20, 150, 80, 25, QStringLiteral("Login"));
    // No caption: the register buttons would cover it.
    const int panel = form.add(kItemPanel, 10, 190, 350, 50, QString::fromLatin1(kLoginPanelName));
    form.item(panel).Location = ColorToText(kLoginPanelColor);

    const TUserType& account = project.ArrUserTypes[size_t(accountPosition)];
    TKivoAction show = makeStep(project, kActionShowWindow, QStringLiteral("Show a Window"));
    // The login opens the account's Overview form by its window name; without a valid Overview
    // index, the name is empty.
    show.ParamsS.insert(QStringLiteral("Param1"),
                        validWindowIndex(project, account.OFIndex)
                            ? project.ArrWindows[size_t(account.OFIndex)].Name
                            : QString());
    const QString passwordInput = componentReference(mainName, QStringLiteral("password_db"));
    const QString usernameInput = componentReference(mainName, QStringLiteral("username_db"));
    auto text = [&show](const char* key, const QString& value) {
        show.ParamsS.insert(QString::fromLatin1(key), value);
    };
    show.ParamsI.insert(QStringLiteral("ConditionID"), 11);
    text("ConditionParam3", QStringLiteral("_db_"));
    text("ConditionComponentToCompare", passwordInput);
    text("ConditionValueToCompare", QString());
    // The login holds when the record of the typed user name has the typed password. Looking
    // the record up by the password alone would let any user name in with anyone's password.
    text("ConditionDBKeyValue", usernameInput);
    // With a user type of their own, the check reads the table named like the user type, finds the
    // record by the username field and compares its password field. The sample case uses the
    // sample copy's login table and sets no engine or port.
    if (answers.UserTypes == WizardUserTypes::MultipleWithOwn) {
        text("ConditionDBPath", answers.UserConnection.Location);
        text("ConditionDBName", answers.UserConnection.Database);
        text("ConditionDBTable", answers.UserTypeName);
        text("ConditionDBKeyField", answers.UsernameField);
        text("ConditionDBField", answers.PasswordField);
        text("ConditionDBParams", answers.UserConnection.parameterList());
        // The check reads the user's own database, whatever its engine.
        show.ParamsI.insert(QStringLiteral("ConditionDBMS"), answers.UserConnection.Dbms);
        text("ConditionDBPort", answers.UserConnection.Port);
    } else {
        text("ConditionDBPath", sampleCopy);
        text("ConditionDBName", QString());
        text("ConditionDBTable", QString::fromLatin1(kSampleLoginTable));
        text("ConditionDBKeyField", QString::fromLatin1(kSampleLoginUserField));
        text("ConditionDBField", QString::fromLatin1(kSampleLoginField));
        text("ConditionDBParams", QString());
    }
    // The same check the other way round tells the user why nothing opened.
    TKivoAction refused = show;
    refused.ParamsI.insert(QStringLiteral("ActionID"), kActionDisplayMessage);
    refused.ParamsS.insert(QStringLiteral("Caption"), QStringLiteral("Display a Message"));
    refused.ParamsS.insert(QStringLiteral("Param1"), QString::fromLatin1(kWrongSignInMessage));
    refused.ParamsI.insert(QStringLiteral("Param2"), kSourceDirect);
    refused.ParamsS.insert(QStringLiteral("ConditionParam1"),
                           QString::fromLatin1(kNegatedCondition));
    // The Login button's order: open the Overview, report a refusal, then the clearing steps for
    // the main window with password_db named.
    appendStep(form.item(login), std::move(show));
    appendStep(form.item(login), std::move(refused));
    appendClearingSteps(project, 0, form.item(login), {QStringLiteral("password_db")});

    // The login panel now exists, so addRegisterButton places the account's button there. The
    // guest gets none.
    addRegisterButton(context, project.ArrUserTypes[size_t(accountPosition)]);
    addSignOutButton(context, project.ArrUserTypes[size_t(accountPosition)].OFIndex);
    // The main window's height grows by 30 pixels with project.Entities(), since tables may add
    // rows to it.
    project.ArrWindows[0].Height = 340 + 30 * project.Entities();
}

void addSignOutButton(TDataContext& context, int overviewIndex)
{
    TProject& project = context.Project;
    // The main window and invalid indexes get no Sign Out button.
    if (!validWindowIndex(project, overviewIndex) || overviewIndex == 0)
        return;
    FormBuilder form(context, overviewIndex);
    const int button =
        form.button(360, 10, 80, 25, QStringLiteral("Sign Out"), QStringLiteral("sign_out"));
    // Every record window closes with the overview: after signing out nothing of the records
    // stays on screen.
    const auto hide = [&](int windowIndex) {
        if (!validWindowIndex(project, windowIndex) || windowIndex == 0)
            return;
        TKivoAction step = makeStep(project, kActionHideWindow, QStringLiteral("Hide a Window"));
        step.ParamsS.insert(QStringLiteral("Param1"), project.ArrWindows[size_t(windowIndex)].Name);
        appendStep(form.item(button), std::move(step));
    };
    // Only the forms of tables that exist at this point are hidden; a table made later gets no
    // step here. The overview is hidden last.
    for (const TEntity& table : project.ArrEntities) {
        hide(table.NRFIndex);
        hide(table.ERFIndex);
        hide(table.VAFIndex);
    }
    hide(overviewIndex);
}

void FinishWizard(TDataContext& context, const TWizardAnswers& answers, const QString& sampleCopy)
{
    TProject& project = context.Project;
    // The windows stay; only the tables and user types are replaced.
    project.ArrEntities.clear();
    project.ArrUserTypes.clear();

    // The guest is created first, so it is user type 0, and an account, when there is one, becomes
    // user type 1.
    CreateUserType(context, wizardGuestRequest(sampleCopy));
    int account = -1;
    if (answers.UserTypes != WizardUserTypes::None)
        account = CreateUserType(context, wizardAccountRequest(answers, sampleCopy));

    TTableRequest table = wizardTableRequest(answers, sampleCopy);
    // There is one entry per user type, counted from the last index, with everything granted.
    table.Permissions.assign(countFromLast(project.UserTypes()),
                             TPermissions{true, true, true, true});
    // With accounts, the records are for signed-in users: the guest (and so the main window,
    // where the login is) gets no record buttons.
    if (account >= 0)
        table.Permissions[0] = TPermissions{};
    // CreateTable runs after both user types exist, so its rows on the Overview forms and the main
    // window follow these permissions.
    CreateTable(context, table);

    if (account >= 0)
        addLoginArea(context, answers, account, sampleCopy);
    // The program's main window carries the application's name, and so do its messages and
    // questions (they are titled with the program's title) unless the user named the program.
    project.ArrWindows[0].Title = readableName(table.Name);
    // A title equal to a default-constructed project's counts as unnamed and is replaced.
    if (project.Title.trimmed().isEmpty() || project.Title == TProject().Title)
        project.Title = project.ArrWindows[0].Title;
    project.Type = TProject::kDataApplication;
}

} // namespace kivo

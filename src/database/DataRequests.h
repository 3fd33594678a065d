#pragma once

#include "functions/PairList.h"
#include "model/GlobalValuesU.h"

#include <QString>

#include <functional>
#include <vector>

namespace kivo {

// The five words a field type may be; compared exactly, case included.
inline constexpr const char* kFieldTypeString = "String";
inline constexpr const char* kFieldTypeText = "Text";
inline constexpr const char* kFieldTypeInteger = "Integer";
inline constexpr const char* kFieldTypeReal = "Real";
inline constexpr const char* kFieldTypeDate = "Date";
const QStringList& fieldTypeWords();

// The connection part of the New Table and New User Type dialogs and of the wizard's pages.
struct TConnectionSettings
{
    int Dbms = 0; // index of dbmsNames()
    QString Location;
    QString Port;
    QString Database;
    TPairList Parameters; // the rows of the "Parameters:" editor, as typed

    // The file for MS Access, the database name for every server engine.
    QString target() const;
    // "key=value||||" for every row whose key is not blank, keys and values untrimmed.
    QString parameterList() const;
};

// One row of a "Fields:" editor as the user left it.
struct TFieldRow
{
    QString Name;
    QString Type;
};

// What the New Table dialog hands over when OK is pressed.
struct TTableRequest
{
    TConnectionSettings Connection;
    QString Name;
    std::vector<TFieldRow> FieldRows;
    QString PrimaryKey;
    // One entry per user type, by position; a missing entry grants nothing.
    std::vector<TPermissions> Permissions;
};

// What the New User Type dialog hands over when OK is pressed.
struct TUserTypeRequest
{
    TConnectionSettings Connection;
    QString Name;
    std::vector<TFieldRow> FieldRows;
    QString UsernameField;
    QString PasswordField;
    // Only a user type made in the dialog on screen gets a register button on the main window's
    // login panel; the wizard makes its own.
    bool OfferRegisterButton = false;
};

// The width in pixels of a caption in the builder's window font at the given size in points.
using TextWidthFn = std::function<int(const QString& text, int points)>;

// Measures with QFontMetrics in the font the designer draws labels with. Needs a
// QGuiApplication; without one it estimates from the number of characters.
int builderTextWidth(const QString& text, int points);

// What the generators work on: the project, the designer's working values (the current window
// changes while forms are filled) and how captions are measured.
struct TDataContext
{
    TProject& Project;
    TDesignerState& State;
    TextWidthFn TextWidth = &builderTextWidth;
};

// The permission entry a table keeps for the user type at a position; a missing entry grants
// nothing.
TPermissions permissionsFor(const TEntity& table, int userTypePosition);

} // namespace kivo

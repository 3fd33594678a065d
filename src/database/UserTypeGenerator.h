#pragma once

#include "database/DataRequests.h"

namespace kivo {

// The name of the main window's panel that takes the user types' register buttons.
inline constexpr const char* kLoginPanelName = "login_panel";

// The fields of a user type: every row whose name, trimmed, is not blank, with the type as
// entered (user types do not check it). A name that repeats an earlier one is left out.
std::vector<TField> userTypeFieldsFromRows(const std::vector<TFieldRow>& rows);

// Creates a user type with its Sign Up and Overview forms, gives every table an entry for it
// (all permissions off) and, when asked and the main window has a login panel, a register
// button there. Returns the user type's index.
int CreateUserType(TDataContext& context, const TUserTypeRequest& request);

// Sets a user type's name, authentication fields and fields; its forms stay as they are.
void EditUserType(TProject& project, int userTypeIndex, const TUserTypeRequest& request);

// Removes the user type's register button from the main window and the user type itself,
// together with every table's entry for it; its forms stay. The caller clears the designer's
// selection first.
void DeleteUserType(TProject& project, int userTypeIndex);

// Appends a register button for a user type to the main window's login panel: at (15, 15) in
// an empty panel, each further one 110 pixels to the right. Does nothing without a panel.
void addRegisterButton(TDataContext& context, const TUserType& userType);

} // namespace kivo

#pragma once

#include <QString>

namespace kivo {

class UserStore;

// Who the user is to the custom functions service: the account key identifies them (sent as
// is, may be empty) and the names sign their workroom messages. Stored per user.
struct TCustomFunctionAccount
{
    static constexpr const char* kAccountKeyValue = "CustomFunctions/AccountKey";
    static constexpr const char* kFirstNameValue = "CustomFunctions/FirstName";
    static constexpr const char* kLastNameValue = "CustomFunctions/LastName";

    QString AccountKey;
    QString FirstName;
    QString LastName;

    // The sender line of a message: first name, " ", last name, ":".
    QString messageTitle() const;

    static TCustomFunctionAccount load(const UserStore& store);
    void save(UserStore& store) const;
};

} // namespace kivo

/*
 * Reads and writes the user's account key, first name and last name as three text values under
 * fixed names in a user store, and builds the sender line that signs the user's messages.
 */
#include "service/CustomFunctionAccount.h"

#include "platform/UserStore.h"

namespace kivo {

QString TCustomFunctionAccount::messageTitle() const
{
    // With both names empty the title is " :", since the space and colon are always added.
    return FirstName + QLatin1Char(' ') + LastName + QLatin1Char(':');
}

TCustomFunctionAccount TCustomFunctionAccount::load(const UserStore& store)
{
    TCustomFunctionAccount account;
    account.AccountKey = store.value(QString::fromLatin1(kAccountKeyValue)).toString();
    account.FirstName = store.value(QString::fromLatin1(kFirstNameValue)).toString();
    account.LastName = store.value(QString::fromLatin1(kLastNameValue)).toString();
    return account;
}

void TCustomFunctionAccount::save(UserStore& store) const
{
    store.setValue(QString::fromLatin1(kAccountKeyValue), AccountKey);
    store.setValue(QString::fromLatin1(kFirstNameValue), FirstName);
    store.setValue(QString::fromLatin1(kLastNameValue), LastName);
}

} // namespace kivo

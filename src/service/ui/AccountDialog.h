#pragma once

#include "service/CustomFunctionAccount.h"

#include <QDialog>
#include <QString>

class QLineEdit;

namespace kivo {

// "Account": the account key and the holder's first and last name.
class AccountDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Account";

    explicit AccountDialog(const TCustomFunctionAccount& account, QWidget* parent = nullptr);

    // The fields as the user left them; surrounding spaces go, since a key or name pasted from
    // a mail often carries them and the service would not know the key with them.
    TCustomFunctionAccount account() const;

    QLineEdit* keyField() const { return m_key; }
    QLineEdit* firstNameField() const { return m_firstName; }
    QLineEdit* lastNameField() const { return m_lastName; }

private:
    QLineEdit* m_key = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_lastName = nullptr;
};

} // namespace kivo

/*
 * A dialog that edits the account key and the first and last name, filled from the account it is
 * given. The fields sit in a form above OK and Cancel, and the window is fixed at the size its
 * layout asks for. After the dialog is accepted, account() reads the three fields back, trimmed,
 * into a new account.
 */
#include "service/ui/AccountDialog.h"

#include "designer/ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Minimum width of each of the three fields, in pixels.
constexpr int kFieldWidth = 300;

} // namespace

AccountDialog::AccountDialog(const TCustomFunctionAccount& account, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AccountDialog"));
    setWindowTitle(QString::fromLatin1(kTitle));

    auto* intro = new QLabel(QStringLiteral("The account key identifies you to the custom "
                                            "functions service; your name signs the messages "
                                            "you write to the workroom."),
                             this);
    intro->setWordWrap(true);

    // The object names let each field be found by name, for example with findChild.
    m_key = new QLineEdit(account.AccountKey, this);
    m_key->setObjectName(QStringLiteral("accountKey"));
    m_firstName = new QLineEdit(account.FirstName, this);
    m_firstName->setObjectName(QStringLiteral("firstName"));
    m_lastName = new QLineEdit(account.LastName, this);
    m_lastName->setObjectName(QStringLiteral("lastName"));
    for (QLineEdit* field : {m_key, m_firstName, m_lastName})
        field->setMinimumWidth(kFieldWidth);

    auto* form = new QFormLayout;
    form->setSpacing(kDialogSpacing);
    // The ampersand makes the next letter the field's keyboard mnemonic.
    form->addRow(QStringLiteral("Account &key:"), m_key);
    form->addRow(QStringLiteral("&First name:"), m_firstName);
    form->addRow(QStringLiteral("&Last name:"), m_lastName);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    // Accept and reject only close the dialog with a result; the caller reads account()
    // afterwards.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(kDialogSpacing * 2);
    column->addWidget(intro);
    column->addLayout(form);
    column->addWidget(buttons);
    // This must come after all layouts are added, since sizeHint reflects them; the dialog then
    // cannot be resized.
    setFixedSize(sizeHint());
}

TCustomFunctionAccount AccountDialog::account() const
{
    // Members other than these three keep their defaults rather than the values of the account
    // given to the constructor.
    TCustomFunctionAccount account;
    account.AccountKey = m_key->text().trimmed();
    account.FirstName = m_firstName->text().trimmed();
    account.LastName = m_lastName->text().trimmed();
    return account;
}

} // namespace kivo

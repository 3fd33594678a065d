/*
 * Creates a button box parented to the dialog, so the dialog owns it, and wires accepted and
 * rejected to the dialog; both buttons also lose auto-default, because a focused auto-default
 * button in a dialog becomes its default and would take Enter.
 */
#include "designer/ui/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace kivo {

QDialogButtonBox* standardSaveButtons(QDialog* dialog, const QString& acceptText)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* save = buttons->addButton(acceptText, QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    for (QPushButton* button : {save, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace kivo

#include "app/ui/ApplicationTypeDialog.h"

#include "model/GlobalValuesU.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivo {

ApplicationTypeDialog::ApplicationTypeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ApplicationTypeDialog"));
    setWindowTitle(QStringLiteral("Application Type"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("What kind of program do you want to build?"), this);
    layout->addWidget(heading);
    m_blank = new QRadioButton(QStringLiteral("Blank Application"), this);
    m_data = new QRadioButton(QStringLiteral("Data Management Application"), this);
    m_blank->setChecked(true);
    layout->addWidget(m_blank);
    layout->addWidget(m_data);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int ApplicationTypeDialog::chosenType() const
{
    return m_data->isChecked() ? TProject::kDataApplication : TProject::kBlankApplication;
}

int ApplicationTypeDialog::ask(QWidget* parent)
{
    ApplicationTypeDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return dialog.chosenType();
}

} // namespace kivo

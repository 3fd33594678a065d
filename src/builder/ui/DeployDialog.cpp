/*
 * Builds the modal dialog where the user picks where the finished program is written, whether a
 * menu entry is added, and which form (portable or small) is built. It also holds the static "Save
 * Program" and "Save Program As" entry points. Each widget writes into the Deployer as it changes,
 * so the choices outlive the dialog; the form is also stored per project in the user's settings
 * file. Save calls Deployer::deploy and closes the dialog only on success. The file picker,
 * replace question and warning box sit behind function objects that the constructor fills and the
 * setters can replace.
 */
#include "builder/ui/DeployDialog.h"

#include "designer/ui/DialogButtons.h"
#include "platform/UserStore.h"
#include "reporting/Guard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kLocationWidth = 320;

// The filter as the file dialog spells it: "Executable (.exe)|*.exe" becomes
// "Executable (.exe) (*.exe)".
QString fileDialogFilter()
{
    const QString filter = QString::fromLatin1(kProgramFilter);
    // For "Executable (.exe)|*.exe" the bar is at index 17. left(17) gives "Executable (.exe)" and
    // mid(18) gives "*.exe".
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + QLatin1Char(')');
}

} // namespace

DeployDialog::DeployDialog(Deployer& deployer, TProject& project, QWidget* parent)
    : QDialog(parent), m_deployer(deployer), m_project(project)
{
    setWindowTitle(QString::fromLatin1(kTitle));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    layout->setSpacing(kDialogSpacing);
    auto* chooseLabel = new QLabel(QString::fromLatin1(kChooseText), this);
    QFont bold = chooseLabel->font();
    bold.setBold(true);
    chooseLabel->setFont(bold);
    layout->addWidget(chooseLabel);
    layout->addWidget(new QLabel(QString::fromLatin1(kSaveText), this));
    layout->addSpacing(8);

    auto* locationRow = new QHBoxLayout;
    auto* locationLabel = new QLabel(QString::fromLatin1(kLocationLabel), this);
    // The field starts from the deployer's remembered location, so reopening the dialog shows the
    // last choice.
    m_locationEdit = new QLineEdit(m_deployer.location(), this);
    m_locationEdit->setMinimumWidth(kLocationWidth);
    locationLabel->setBuddy(m_locationEdit);
    m_browseButton = new QPushButton(QString::fromLatin1(kBrowseText), this);
    // Without auto-default, Enter while Browse has focus still goes to the default Save button.
    m_browseButton->setAutoDefault(false);
    locationRow->addWidget(locationLabel);
    locationRow->addWidget(m_locationEdit, 1);
    locationRow->addWidget(m_browseButton);
    layout->addLayout(locationRow);
    m_menuEntryBox = new QCheckBox(QString::fromLatin1(kMenuEntryText), this);
    m_menuEntryBox->setObjectName(QStringLiteral("MenuEntry"));
    m_menuEntryBox->setToolTip(QStringLiteral(
        "Also writes a menu entry and the program's icon beside the program, so that it can be "
        "started from the applications menu like any other program."));
    // The box mirrors the deployer's current setting, so the choice survives between dialogs.
    m_menuEntryBox->setChecked(m_deployer.addToMenu());
    layout->addWidget(m_menuEntryBox);
    m_portableButton = new QRadioButton(QString::fromLatin1(kPortableText), this);
    m_portableButton->setObjectName(QStringLiteral("PortableForm"));
    m_portableButton->setToolTip(QStringLiteral(
        "One file with everything the program needs; it runs on a Linux desktop where nothing "
        "of Kivo or Qt is installed."));
    m_smallButton = new QRadioButton(QString::fromLatin1(kSmallText), this);
    m_smallButton->setObjectName(QStringLiteral("SmallForm"));
    m_smallButton->setToolTip(
        QStringLiteral("A much smaller file for machines where Qt 6.4 or newer is installed."));
    auto* forms = new QButtonGroup(this);
    forms->addButton(m_portableButton);
    forms->addButton(m_smallButton);
    // The deployer's form is replaced by the one stored for this project before a button is
    // checked, so the buttons and the deployer agree from the start. A project with nothing stored
    // gets Portable.
    m_deployer.setForm(rememberedForm(m_deployer.projectKey()));
    (m_deployer.form() == ProgramForm::Small ? m_smallButton : m_portableButton)->setChecked(true);
    layout->addWidget(m_portableButton);
    layout->addWidget(m_smallButton);
    layout->addSpacing(8);

    // The platform's button order; the texts stay the dialog's own.
    auto* buttons = new QDialogButtonBox(this);
    m_saveButton =
        buttons->addButton(QString::fromLatin1(kSaveButtonText), QDialogButtonBox::AcceptRole);
    m_saveButton->setDefault(true);
    m_cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancelButton->setText(QString::fromLatin1(kCancelText));
    m_cancelButton->setAutoDefault(false);
    layout->addWidget(buttons);

    // The default chooser, question and message use real dialogs. Replacing them lets browse and
    // save run without showing any window.
    m_chooseFile = [this] { return chooseFileWithDialog(); };
    m_askReplace = [this](const QString& path) { return askReplaceWithMessageBox(path); };
    m_showMessage = [this](const QString& message) {
        QMessageBox::warning(this, QString::fromLatin1(kMessageCaption), message);
    };

    // The field is the deploy location itself: what the user types is kept for the next use
    // of the dialog and for the repeated "Save Program".
    connect(m_locationEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_deployer.setLocation(text); });
    connect(m_menuEntryBox, &QCheckBox::toggled, this,
            [this](bool checked) { m_deployer.setAddToMenu(checked); });
    // The group is exclusive, so Small turning off always means Portable turned on, and this one
    // connection covers both buttons. It is made after the initial check, so opening the dialog
    // writes nothing to the settings file.
    connect(m_smallButton, &QRadioButton::toggled, this, [this](bool small) {
        m_deployer.setForm(small ? ProgramForm::Small : ProgramForm::Portable);
        rememberForm(m_deployer.projectKey(), m_deployer.form());
    });
    connect(m_browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });

    move(kScreenX, kScreenY);
}

QString DeployDialog::location() const
{
    return m_locationEdit->text();
}

void DeployDialog::browse()
{
    // A picked path replaces the field's text, and through textChanged also the deployer's
    // location. Picking nothing leaves both as they were.
    guarded(kBrowseCallSite, [this] {
        const std::optional<QString> picked = browseForLocation(m_chooseFile, m_askReplace);
        if (picked)
            m_locationEdit->setText(QDir::toNativeSeparators(*picked));
    });
}

void DeployDialog::save()
{
    // The deploy uses the field's text, which normally equals the deployer's location because of
    // the textChanged connection.
    const DeployResult result = m_deployer.deploy(m_project, location());
    // On failure the dialog stays open with the error shown, so the user can change the location
    // and try again.
    if (!result.ok) {
        showMessage(result.error);
        return;
    }
    // A warning is shown but does not keep the dialog open.
    if (!result.warning.isEmpty())
        showMessage(result.warning);
    accept();
}

void DeployDialog::showMessage(const QString& message)
{
    // With an empty shower installed, messages are silently dropped.
    if (m_showMessage)
        m_showMessage(message);
}

QString DeployDialog::chooseFileWithDialog()
{
    // A save dialog: the program is a file to be written. The replace question is ours, so
    // the dialog must not ask its own.
    QFileDialog dialog(this, QStringLiteral("Save Program"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(fileDialogFilter());
    const QString current = location();
    // The dialog opens in the folder of the current location. An empty field leaves the file
    // dialog's own starting folder.
    if (!current.isEmpty())
        dialog.setDirectory(QFileInfo(current).absolutePath());
    // Cancelling, or accepting with no file selected, gives an empty string, which callers of the
    // FileChooser read as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

ReplaceChoice DeployDialog::askReplaceWithMessageBox(const QString& path)
{
    QMessageBox box(QMessageBox::Question, replaceQuestionCaption(path),
                    QString::fromLatin1(kReplaceQuestion),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    // Any answer other than Yes or No, including closing the box, counts as Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return ReplaceChoice::Yes;
    case QMessageBox::No:
        return ReplaceChoice::No;
    default:
        return ReplaceChoice::Cancel;
    }
}

void DeployDialog::saveProgram(Deployer& deployer, TProject& project, QWidget* parent)
{
    // A project never deployed gets the full dialog instead of a silent repeat.
    if (!deployer.programSaved()) {
        saveProgramAs(deployer, project, parent);
        return;
    }
    // The form is re-read from the settings file for this project, so a repeated save builds the
    // form last chosen for it.
    deployer.setForm(rememberedForm(deployer.projectKey()));
    // An empty result shows nothing. A failed one shows only its error. A successful one shows any
    // warning first and then the status-bar line with the size the deployer reports.
    const std::optional<DeployResult> result = deployer.deployAgain(project);
    if (result && !result->ok) {
        QMessageBox::warning(parent, QString::fromLatin1(kMessageCaption), result->error);
    } else if (result) {
        if (!result->warning.isEmpty())
            QMessageBox::warning(parent, QString::fromLatin1(kMessageCaption), result->warning);
        announceWritten(deployer.location(), result->size, parent);
    }
}

void DeployDialog::saveProgramAs(Deployer& deployer, TProject& project, QWidget* parent)
{
    DeployDialog dialog(deployer, project, parent);
    // The size is read from the written file on disk. A cancelled dialog announces nothing.
    if (dialog.exec() == QDialog::Accepted)
        announceWritten(dialog.location(), QFileInfo(dialog.location()).size(), parent);
}

namespace {

// The choice is the user's, per project: kept in the user's store under the project's path.
QString formKey(const QString& projectKey)
{
    // Hashing turns any project path into a fixed key: "ProgramForms/" followed by 40 hex digits
    // of the SHA-1. Slashes and other characters in the path therefore never reach the settings
    // key.
    return QStringLiteral("ProgramForms/") +
           QString::fromLatin1(
               QCryptographicHash::hash(projectKey.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

ProgramForm DeployDialog::rememberedForm(const QString& projectKey)
{
    QSettings store(UserStore::defaultPath(), QSettings::IniFormat);
    // Each call opens the user's store as an INI file. Any stored text other than "small", or none
    // at all, means Portable.
    return store.value(formKey(projectKey)).toString() == QLatin1String("small")
               ? ProgramForm::Small
               : ProgramForm::Portable;
}

void DeployDialog::rememberForm(const QString& projectKey, ProgramForm form)
{
    QSettings store(UserStore::defaultPath(), QSettings::IniFormat);
    store.setValue(formKey(projectKey), form == ProgramForm::Small ? QStringLiteral("small")
                                                                   : QStringLiteral("portable"));
}

void DeployDialog::announceWritten(const QString& location, qint64 size, QWidget* parent)
{
    // The user should not have to remember where the program went, nor wonder how big a file
    // they are about to hand on.
    if (auto* window = qobject_cast<QMainWindow*>(parent))
        window->statusBar()->showMessage(QStringLiteral("Program saved to %1 (%2 MB)")
                                             .arg(QDir::toNativeSeparators(location))
                                             .arg(double(size) / (1024 * 1024), 0, 'f', 1),
                                         kWrittenMessageMilliseconds);
}

} // namespace kivo

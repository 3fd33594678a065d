/*
 * Builds the modal start dialog: radio buttons for a blank project, a data project, a template or
 * opening another project, and a list of up to eight recent projects with its own radio button.
 * The constructor filters the recent paths and wires the list and its radio button so that picking
 * either one selects the other. After the dialog closes, chosenType and choice read which button
 * is checked. The static ask and choose run the dialog with exec and return an empty result on
 * Cancel.
 */
#include "app/ui/ApplicationTypeDialog.h"

#include "designer/ui/DialogButtons.h"
#include "model/GlobalValuesU.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Holds the full path of a recent entry, apart from its display text.
constexpr int kPathRole = Qt::UserRole + 1;
// Caps both the number of entries listed and the height of the list.
constexpr int kRecentShown = 8;

} // namespace

ApplicationTypeDialog::ApplicationTypeDialog(QWidget* parent, const QStringList& recentProjects)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ApplicationTypeDialog"));
    setWindowTitle(QStringLiteral("Application Type"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    layout->setSpacing(kDialogSpacing);
    auto* heading = new QLabel(QStringLiteral("What kind of program do you want to build?"), this);
    layout->addWidget(heading);
    m_blank = new QRadioButton(QStringLiteral("Blank Application"), this);
    m_data = new QRadioButton(QStringLiteral("Data Management Application"), this);
    m_template = new QRadioButton(QStringLiteral("Start from a template…"), this);
    m_template->setObjectName(QStringLiteral("TemplateChoice"));
    m_open = new QRadioButton(QStringLiteral("Open a project…"), this);
    m_open->setObjectName(QStringLiteral("OpenProjectChoice"));
    // Blank is checked at the start, so accepting without a change yields kBlankApplication.
    m_blank->setChecked(true);
    layout->addWidget(m_blank);
    layout->addWidget(m_data);
    layout->addWidget(m_template);
    layout->addSpacing(6);
    layout->addWidget(m_open);

    // The recent projects that are still there, newest first.
    QStringList shown;
    // Keeps the given order, skips duplicates and paths that no longer name a file, and stops
    // adding at kRecentShown.
    for (const QString& path : recentProjects) {
        if (shown.size() < kRecentShown && !shown.contains(path) && QFileInfo(path).isFile())
            shown.append(path);
    }
    m_recent = new QRadioButton(QStringLiteral("Open a recent project:"), this);
    m_recent->setObjectName(QStringLiteral("RecentProjectChoice"));
    m_recentList = new QListWidget(this);
    m_recentList->setObjectName(QStringLiteral("RecentProjects"));
    for (const QString& path : shown) {
        // Projects of the same name in different folders are told apart by their folder.
        const QFileInfo file(path);
        // Example: "/home/u/shop/Store.kivo" shows as "Store  —  /home/u/shop", in native
        // separators.
        auto* entry = new QListWidgetItem(file.completeBaseName() + QStringLiteral("  —  ") +
                                              QDir::toNativeSeparators(file.absolutePath()),
                                          m_recentList);
        entry->setToolTip(QDir::toNativeSeparators(path));
        entry->setData(kPathRole, path);
    }
    // Room for kRecentShown rows of the first row's height plus a small margin.
    m_recentList->setMaximumHeight(m_recentList->sizeHintForRow(0) * kRecentShown + 6);
    layout->addWidget(m_recent);
    layout->addWidget(m_recentList);
    // With no recent project both the radio button and the list stay hidden.
    m_recent->setVisible(!shown.isEmpty());
    m_recentList->setVisible(!shown.isEmpty());

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Picking a recent project chooses it; a double click opens it at once.
    connect(m_recentList, &QListWidget::currentRowChanged, this, [this](int row) {
        // row is -1 when the selection is cleared; that leaves the radio buttons as they are.
        if (row >= 0)
            m_recent->setChecked(true);
    });
    connect(m_recentList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        m_recent->setChecked(true);
        accept();
    });
    connect(m_recent, &QRadioButton::toggled, this, [this](bool on) {
        // Checking the radio button with nothing selected selects the first entry, so choice() has
        // a path to return.
        if (on && m_recentList->currentRow() < 0 && m_recentList->count() > 0)
            m_recentList->setCurrentRow(0);
    });
}

// Template, open and recent all give 0.
int ApplicationTypeDialog::chosenType() const
{
    if (m_data->isChecked())
        return TProject::kDataApplication;
    if (m_blank->isChecked())
        return TProject::kBlankApplication;
    return 0;
}

ApplicationChoice ApplicationTypeDialog::choice() const
{
    ApplicationChoice chosen;
    chosen.type = chosenType();
    chosen.openOther = m_open->isChecked();
    chosen.fromTemplate = m_template->isChecked();
    // A path is returned only when the recent button is checked and an entry is current.
    if (m_recent->isChecked() && m_recentList->currentItem())
        chosen.recentPath = m_recentList->currentItem()->data(kPathRole).toString();
    return chosen;
}

int ApplicationTypeDialog::ask(QWidget* parent)
{
    // Built without recent projects, so only the type choices matter.
    ApplicationTypeDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return dialog.chosenType();
}

ApplicationChoice ApplicationTypeDialog::choose(QWidget* parent, const QStringList& recentProjects)
{
    ApplicationTypeDialog dialog(parent, recentProjects);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.choice();
}

} // namespace kivo

/*
 * Shows the project's windows by name in a modal dialog and routes New, Open and Delete to the
 * builder's hooks or to the model. The constructor fills the list, preselects the current window
 * and wires the buttons. Selection changes enable or disable Open and Delete. Only deletion
 * changes the model here: it asks through confirmDelete, calls DeleteWindow, renumbers window
 * references, refills the list and then reports through windowDeleted while the dialog stays open.
 * exec() raises the designer state's dialog flag while it runs.
 */
#include "designer/ui/ProgramWindowsDialog.h"

#include "database/WindowIndexes.h"
#include "designer/ui/DialogButtons.h"
#include "functions/ComponentReference.h"
#include "functions/ProjectReferences.h"
#include "reporting/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Column buttons are not auto-default, so only Open, made default below, answers Return; the
// shared minimum width keeps the column even.
QPushButton* columnButton(const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setAutoDefault(false);
    button->setMinimumWidth(110);
    return button;
}

} // namespace

ProgramWindowsDialog::ProgramWindowsDialog(TProject& project, TDesignerState& state,
                                           QWidget* parent)
    : QDialog(parent), m_project(project), m_state(state)
{
    setWindowTitle(QString::fromLatin1(kTitle));
    setObjectName(QStringLiteral("ProgramWindowsDialog"));
    setModal(true);
    // The default confirmation is a message box; since the hook is public, it can be replaced
    // after construction.
    confirmDelete = [this](const QString& windowName) { return askBeforeDeleting(windowName); };

    auto* label = new QLabel(QString::fromLatin1(kListLabel), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("WindowsList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(1);
    label->setBuddy(m_list);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(label);
    listColumn->addWidget(m_list, 1);

    m_newButton = columnButton(kNewText, this);
    m_openButton = columnButton(kOpenText, this);
    m_openButton->setDefault(true);
    m_deleteButton = columnButton(kDeleteText, this);
    auto* closeButton = columnButton(kCloseText, this);

    auto* buttonColumn = new QVBoxLayout;
    // Line the buttons up with the list, not with its label.
    buttonColumn->addSpacing(label->sizeHint().height() + listColumn->spacing());
    buttonColumn->addWidget(m_newButton);
    buttonColumn->addWidget(m_openButton);
    buttonColumn->addSpacing(12);
    buttonColumn->addWidget(m_deleteButton);
    buttonColumn->addStretch(1);
    buttonColumn->addWidget(closeButton);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    row->setSpacing(kDialogSpacing);
    row->addLayout(listColumn, 1);
    row->addLayout(buttonColumn);

    connect(m_newButton, &QPushButton::clicked, this, [this] { addWindow(); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { openSelected(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { openSelected(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { guarded(kSelectionCallSite, [&] { enableButtons(); }); });

    fillList();
    const int current = m_state.CurrentWindow;
    // The current window is preselected only when its index is a valid row; a negative index
    // leaves nothing selected, with Open and Delete disabled.
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
    enableButtons();
    resize(380, 300);
}

int ProgramWindowsDialog::exec()
{
    // The previous value is restored rather than cleared, so a dialog opened while another is open
    // does not drop the flag the outer one still needs.
    const bool before = m_state.DialogOpen;
    m_state.DialogOpen = true;
    const int result = QDialog::exec();
    m_state.DialogOpen = before;
    return result;
}

int ProgramWindowsDialog::selectedPosition() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // With single selection at most one entry is selected; its row is used as the window's index.
    return selected.isEmpty() ? -1 : m_list->row(selected.first());
}

void ProgramWindowsDialog::addWindow()
{
    guarded(kNewCallSite, [&] {
        if (newWindow)
            newWindow();
        // The dialog closes after the hook, whether or not a hook is set.
        accept();
    });
}

void ProgramWindowsDialog::openSelected()
{
    guarded(kOpenCallSite, [&] {
        const int position = selectedPosition();
        if (position < 0 || position > m_project.WindowCount())
            return;
        if (openWindow)
            openWindow(position);
        accept();
    });
}

void ProgramWindowsDialog::deleteSelected()
{
    guarded(kDeleteCallSite, [&] {
        const int position = selectedPosition();
        if (position < 0 || position > m_project.WindowCount())
            return;
        const TWindow& window = m_project.ArrWindows[size_t(position)];
        const bool referenced = !referencesBlockingDeletion(m_project, position).empty();
        if ((window.ItemsCount() >= 0 || referenced) && confirmDelete &&
            !confirmDelete(window.Name))
            return;
        // When DeleteWindow refuses, nothing else changes and the list keeps its entries and
        // selection.
        const DeleteResult result = DeleteWindow(m_project, m_state, position);
        if (!result.deleted)
            return;
        // Forms of tables and user types and steps on items name windows by index.
        renumberAfterWindowDeletion(m_project, position);
        // Nothing stays selected, so a second press cannot take the next window by accident.
        fillList();
        enableButtons();
        // The builder hears of the deletion only after the list has been rebuilt, so it sees the
        // dialog already in its new state.
        if (windowDeleted)
            windowDeleted(result);
    });
}

void ProgramWindowsDialog::fillList()
{
    m_list->clear();
    m_list->addItems(windowNames(m_project));
    // The window on the surface stands out, so that after a deletion the user sees which one
    // the designer shows now.
    if (QListWidgetItem* current = m_list->item(m_state.CurrentWindow)) {
        QFont font = current->font();
        font.setBold(true);
        current->setFont(font);
    }
}

void ProgramWindowsDialog::enableButtons()
{
    // Both buttons follow the selection alone; New is never disabled.
    const bool chosen = selectedPosition() >= 0;
    m_openButton->setEnabled(chosen);
    m_deleteButton->setEnabled(chosen);
}

bool ProgramWindowsDialog::askBeforeDeleting(const QString& windowName)
{
    QString question = QStringLiteral("Delete the window \"%1\" and its items?").arg(windowName);
    // Steps elsewhere that name the window or its items would fail: they are named.
    const int index = findWindowIndex(m_project, windowName);
    const std::vector<ProjectReference> references = referencesBlockingDeletion(m_project, index);
    if (!references.empty())
        question += QStringLiteral("\n\nSteps refer to it:\n\n%1\n\nThese steps will fail when "
                                   "the program runs.")
                        .arg(describeReferences(m_project, references));
    // No is the default button, so Return declines the deletion.
    return QMessageBox::question(this, QString::fromLatin1(kTitle), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace kivo

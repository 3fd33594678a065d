/*
 * Ties the data application's tab strip and data overview to the project model and to the table
 * and user type dialogs. DataAppTabs only marks a selected caption and reports clicks. DataViews
 * turns each tab click or overview row choice into work on the model. Creating runs a dialog,
 * offers to make a missing database file, runs the beforeChange and undo snapshot hooks, and calls
 * a generator. Deleting asks first and runs the same hooks. Afterwards changed is called and the
 * overview is shown again. DataViews also switches the stacked area between the overview and the
 * designer page, and followProject keeps the tab strip in step with the project type.
 */
#include "database/ui/DataViews.h"

#include "database/TableGenerator.h"
#include "database/UserTypeGenerator.h"
#include "database/ui/DeclarationDialogs.h"
#include "reporting/Guard.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>

namespace kivo {

DataAppTabs::DataAppTabs(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DataAppTabs"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#DataAppTabs { background: #e9edf3; border-bottom: 1px solid #c9d1dc; }"
        "#DataAppTabs QToolButton { border: none; border-bottom: 3px solid transparent;"
        " padding: 6px 16px 4px 16px; color: #223; background: transparent; }"
        "#DataAppTabs QToolButton:hover { border-bottom: 3px solid #7fb0ff; }"
        "#DataAppTabs QToolButton:checked { border-bottom: 3px solid #4c9aff;"
        " font-weight: bold; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 0);
    row->setSpacing(4);
    for (const char* caption : {kMainForm, kTable, kUserType, kOverview}) {
        auto* tab = new QToolButton(this);
        tab->setText(QString::fromLatin1(caption));
        // Object names drop the spaces: a caption "User Type" gives "DataTab_UserType".
        tab->setObjectName(QStringLiteral("DataTab_") + QString::fromLatin1(caption).remove(' '));
        tab->setCheckable(true);
        tab->setAutoRaise(true);
        tab->setCursor(Qt::PointingHandCursor);
        row->addWidget(tab);
        m_tabs.push_back(tab);
        // The clicked checkable button has already toggled itself; the handler sets its mark from
        // m_selected before reporting the caption.
        connect(tab, &QToolButton::clicked, this, [this, tab] {
            // Only the tab that shows something keeps its marker; "Table" and "User Type" open
            // dialogs.
            tab->setChecked(tab->text() == m_selected);
            Q_EMIT tabClicked(tab->text());
        });
    }
    row->addStretch(1);
}

QToolButton* DataAppTabs::tab(const QString& caption) const
{
    // Returns nullptr when no tab has the caption.
    for (QToolButton* tab : m_tabs)
        if (tab->text() == caption)
            return tab;
    return nullptr;
}

void DataAppTabs::select(const QString& caption)
{
    // An empty caption unmarks every tab; windowOpened passes one for any window but the main
    // form.
    m_selected = caption;
    for (QToolButton* tab : m_tabs)
        tab->setChecked(tab->text() == caption);
}

QString DataAppTabs::selected() const
{
    return m_selected;
}

// Parented to the stacked area, so this object lives as long as the area. The two dialogs belong
// to dialogParent and are reused for every create and edit.
DataViews::DataViews(TProject& project, TDesignerState& state, QStackedWidget* area,
                     QWidget* designPage, DataAppTabs* tabs, QWidget* dialogParent)
    : QObject(area), m_project(project), m_state(state), m_area(area), m_designPage(designPage),
      m_tabs(tabs)
{
    m_overview = new DataOverview(project, area);
    area->addWidget(m_overview);
    m_tableDialog = new TableDialog(project, dialogParent);
    m_userTypeDialog = new UserTypeDialog(project, dialogParent);
    // Default dialog runners and message functions, assigned here as plain function members so
    // they can be reassigned later.
    runTableDialog = [](TableDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    runUserTypeDialog = [](UserTypeDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    showMessage = [dialogParent](const QString& message) {
        QMessageBox::information(dialogParent, QStringLiteral("Kivo"), message);
    };
    askYesNo = [dialogParent](const QString& question) {
        return QMessageBox::question(dialogParent, QStringLiteral("Kivo"), question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };

    // The overview reaches the model only through these members of DataViews.
    m_overview->newTable = [this] { newTable(); };
    m_overview->newUserType = [this] { newUserType(); };
    m_overview->editTable = [this](int index) { editTable(index); };
    m_overview->editUserType = [this](int index) { editUserType(index); };
    m_overview->deleteTable = [this](int index) { deleteTable(index); };
    m_overview->deleteUserType = [this](int index) { deleteUserType(index); };
    m_overview->openForm = [this](int index) { openForm(index); };

    connect(tabs, &DataAppTabs::tabClicked, this, [this](const QString& caption) {
        guarded(kCommandCallSite, [&] {
            // Main Form opens window 0, the Table and User Type tabs open the create dialogs, and
            // Overview shows the list that was last shown.
            if (caption == QLatin1String(DataAppTabs::kMainForm) && openWindow)
                openWindow(0);
            else if (caption == QLatin1String(DataAppTabs::kTable))
                newTable();
            else if (caption == QLatin1String(DataAppTabs::kUserType))
                newUserType();
            else if (caption == QLatin1String(DataAppTabs::kOverview))
                showOverview(m_overview->currentList());
        });
    });
    // Shows or hides the tab strip for the current project type.
    followProject();
}

TDataContext DataViews::context()
{
    // Bundles the project, the designer state and the textWidth hook that the generators need; it
    // is built anew for each generation.
    return TDataContext{m_project, m_state, textWidth};
}

void DataViews::afterGeneration(DataOverview::List list)
{
    // changed runs before the designer reopens the window the generator made current, and the
    // overview is raised last.
    if (changed)
        changed();
    // The designer shows the window that is current now (the last form made), behind the list.
    if (openWindow)
        openWindow(m_state.CurrentWindow);
    showOverview(list);
}

void DataViews::newTable()
{
    // Resets the dialog to a blank table before the project's connection is put in.
    m_tableDialog->prepareCreate();
    // The project's own database, never the one the dialog last showed for another project.
    m_tableDialog->setConnection(projectConnection(m_project));
    if (!runTableDialog(*m_tableDialog))
        return;
    const TTableRequest request = m_tableDialog->request();
    // Its result is not checked: the table is created whether or not a file was made.
    offerNewDatabaseFile(request.Connection);
    if (beforeChange)
        beforeChange();
    // The snapshot comes before CreateTable, so Undo returns to the project without the new table.
    if (takeUndoSnapshot)
        takeUndoSnapshot();
    TDataContext data = context();
    CreateTable(data, request);
    afterGeneration(DataOverview::List::Tables);
}

void DataViews::newUserType()
{
    m_userTypeDialog->prepareCreate();
    m_userTypeDialog->setConnection(projectConnection(m_project));
    if (!runUserTypeDialog(*m_userTypeDialog))
        return;
    const TUserTypeRequest request = m_userTypeDialog->request();
    offerNewDatabaseFile(request.Connection);
    if (beforeChange)
        beforeChange();
    if (takeUndoSnapshot)
        takeUndoSnapshot();
    TDataContext data = context();
    CreateUserType(data, request);
    afterGeneration(DataOverview::List::UserTypes);
}

bool DataViews::offerNewDatabaseFile(const TConnectionSettings& connection)
{
    const QString path = newDatabaseFilePath(connection);
    // An empty path means there is nothing to create: a server engine, an empty location, or a
    // file that already exists.
    if (path.isEmpty())
        return false;
    // Without askYesNo the file is made without asking.
    if (askYesNo && !askYesNo(QStringLiteral("The database file %1 does not exist yet. Create "
                                             "it now?")
                                  .arg(QDir::toNativeSeparators(path))))
        return false;
    QString why;
    if (!createDatabaseFile(path, &why)) {
        if (showMessage)
            showMessage(why);
        return false;
    }
    // True only when a file was created.
    return true;
}

void DataViews::editTable(int index)
{
    if (index < 0 || index > m_project.Entities())
        return;
    m_tableDialog->prepareEdit(index);
    // The request is read only after OK; Cancel leaves the table unchanged.
    if (!runTableDialog(*m_tableDialog))
        return;
    EditTable(m_project, index, m_tableDialog->request());
    if (changed)
        changed();
    showOverview(DataOverview::List::Tables);
}

void DataViews::editUserType(int index)
{
    if (index < 0 || index > m_project.UserTypes())
        return;
    m_userTypeDialog->prepareEdit(index);
    if (!runUserTypeDialog(*m_userTypeDialog))
        return;
    EditUserType(m_project, index, m_userTypeDialog->request());
    if (changed)
        changed();
    showOverview(DataOverview::List::UserTypes);
}

void DataViews::deleteTable(int index)
{
    if (index < 0 || index > m_project.Entities())
        return;
    // The question names the table before anything changes; answering No leaves the project as it
    // was.
    if (askYesNo && !askYesNo(QStringLiteral("Delete the table %1? Its forms stay in the project.")
                                  .arg(m_project.ArrEntities[size_t(index)].Name)))
        return;
    if (beforeChange)
        beforeChange();
    if (takeUndoSnapshot)
        takeUndoSnapshot();
    // The snapshot taken above lets Undo bring the table back.
    DeleteTable(m_project, index);
    if (changed)
        changed();
    // Rows of the table may have been on the window the designer shows.
    showCurrentWindowAgain();
    showOverview(DataOverview::List::Tables);
}

void DataViews::deleteUserType(int index)
{
    if (index < 0 || index > m_project.UserTypes())
        return;
    if (askYesNo &&
        !askYesNo(QStringLiteral("Delete the user type %1? Its forms stay in the project.")
                      .arg(m_project.ArrUserTypes[size_t(index)].Name)))
        return;
    if (beforeChange)
        beforeChange();
    if (takeUndoSnapshot)
        takeUndoSnapshot();
    DeleteUserType(m_project, index);
    if (changed)
        changed();
    showCurrentWindowAgain();
    showOverview(DataOverview::List::UserTypes);
}

// redisplayWindow is preferred; reopening the current window with openWindow is the fallback only
// when no redisplay hook is set.
void DataViews::showCurrentWindowAgain()
{
    // Opening a window anew would also end the Undo history that the deletion just began.
    if (redisplayWindow)
        redisplayWindow();
    else if (openWindow)
        openWindow(m_state.CurrentWindow);
}

void DataViews::openForm(int windowIndex)
{
    // A negative index comes from a row choice with no form, such as the -1 from
    // DataOverview::choose. An index out of range at either end shows kMissingFormMessage.
    if (windowIndex < 0 || windowIndex > m_project.WindowCount()) {
        if (showMessage)
            showMessage(QString::fromLatin1(kMissingFormMessage));
        return;
    }
    if (openWindow)
        openWindow(windowIndex);
}

void DataViews::showOverview(DataOverview::List list)
{
    // Rebuilds the list, brings the overview page forward and marks the Overview tab.
    m_overview->showList(list);
    m_area->setCurrentWidget(m_overview);
    m_tabs->select(QString::fromLatin1(DataAppTabs::kOverview));
}

bool DataViews::overviewShown() const
{
    return m_area->currentWidget() == m_overview;
}

void DataViews::windowOpened(int index)
{
    m_area->setCurrentWidget(m_designPage);
    const bool dataApplication = m_project.Type == TProject::kDataApplication;
    // Only window 0 of a data application marks Main Form; any other window clears every mark.
    m_tabs->select(dataApplication && index == 0 ? QString::fromLatin1(DataAppTabs::kMainForm)
                                                 : QString());
    followProject();
}

void DataViews::followProject()
{
    // The tabs show only for a data application. In any other project type a shown overview gives
    // way to the designer page, and an overview that stays shown is rebuilt from the model.
    const bool dataApplication = m_project.Type == TProject::kDataApplication;
    m_tabs->setVisible(dataApplication);
    if (!dataApplication && overviewShown())
        m_area->setCurrentWidget(m_designPage);
    if (overviewShown())
        m_overview->refresh();
}

void DataViews::finishWizard(const TWizardAnswers& answers)
{
    // Own settings may name a database file that is still to be made.
    if (!answers.SampleTable)
        offerNewDatabaseFile(answers.TableConnection);
    if (answers.UserTypes == WizardUserTypes::MultipleWithOwn)
        offerNewDatabaseFile(answers.UserConnection);
    // The copy path is chosen and kept in m_sampleCopy before FinishWizard writes it into the
    // sample settings, while the file is not there yet.
    const QString copy = sampleDatabaseCopyPath();
    m_sampleCopy = copy;
    TDataContext data = context();
    FinishWizard(data, answers, copy);
    if (changed)
        changed();
    if (openWindow)
        openWindow(0);
    showOverview(DataOverview::List::Tables);
    QString why;
    // The file is copied only after the model and views are finished, so a failed copy leaves the
    // project finished and only reports why.
    if (!copySampleDatabase(sampleDatabaseSource(), copy, &why) && showMessage)
        showMessage(QStringLiteral("The sample database could not be copied, so the program "
                                   "finds no data until it is there. ") +
                    why);
}

} // namespace kivo

/*
 * Builds the database application wizard as a modal dialog whose pages sit in one stacked widget:
 * index 0 is an empty page, and indexes 1 to 5 are the welcome, table, user types, user type and
 * finish pages, in the order they are added. "Next" and "Previous" run next() and previous()
 * inside guarded(). Every move goes through showPage(), which keeps m_page, the visible page, both
 * buttons and the finish label in step. next() reads answers() from the widgets and asks
 * validateWizardPage() about the page on screen. Only then does it move to the page
 * wizardNextPage() picks, or accept the dialog on the last page. The fields editors refill the key
 * and account choices whenever editing leaves them.
 */
#include "database/ui/DatabaseWizard.h"

#include "database/ui/DbmsRows.h"
#include "database/ui/FieldsEditor.h"
#include "designer/ui/DialogButtons.h"
#include "reporting/Guard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Call-site number handed to guarded() when editing leaves a fields editor; the table page and the
// user type page share it.
constexpr int kFieldsLeftCallSite = 5132;
// Rows each fields editor is fitted to show; fitRows gets it before the editor joins its row.
constexpr int kFieldRowsShown = 4;
// Stack index of the user type's page, fixed by the order the constructor adds pages (0 empty, 1
// welcome, 2 table, 3 user types, 4 user type, 5 finish); showPage compares against it to offer
// the table's database.
constexpr int kUserTypePage = 4;

// Word-wrapped label, so a long explanation breaks at the page width instead of widening the
// dialog.
QLabel* wrappedText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Gathers the five connection values a DbmsRows shows into one settings record; parameters() has
// already dropped rows whose name is blank.
TConnectionSettings connectionOf(const DbmsRows* rows)
{
    TConnectionSettings connection;
    connection.Dbms = rows->dbms();
    connection.Location = rows->location();
    connection.Port = rows->port();
    connection.Database = rows->database();
    connection.Parameters = rows->parameters();
    return connection;
}

} // namespace

DatabaseWizard::DatabaseWizard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DatabaseWizard"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setModal(true);
    // Default reply to a failed check: a warning box with Ok over the wizard. next() calls it only
    // when it is set, so clearing it silences failed checks.
    showMessage = [this](const QString& message) {
        QMessageBox::warning(this, QStringLiteral("Kivo"), message, QMessageBox::Ok);
    };

    auto* header = new QLabel(QString::fromLatin1(kHeader), this);
    header->setObjectName(QStringLiteral("WizardHeader"));
    QFont headerFont = header->font();
    // Scales the inherited size by 1.4; a 9-point font becomes 12.6 points.
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.4);
    headerFont.setBold(true);
    header->setFont(headerFont);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    // The stack index of each page is the page number that m_page, validateWizardPage and
    // wizardNextPage work with, so the order of the addWidget calls below must not change.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(new QWidget(m_pages)); // page 0: before the first "Next"
    m_pages->addWidget(buildWelcomePage());
    m_pages->addWidget(buildTablePage());
    m_pages->addWidget(buildUserTypesPage());
    m_pages->addWidget(buildUserTypePage());
    m_pages->addWidget(buildFinishPage());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    m_previous = buttons->addButton(QStringLiteral("&Previous"), QDialogButtonBox::ActionRole);
    m_next = buttons->addButton(QStringLiteral("&Next"), QDialogButtonBox::ActionRole);
    // Enter in a field presses Next, so the keyboard walks the pages the same way the button does.
    m_next->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each handler runs inside guarded() with its own call-site number.
    connect(m_next, &QPushButton::clicked, this,
            [this] { guarded(kNextCallSite, [&] { next(); }); });
    connect(m_previous, &QPushButton::clicked, this,
            [this] { guarded(kPreviousCallSite, [&] { previous(); }); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(kDialogSpacing);
    column->addWidget(header);
    column->addWidget(line);
    column->addWidget(m_pages, 1);
    column->addWidget(buttons);
    // The rows of pages 2 and 4 are placed by hand; the dialog is as large as they need.
    m_tableRows->updateGeometry();
    m_userRows->updateGeometry();
    // With SetMinimumSize the dialog cannot be shrunk below what the layout needs, including the
    // size hints of the hand-placed rows.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    // The next() call below must stay last, because showPage() touches the buttons, the pages and
    // the finish label built above.
    setMinimumWidth(560);

    // Showing the wizard is "Next" from page 0.
    next();
}

QWidget* DatabaseWizard::buildWelcomePage()
{
    auto* page = new QWidget(m_pages);
    auto* column = new QVBoxLayout(page);
    column->addWidget(wrappedText(QStringLiteral("A Kivo Database Application allows users to "
                                                 "view, add, edit and delete table records."),
                                  page));
    column->addWidget(wrappedText(QStringLiteral("This wizard will guide you in creating a basic "
                                                 "database application that you can develop "
                                                 "further."),
                                  page));
    auto* group = new QGroupBox(QStringLiteral("Database settings"), page);
    auto* choices = new QVBoxLayout(group);
    // Checked by default, so answers().SampleTable is true until the user picks their own
    // settings, and the finish page then names kSampleTableName.
    m_sampleTable = new QRadioButton(QStringLiteral("Use sample settings"), group);
    m_ownTable = new QRadioButton(QStringLiteral("Use my own settings"), group);
    m_sampleTable->setChecked(true);
    choices->addWidget(m_sampleTable);
    choices->addWidget(m_ownTable);
    column->addWidget(group);
    column->addStretch(1);
    return page;
}

QWidget* DatabaseWizard::buildTablePage()
{
    auto* page = new QWidget(m_pages);
    auto* column = new QVBoxLayout(page);
    column->addWidget(
        new QLabel(QStringLiteral("Specify a database table to be managed by the app:"), page));
    auto* group = new QGroupBox(QStringLiteral("Database settings"), page);
    auto* inner = new QVBoxLayout(group);
    DbmsRows::Options options;
    // The tops place this page's hand-laid rows. The filler puts a space in each new parameter
    // row, and parameters() still drops such a row because its name trims to empty.
    options.tops = DbmsRows::kWizardTableTops;
    options.newRowFiller = QStringLiteral(" ");
    m_tableRows = new DbmsRows(options, group);
    m_tableRows->setObjectName(QStringLiteral("TableRows"));
    m_tableName = new QLineEdit(group);
    m_tableName->setObjectName(QStringLiteral("tableName"));
    // addRow appends to the lower panel's grid, so the table name comes below the database and
    // parameters rows.
    m_tableRows->addRow(QStringLiteral("Table:"), m_tableName);
    m_tableFields = new FieldsEditor(QStringLiteral("Field Name"), QStringLiteral("Type"), group);
    // A few fields and the blank row for the next one, without scrolling.
    m_tableFields->fitRows(kFieldRowsShown);
    m_tableRows->addRow(QStringLiteral("Fields:"), m_tableFields);
    m_primaryKey = new QComboBox(group);
    m_primaryKey->setObjectName(QStringLiteral("primaryKey"));
    m_tableRows->addRow(QStringLiteral("Primary Key:"), m_primaryKey);
    // The primary key list is rebuilt from the current field names each time editing leaves the
    // fields, so it follows the names as they are typed.
    connect(m_tableFields, &FieldsEditor::editingLeft, this, [this] {
        guarded(kFieldsLeftCallSite,
                [&] { FieldsEditor::refillChoice(m_primaryKey, m_tableFields->fieldNames()); });
    });
    inner->addWidget(m_tableRows);
    column->addWidget(group, 1);
    return page;
}

QWidget* DatabaseWizard::buildUserTypesPage()
{
    auto* page = new QWidget(m_pages);
    auto* column = new QVBoxLayout(page);
    column->addWidget(wrappedText(QStringLiteral("The app can also grant and restrict users "
                                                 "permission to add, edit and delete certain "
                                                 "table records."),
                                  page));
    column->addWidget(wrappedText(QStringLiteral("A user-type is practically a database table "
                                                 "that stores users' account records. "),
                                  page));
    column->addWidget(wrappedText(QStringLiteral("Multiple user-types allows you to give users "
                                                 "different permissions with regards to using "
                                                 "the app."),
                                  page));
    auto* group = new QGroupBox(QStringLiteral("Multiple user-types"), page);
    auto* choices = new QVBoxLayout(group);
    m_multipleSample =
        new QRadioButton(QStringLiteral("Use multiple user-types and sample settings"), group);
    m_multipleOwn =
        new QRadioButton(QStringLiteral("Use multiple user-types and my own settings"), group);
    m_noUserTypes = new QRadioButton(QStringLiteral("Don't use multiple user-types"), group);
    // Default choice. answers() also falls back to MultipleWithSample when neither of the other
    // two buttons is checked.
    m_multipleSample->setChecked(true);
    for (QRadioButton* choice : {m_multipleSample, m_multipleOwn, m_noUserTypes})
        choices->addWidget(choice);
    column->addWidget(group);
    column->addStretch(1);
    return page;
}

QWidget* DatabaseWizard::buildUserTypePage()
{
    auto* page = new QWidget(m_pages);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(
        QStringLiteral("Specify the database table that will store registered users' account "
                       "details:"),
        page));
    auto* group = new QGroupBox(QStringLiteral("Database settings"), page);
    auto* inner = new QVBoxLayout(group);
    DbmsRows::Options options;
    options.tops = DbmsRows::kWizardUserTops;
    // On this page the location row of a non-Access engine reads "Service:".
    options.serverCaption = QStringLiteral("Service:");
    options.newRowFiller = QStringLiteral(" ");
    m_userRows = new DbmsRows(options, group);
    m_userRows->setObjectName(QStringLiteral("UserRows"));
    m_userTypeName = new QLineEdit(group);
    m_userTypeName->setObjectName(QStringLiteral("userTypeName"));
    m_userRows->addRow(QStringLiteral("Table:"), m_userTypeName);
    m_userFields = new FieldsEditor(QStringLiteral("Field Name"), QStringLiteral("Type"), group);
    m_userFields->fitRows(kFieldRowsShown);
    m_userRows->addRow(QStringLiteral("Fields:"), m_userFields);
    inner->addWidget(m_userRows);
    column->addWidget(group, 1);

    auto* authentication = new QGroupBox(QStringLiteral("Authentication Details"), page);
    auto* form = new QFormLayout(authentication);
    m_username = new QComboBox(authentication);
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_password = new QComboBox(authentication);
    m_password->setObjectName(QStringLiteral("passwordField"));
    form->addRow(QStringLiteral("Username Field:"), m_username);
    form->addRow(QStringLiteral("Password Field:"), m_password);
    column->addWidget(authentication);
    // Both account choices are rebuilt from the same name list when editing leaves the fields, so
    // they offer the fields typed so far.
    connect(m_userFields, &FieldsEditor::editingLeft, this, [this] {
        guarded(kFieldsLeftCallSite, [&] {
            const QStringList names = m_userFields->fieldNames();
            FieldsEditor::refillChoice(m_username, names);
            FieldsEditor::refillChoice(m_password, names);
        });
    });
    return page;
}

QWidget* DatabaseWizard::buildFinishPage()
{
    auto* page = new QWidget(m_pages);
    auto* column = new QVBoxLayout(page);
    column->addWidget(
        new QLabel(QStringLiteral("Congratulations on completing the Wizard."), page));
    column->addSpacing(8);
    column->addWidget(wrappedText(QStringLiteral("Completing this wizard will create an app that "
                                                 "allows users to view, add, edit and delete ") +
                                      QStringLiteral("records from the database table"),
                                  page));
    // Filled by showPage() on the last page with the sample table's name or the typed table name.
    m_finishTable = new QLabel(page);
    m_finishTable->setObjectName(QStringLiteral("FinishTable"));
    QFont bold = m_finishTable->font();
    bold.setBold(true);
    m_finishTable->setFont(bold);
    column->addWidget(m_finishTable);
    column->addSpacing(8);
    column->addWidget(new QLabel(QStringLiteral("To continue, click \"Finish\"."), page));
    column->addStretch(1);
    return page;
}

// The return after the switch covers a value outside the three named ones.
QRadioButton* DatabaseWizard::userTypesChoice(WizardUserTypes which) const
{
    switch (which) {
    case WizardUserTypes::MultipleWithSample:
        return m_multipleSample;
    case WizardUserTypes::MultipleWithOwn:
        return m_multipleOwn;
    case WizardUserTypes::None:
        return m_noUserTypes;
    }
    return m_multipleSample;
}

// Reads every answer from the widgets at the moment of the call, so pages the user skipped
// contribute their current contents too; nothing is cached between calls.
TWizardAnswers DatabaseWizard::answers() const
{
    TWizardAnswers answers;
    answers.SampleTable = m_sampleTable->isChecked();
    answers.TableConnection = connectionOf(m_tableRows);
    answers.TableName = m_tableName->text();
    answers.PrimaryKey = m_primaryKey->currentText();
    // Own settings wins first, then "None"; when neither of those two is checked the answer is
    // MultipleWithSample.
    answers.UserTypes = m_multipleOwn->isChecked()   ? WizardUserTypes::MultipleWithOwn
                        : m_noUserTypes->isChecked() ? WizardUserTypes::None
                                                     : WizardUserTypes::MultipleWithSample;
    answers.UserConnection = connectionOf(m_userRows);
    answers.UserTypeName = m_userTypeName->text();
    answers.UsernameField = m_username->currentText();
    answers.PasswordField = m_password->currentText();
    // The editors' empty bottom rows are no fields; what the user left blank in between is
    // kept, so that the checks see the rows as typed.
    auto typedRows = [](const FieldsEditor* editor) {
        std::vector<TFieldRow> rows = editor->fieldRows();
        // Example: rows ("id","int"), ("",""), ("name","text"), (" ","") keep the first three, and
        // the blank middle row stays for a check to report.
        while (!rows.empty() && rows.back().Name.trimmed().isEmpty() &&
               rows.back().Type.trimmed().isEmpty())
            rows.pop_back();
        return rows;
    };
    answers.TableFieldRows = typedRows(m_tableFields);
    answers.UserFieldRows = typedRows(m_userFields);
    return answers;
}

void DatabaseWizard::showPage(int page)
{
    // Every page change passes through here, so the page number, the visible page, the buttons and
    // the finish label never drift apart.
    m_page = page;
    m_pages->setCurrentIndex(page);
    // Previous is greyed out on the first page; previous() refuses there as well.
    m_previous->setEnabled(page > kWizardFirstPage);
    m_next->setText(page == kWizardLastPage ? QStringLiteral("Finish") : QStringLiteral("&Next"));
    // Runs on every arrival at the user type's page, forward or back; offerTheTablesDatabase
    // leaves rows the user already filled alone.
    if (page == kUserTypePage)
        offerTheTablesDatabase();
    if (page == kWizardLastPage) {
        const TWizardAnswers current = answers();
        // Recomputed on each arrival, so going back and renaming the table shows the new name
        // here.
        m_finishTable->setText(current.SampleTable ? QString::fromLatin1(kSampleTableName)
                                                   : current.TableName);
    }
}

// The accounts usually live beside the records: the user type's page starts from the database
// the table's page named, until the user gives one of its own.
void DatabaseWizard::offerTheTablesDatabase()
{
    // Copies only when the user chose their own table settings and the user rows' location and
    // database are both blank after trimming; a typed database name alone stops the copy.
    if (!m_ownTable->isChecked() || !m_userRows->location().trimmed().isEmpty() ||
        !m_userRows->database().trimmed().isEmpty())
        return;
    // The engine is set first: setDbms re-applies the row rule, so the copied location and port
    // land in rows that are visible for that engine.
    m_userRows->setDbms(m_tableRows->dbms());
    m_userRows->setLocation(m_tableRows->location());
    m_userRows->setPort(m_tableRows->port());
    m_userRows->setDatabase(m_tableRows->database());
    m_userRows->setParameters(m_tableRows->parameters());
}

void DatabaseWizard::next()
{
    // Page 0 is the empty page the constructor starts on; leaving it needs no check.
    if (m_page == 0) {
        showPage(kWizardFirstPage);
        return;
    }
    const TWizardAnswers current = answers();
    // An empty string means the page passes; any other text is shown and the wizard stays where it
    // is.
    const QString problem = validateWizardPage(m_page, current);
    if (!problem.isEmpty()) {
        if (showMessage)
            showMessage(problem);
        return;
    }
    // "Finish" closes the dialog as accepted; callers read answers() afterwards.
    if (m_page == kWizardLastPage) {
        accept();
        return;
    }
    // true asks for the page after this one, which wizardNextPage picks from the current answers.
    showPage(wizardNextPage(m_page, true, current));
}

void DatabaseWizard::previous()
{
    // Page 0 is never shown again, so there is nothing before the first page to return to.
    if (m_page <= kWizardFirstPage)
        return;
    // Going back runs no check, so a half-filled page can be left; false asks wizardNextPage for
    // the page before this one.
    showPage(wizardNextPage(m_page, false, answers()));
}

} // namespace kivo

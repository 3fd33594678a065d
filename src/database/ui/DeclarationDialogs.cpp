/*
 * Builds the two declaration dialogs on a shared base. The base holds a tab widget with the
 * DbmsRows connection rows and a properties tab with a name field and a FieldsEditor. Each
 * subclass appends its own group box and then OK and Cancel. prepareCreate or prepareEdit fills
 * the widgets for one mode, the user edits, and request() reads everything back through
 * connection() and the subclass's own controls. TableDialog keeps one TPermissions entry per
 * project user type in m_permissions, which the list selection and the four check boxes read and
 * write. Field-name combo boxes are refilled whenever focus leaves the fields editor.
 */
#include "database/ui/DeclarationDialogs.h"

#include "database/TableGenerator.h"

#include "database/ui/FieldsEditor.h"
#include "designer/ui/DialogButtons.h"
#include "reporting/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Call-site numbers handed to guarded: one shared by the permission slots, one for the fields
// editor's focus-leave slot.
constexpr int kPermissionCallSite = 5110;
constexpr int kFieldsLeftCallSite = 5111;

// Options for the connection rows: the form's panel tops, and a single space in both cells of each
// appended parameter row, the same filler text FieldsEditor puts in its blank rows.
DbmsRows::Options rowOptions(const DbmsRows::PanelTops& tops)
{
    DbmsRows::Options options;
    options.tops = tops;
    options.newRowFiller = QStringLiteral(" ");
    return options;
}

} // namespace

DeclarationDialog::DeclarationDialog(const DbmsRows::PanelTops& tops, QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    m_tabs = new QTabWidget(this);

    auto* settings = new QWidget(m_tabs);
    auto* settingsColumn = new QVBoxLayout(settings);
    m_rows = new DbmsRows(rowOptions(tops), settings);
    settingsColumn->addWidget(m_rows);
    settingsColumn->addStretch(1);
    m_tabs->addTab(settings, QStringLiteral("Database settings"));

    auto* properties = new QWidget(m_tabs);
    m_propertiesColumn = new QVBoxLayout(properties);
    // The properties form is protected so that subclasses can add their own rows to it, as
    // TableDialog does with "Primary Key:".
    m_propertiesForm = new QFormLayout;
    m_name = new QLineEdit(properties);
    m_name->setObjectName(QStringLiteral("name"));
    m_propertiesForm->addRow(QStringLiteral("Name:"), m_name);
    m_fields = new FieldsEditor(QStringLiteral("Name"), QStringLiteral("Type"), properties);
    m_fields->setMinimumHeight(150);
    m_propertiesForm->addRow(QStringLiteral("Fields:"), m_fields);
    m_propertiesColumn->addLayout(m_propertiesForm);
    m_tabs->addTab(properties, QStringLiteral("Table Properties"));
    // The slot runs only when focus actually leaves the editor, well after construction, so the
    // virtual call reaches the subclass's override.
    connect(m_fields, &FieldsEditor::editingLeft, this,
            [this] { guarded(kFieldsLeftCallSite, [&] { refillFieldChoices(); }); });

    m_buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Only the tab widget goes in here. Each subclass casts layout() back to this QVBoxLayout and
    // appends its group box and then buttons(), so the buttons end up last.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(kDialogSpacing);
    column->addWidget(m_tabs);
}

TConnectionSettings DeclarationDialog::connection() const
{
    TConnectionSettings connection;
    connection.Dbms = m_rows->dbms();
    connection.Location = m_rows->location();
    connection.Port = m_rows->port();
    connection.Database = m_rows->database();
    connection.Parameters = m_rows->parameters();
    return connection;
}

void DeclarationDialog::setConnection(const TConnectionSettings& connection)
{
    m_rows->setDbms(connection.Dbms);
    m_rows->setLocation(connection.Location);
    m_rows->setPort(connection.Port);
    m_rows->setDatabase(connection.Database);
    m_rows->setParameters(connection.Parameters);
}

void DeclarationDialog::setMode(Mode mode, int editedIndex, const char* createTitle,
                                const char* editTitle)
{
    m_mode = mode;
    // The index is kept only in edit mode; any index passed with Mode::Create is replaced by -1.
    m_editedIndex = mode == Mode::Edit ? editedIndex : -1;
    setWindowTitle(QString::fromLatin1(mode == Mode::Edit ? editTitle : createTitle));
}

// --- New Table ---------------------------------------------------------------------------------

TableDialog::TableDialog(const TProject& project, QWidget* parent)
    : DeclarationDialog(DbmsRows::kNewTableTops, parent), m_project(project)
{
    setObjectName(QStringLiteral("NewTableDialog"));
    setWindowTitle(QStringLiteral("New Table"));
    m_primaryKey = new QComboBox(this);
    m_primaryKey->setObjectName(QStringLiteral("primaryKey"));
    m_propertiesForm->addRow(QStringLiteral("Primary Key:"), m_primaryKey);

    auto* group = new QGroupBox(QStringLiteral("Table Permissions"), this);
    auto* row = new QHBoxLayout(group);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("User Types:"), group));
    m_userTypes = new QListWidget(group);
    m_userTypes->setObjectName(QStringLiteral("userTypes"));
    m_userTypes->setMaximumHeight(96);
    listColumn->addWidget(m_userTypes);
    row->addLayout(listColumn, 1);
    auto* actions = new QGroupBox(QStringLiteral("Permitted Actions"), group);
    auto* boxes = new QVBoxLayout(actions);
    // The box order Read, Write, Update, Delete is the index order that showPermissions and
    // storePermissionBoxes use for m_boxes[0] to m_boxes[3].
    for (const char* caption : {"Read", "Write", "Update", "Delete"}) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), actions);
        box->setObjectName(QString::fromLatin1(caption));
        boxes->addWidget(box);
        m_boxes.push_back(box);
        // clicked is emitted only on user interaction, not on setChecked, so showPermissions
        // filling the boxes never writes back into m_permissions.
        connect(box, &QCheckBox::clicked, this,
                [this] { guarded(kPermissionCallSite, [&] { storePermissionBoxes(); }); });
    }
    row->addWidget(actions);
    // Selecting another user type shows that type's stored flags; the boxes keep no state of their
    // own between selections.
    connect(m_userTypes, &QListWidget::currentRowChanged, this, [this](int current) {
        guarded(kPermissionCallSite, [&] { showPermissions(current); });
    });

    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(group);
    column->addWidget(buttons());
}

void TableDialog::fillUserTypes()
{
    // Permissions are rebuilt from the project first, so m_permissions lines up index for index
    // with the list rows added below.
    m_permissions = newTablePermissions(m_project);
    // Signals are blocked while the list is rebuilt so clear() and setCurrentRow() do not run
    // showPermissions midway; it is called once explicitly afterwards.
    const QSignalBlocker blocker(m_userTypes);
    m_userTypes->clear();
    for (const TUserType& userType : m_project.ArrUserTypes)
        m_userTypes->addItem(userType.Name);
    // The first user type's flags are on show, so that the boxes never contradict the list.
    m_userTypes->setCurrentRow(m_userTypes->count() > 0 ? 0 : -1);
    showPermissions(m_userTypes->currentRow());
}

void TableDialog::prepareCreate()
{
    // setConnection is not called here, so a new table starts with the connection rows as last
    // typed.
    setMode(Mode::Create, -1, "New Table", "Edit Table");
    nameField()->clear();
    fieldsEditor()->clearRows();
    m_primaryKey->clear();
    fillUserTypes();
    // Creation opens on the Database settings tab; editing opens on Table Properties.
    tabs()->setCurrentIndex(0);
}

void TableDialog::prepareEdit(int tableIndex)
{
    if (tableIndex < 0 || tableIndex > m_project.Entities())
        return;
    setMode(Mode::Edit, tableIndex, "New Table", "Edit Table");
    const TEntity& table = m_project.ArrEntities[size_t(tableIndex)];
    nameField()->setText(table.Name);
    std::vector<TFieldRow> rows;
    for (const TField& field : table.ArrFields)
        rows.push_back({field.Name, field.FieldType});
    fieldsEditor()->setFieldRows(rows);
    m_primaryKey->clear();
    // The choices are the non-blank field names just loaded; if the stored key is not among them,
    // findText gives -1 and the combo shows no selection.
    m_primaryKey->addItems(fieldsEditor()->fieldNames());
    m_primaryKey->setCurrentIndex(m_primaryKey->findText(tablePrimaryKey(m_project, tableIndex)));
    // The rows are overwritten only when the project has a connection for this table; otherwise
    // the previously typed settings stay.
    if (const auto connection = tableConnection(m_project, tableIndex))
        setConnection(*connection);
    // fillUserTypes resets m_permissions for the project's user types, and the loop then replaces
    // entry i with the table's flags for user type i. Reversing the two steps would discard the
    // table's flags.
    fillUserTypes();
    for (size_t i = 0; i < m_permissions.size(); ++i)
        m_permissions[i] = permissionsFor(table, int(i));
    // The boxes are refreshed again because fillUserTypes showed the reset entries, not the
    // table's flags.
    showPermissions(m_userTypes->currentRow());
    tabs()->setCurrentIndex(1);
}

void TableDialog::showPermissions(int row)
{
    // A row of -1 (empty list or no selection) or one past the end shows a default-constructed
    // TPermissions instead of reading out of range.
    const TPermissions shown = row >= 0 && size_t(row) < m_permissions.size()
                                   ? m_permissions[size_t(row)]
                                   : TPermissions{};
    m_boxes[0]->setChecked(shown.Read);
    m_boxes[1]->setChecked(shown.Write);
    m_boxes[2]->setChecked(shown.Update);
    m_boxes[3]->setChecked(shown.Delete);
}

void TableDialog::storePermissionBoxes()
{
    // With no user types there is no entry to store into.
    if (m_userTypes->count() == 0)
        return;
    // When nothing is selected, row 0 is selected with signals blocked, so showPermissions does
    // not overwrite the boxes the user just clicked before they are stored.
    if (m_userTypes->currentRow() < 0) {
        const QSignalBlocker blocker(m_userTypes);
        m_userTypes->setCurrentRow(0);
    }
    const int row = m_userTypes->currentRow();
    // Stops a list row that has no matching entry in m_permissions.
    if (size_t(row) >= m_permissions.size())
        return;
    m_permissions[size_t(row)] = {m_boxes[0]->isChecked(), m_boxes[1]->isChecked(),
                                  m_boxes[2]->isChecked(), m_boxes[3]->isChecked()};
}

void TableDialog::refillFieldChoices()
{
    // Keeps the primary-key selection if its name is still among the current field names.
    FieldsEditor::refillChoice(m_primaryKey, fieldsEditor()->fieldNames());
}

TTableRequest TableDialog::request() const
{
    TTableRequest request;
    request.Connection = connection();
    request.Name = nameField()->text();
    request.FieldRows = fieldsEditor()->fieldRows();
    request.PrimaryKey = m_primaryKey->currentText();
    // Entries are copied as stored; a user type never selected keeps what fillUserTypes or
    // prepareEdit gave it.
    request.Permissions = m_permissions;
    return request;
}

// --- New User Type -----------------------------------------------------------------------------

UserTypeDialog::UserTypeDialog(const TProject& project, QWidget* parent)
    : DeclarationDialog(DbmsRows::kNewUserTypeTops, parent), m_project(project)
{
    setObjectName(QStringLiteral("NewUserTypeDialog"));
    setWindowTitle(QStringLiteral("New User Type"));
    auto* group = new QGroupBox(QStringLiteral("Authentication Details"), this);
    auto* form = new QFormLayout(group);
    m_username = new QComboBox(group);
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_password = new QComboBox(group);
    m_password->setObjectName(QStringLiteral("passwordField"));
    form->addRow(QStringLiteral("Username Field:"), m_username);
    form->addRow(QStringLiteral("Password Field:"), m_password);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(group);
    column->addWidget(buttons());
}

void UserTypeDialog::prepareCreate()
{
    // Unlike TableDialog, there are no permissions to reset, and the connection rows are kept as
    // typed.
    setMode(Mode::Create, -1, "New User Type", "Edit User Type");
    nameField()->clear();
    fieldsEditor()->clearRows();
    m_username->clear();
    m_password->clear();
    tabs()->setCurrentIndex(0);
}

void UserTypeDialog::prepareEdit(int userTypeIndex)
{
    if (userTypeIndex < 0 || userTypeIndex > m_project.UserTypes())
        return;
    setMode(Mode::Edit, userTypeIndex, "New User Type", "Edit User Type");
    const TUserType& userType = m_project.ArrUserTypes[size_t(userTypeIndex)];
    nameField()->setText(userType.Name);
    std::vector<TFieldRow> rows;
    for (const TField& field : userType.ArrFields)
        rows.push_back({field.Name, field.FieldType});
    fieldsEditor()->setFieldRows(rows);
    const QStringList names = fieldsEditor()->fieldNames();
    // Both combos get the same field-name list, and each selects its stored field by text, or
    // nothing (-1) when that field is no longer present.
    for (auto [choice, stored] : {std::pair{m_username, userType.UsernameField},
                                  std::pair{m_password, userType.PasswordField}}) {
        choice->clear();
        choice->addItems(names);
        choice->setCurrentIndex(choice->findText(stored));
    }
    // No stored connection is loaded here, unlike TableDialog::prepareEdit, so the rows keep their
    // last values.
    tabs()->setCurrentIndex(1);
}

void UserTypeDialog::refillFieldChoices()
{
    const QStringList names = fieldsEditor()->fieldNames();
    // Each combo keeps its current text if that name survives the edit.
    FieldsEditor::refillChoice(m_username, names);
    FieldsEditor::refillChoice(m_password, names);
}

TUserTypeRequest UserTypeDialog::request() const
{
    TUserTypeRequest request;
    request.Connection = connection();
    request.Name = nameField()->text();
    request.FieldRows = fieldsEditor()->fieldRows();
    request.UsernameField = m_username->currentText();
    request.PasswordField = m_password->currentText();
    // Set unconditionally; the dialog has no control for it.
    request.OfferRegisterButton = true;
    return request;
}

} // namespace kivo

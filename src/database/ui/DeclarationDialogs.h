#pragma once

#include "database/DataRequests.h"
#include "database/ui/DbmsRows.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QVBoxLayout;

namespace kivo {

class FieldsEditor;

// What the New Table and New User Type dialogs share: the "Database settings" tab with the DBMS
// rows, the "Table Properties" tab with "Name:" and "Fields:", and OK and Cancel. Each dialog is
// created once and kept, so that its connection settings stay as they were last typed.
class DeclarationDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Create, Edit };

    Mode mode() const { return m_mode; }
    // The table or user type being edited; -1 in creation mode.
    int editedIndex() const { return m_editedIndex; }

    DbmsRows* dbmsRows() const { return m_rows; }
    QLineEdit* nameField() const { return m_name; }
    FieldsEditor* fieldsEditor() const { return m_fields; }
    QTabWidget* tabs() const { return m_tabs; }
    QDialogButtonBox* buttons() const { return m_buttons; }

    TConnectionSettings connection() const;
    void setConnection(const TConnectionSettings& connection);

protected:
    DeclarationDialog(const DbmsRows::PanelTops& tops, QWidget* parent);
    void setMode(Mode mode, int editedIndex, const char* createTitle, const char* editTitle);
    // The field-name choices follow the "Fields:" editor when it loses the focus.
    virtual void refillFieldChoices() = 0;

    QVBoxLayout* m_propertiesColumn = nullptr;
    QFormLayout* m_propertiesForm = nullptr;

private:
    Mode m_mode = Mode::Create;
    int m_editedIndex = -1;
    QTabWidget* m_tabs = nullptr;
    DbmsRows* m_rows = nullptr;
    QLineEdit* m_name = nullptr;
    FieldsEditor* m_fields = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

// "New Table" / "Edit Table".
class TableDialog : public DeclarationDialog
{
    Q_OBJECT

public:
    explicit TableDialog(const TProject& project, QWidget* parent = nullptr);

    // Clears the name and the fields; every user type gets all four permissions.
    void prepareCreate();
    // The table's name and fields; its permissions.
    void prepareEdit(int tableIndex);

    TTableRequest request() const;
    const std::vector<TPermissions>& permissions() const { return m_permissions; }

    QComboBox* primaryKeyChoice() const { return m_primaryKey; }
    QListWidget* userTypesList() const { return m_userTypes; }
    QCheckBox* permissionBox(int which) const { return m_boxes[size_t(which)]; }

    // A release on one of the four check boxes: the first user type is selected when none is,
    // and the four boxes go into the selected user type's entry.
    void storePermissionBoxes();

protected:
    void refillFieldChoices() override;

private:
    void fillUserTypes();
    void showPermissions(int row);

    const TProject& m_project;
    QComboBox* m_primaryKey = nullptr;
    QListWidget* m_userTypes = nullptr;
    std::vector<QCheckBox*> m_boxes;
    std::vector<TPermissions> m_permissions;
};

// "New User Type" / "Edit User Type".
class UserTypeDialog : public DeclarationDialog
{
    Q_OBJECT

public:
    explicit UserTypeDialog(const TProject& project, QWidget* parent = nullptr);

    // Clears the name, the fields and both authentication choices.
    void prepareCreate();
    void prepareEdit(int userTypeIndex);

    TUserTypeRequest request() const;

    QComboBox* usernameChoice() const { return m_username; }
    QComboBox* passwordChoice() const { return m_password; }

protected:
    void refillFieldChoices() override;

private:
    const TProject& m_project;
    QComboBox* m_username = nullptr;
    QComboBox* m_password = nullptr;
};

} // namespace kivo

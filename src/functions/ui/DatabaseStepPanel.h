#pragma once

#include "functions/ActionCatalogue.h"

#include <QTabWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kivo {

class DbmsRows;
class PairGrid;
class TKivoAction;
class TProject;

// The panel of a database step: the connection on "Data Source" (the shared DBMS rows, the
// table, and where the layout has them "WHERE:", "=" and "Field:"), the field grid on "Fields"
// and the statement on "SQL". It reads and writes the keys of the action's database layout.
class DatabaseStepPanel : public QTabWidget
{
    Q_OBJECT

public:
    static constexpr const char* kDataSourceTab = "Data Source";
    static constexpr const char* kFieldsTab = "Fields";
    static constexpr const char* kSqlTab = "SQL";
    static constexpr const char* kTableLabel = "Table:";
    static constexpr const char* kWhereLabel = "WHERE:";
    static constexpr const char* kEqualsLabel = "=";
    static constexpr const char* kFieldLabel = "Field:";
    static constexpr const char* kSetIntegerText = "Set Integer";
    static constexpr const char* kSqlLabel = "SQL Query to execute:";
    static constexpr const char* kComponentFieldsTitle =
        "Set the database table's fields and corresponding components:";
    static constexpr const char* kColumnFieldsTitle =
        "Set the database table's fields and corresponding column:";

    DatabaseStepPanel(const ActionInfo& action, const TProject& project, QWidget* parent = nullptr);

    void load(const TKivoAction& step);
    void store(TKivoAction& step) const;

    DbmsRows* rows() const { return m_rows; }
    QLineEdit* tableField() const { return m_table; }
    QLineEdit* whereField() const { return m_where; }
    QComboBox* whereValue() const { return m_whereValue; }
    QPushButton* setIntegerButton() const { return m_setInteger; }
    QLineEdit* valueField() const { return m_valueField; }
    PairGrid* fieldGrid() const { return m_fields; }
    QPlainTextEdit* sqlText() const { return m_sql; }

Q_SIGNALS:
    // "Set Integer": the value compared with the WHERE field, value slot 1.
    void setIntegerRequested();

private:
    TDbKeys m_keys;
    DbmsRows* m_rows = nullptr;
    QLineEdit* m_table = nullptr;
    QLineEdit* m_where = nullptr;
    QComboBox* m_whereValue = nullptr;
    QPushButton* m_setInteger = nullptr;
    QLineEdit* m_valueField = nullptr;
    PairGrid* m_fields = nullptr;
    QPlainTextEdit* m_sql = nullptr;
};

// The items the "=" list of a database step offers: every Check Box, Text Box, Drop Down Menu,
// Text Field, Number Field, Calendar, Text List, Date Selector and Group Box, as references.
QStringList databaseValueChoices(const TProject& project);
// Every item of the project as a reference, for the "Component / Value" grid.
QStringList allItemReferences(const TProject& project);

} // namespace kivo

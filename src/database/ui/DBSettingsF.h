#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;

namespace kivo {

class DbmsRows;
class TKivoAction;
class TProject;

// "Database settings": where the database condition of a step ("A database value is equal
// to...") finds its value. It shows and stores the condition keys of the step being prepared:
// ConditionDBMS, ConditionDBPath, ConditionDBPort, ConditionDBName, ConditionDBParams,
// ConditionDBTable, ConditionDBKeyField ("WHERE:"), ConditionDBKeyValue ("=") and
// ConditionDBField ("Field:").
class TfmDBSettings : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Database settings";
    static constexpr const char* kTableLabel = "Table:";
    static constexpr const char* kWhereLabel = "WHERE:";
    static constexpr const char* kEqualsLabel = "=";
    static constexpr const char* kFieldLabel = "Field:";
    static constexpr const char* kAccessFilter = "Access database files (*.mdb *.mdbx *.accdb)";
    static constexpr int kShowCallSite = 5310;

    explicit TfmDBSettings(const TProject& project, QWidget* parent = nullptr);

    // Fills the dialog from the step: the "=" list with every Text Box, Text Field and Number
    // Field of the project, then the stored values.
    void loadFrom(const TKivoAction& step);
    // Writes the dialog's values into the step's condition keys.
    void storeInto(TKivoAction& step) const;
    // Loads the step, runs the dialog and stores on "&OK". Returns whether it stored.
    bool edit(TKivoAction& step);

    // Cancel also closes the database connection the builder may hold open.
    void setCloseConnection(std::function<void()> close) { m_closeConnection = std::move(close); }

    DbmsRows* rows() const { return m_rows; }
    QLineEdit* tableField() const { return m_table; }
    QLineEdit* whereField() const { return m_where; }
    QComboBox* valueChoice() const { return m_value; }
    QLineEdit* fieldField() const { return m_field; }
    QDialogButtonBox* buttons() const { return m_buttons; }

    void reject() override;

private:
    const TProject& m_project;
    DbmsRows* m_rows = nullptr;
    QLineEdit* m_table = nullptr;
    QLineEdit* m_where = nullptr;
    QComboBox* m_value = nullptr;
    QLineEdit* m_field = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    std::function<void()> m_closeConnection = [] {};
};

} // namespace kivo

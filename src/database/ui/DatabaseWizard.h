#pragma once

#include "database/WizardResult.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kivo {

class DbmsRows;
class FieldsEditor;

// "New Database Application": five pages that gather the wizard's answers. Pages 2 and 4 are
// shown only when their "own settings" choice is made; "Next" checks the page on screen first
// and reads "Finish" on the last page, where it accepts the dialog.
class DatabaseWizard : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Database Application Wizard";
    static constexpr const char* kHeader = "New Database Application";
    static constexpr int kNextCallSite = 5130;
    static constexpr int kPreviousCallSite = 5131;

    explicit DatabaseWizard(QWidget* parent = nullptr);

    // The message box of a failed check; tests answer it themselves.
    std::function<void(const QString& message)> showMessage;

    int page() const { return m_page; }
    TWizardAnswers answers() const;

    void next();
    void previous();

    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QRadioButton* ownTableChoice() const { return m_ownTable; }
    QRadioButton* userTypesChoice(WizardUserTypes which) const;
    DbmsRows* tableRows() const { return m_tableRows; }
    DbmsRows* userRows() const { return m_userRows; }
    QLineEdit* tableName() const { return m_tableName; }
    QLineEdit* userTypeName() const { return m_userTypeName; }
    FieldsEditor* tableFields() const { return m_tableFields; }
    FieldsEditor* userFields() const { return m_userFields; }
    QComboBox* primaryKeyChoice() const { return m_primaryKey; }
    QComboBox* usernameChoice() const { return m_username; }
    QComboBox* passwordChoice() const { return m_password; }

private:
    QWidget* buildWelcomePage();
    QWidget* buildTablePage();
    QWidget* buildUserTypesPage();
    QWidget* buildUserTypePage();
    QWidget* buildFinishPage();
    void showPage(int page);
    void offerTheTablesDatabase();

    int m_page = 0;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QRadioButton* m_sampleTable = nullptr;
    QRadioButton* m_ownTable = nullptr;
    QRadioButton* m_multipleSample = nullptr;
    QRadioButton* m_multipleOwn = nullptr;
    QRadioButton* m_noUserTypes = nullptr;
    DbmsRows* m_tableRows = nullptr;
    DbmsRows* m_userRows = nullptr;
    QLineEdit* m_tableName = nullptr;
    QLineEdit* m_userTypeName = nullptr;
    FieldsEditor* m_tableFields = nullptr;
    FieldsEditor* m_userFields = nullptr;
    QComboBox* m_primaryKey = nullptr;
    QComboBox* m_username = nullptr;
    QComboBox* m_password = nullptr;
    QLabel* m_finishTable = nullptr;
};

} // namespace kivo

#pragma once

#include "functions/PairList.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kivo {

// The connection rows every database form shares: "DBMS:", "Location:" (or "Server:") with the
// ">" placeholder menu and the "..." file chooser, "Port:", and below them a lower panel with
// "Database:", "Parameters:" and whatever rows the form adds (table, fields...).
//
// The rows that do not apply to the chosen engine are hidden by moving the lower panel up over
// them, to the top the form gives for each group of engines:
//   MS Access      Location, "...", ">"   lower panel at accessOrSqlServer
//   every server   Server, Port           lower panel at postgreSql
// (a server engine without its server row would always reach this machine).
// The location row starts at mySqlOrOracle and the port row at accessOrSqlServer, so the rows
// sit exactly where the lower panel would otherwise stand.
class DbmsRows : public QWidget
{
    Q_OBJECT

public:
    struct PanelTops
    {
        int accessOrSqlServer;
        int postgreSql;
        int mySqlOrOracle;
    };
    // The tops each form uses.
    static constexpr PanelTops kDatabaseSettingsTops{75, 99, 44};
    static constexpr PanelTops kNewTableTops{79, 113, 43};
    static constexpr PanelTops kNewUserTypeTops{80, 109, 45};
    static constexpr PanelTops kWizardTableTops{65, 96, 32};
    static constexpr PanelTops kWizardUserTops{60, 94, 30};

    static constexpr const char* kDbmsLabel = "DBMS:";
    static constexpr const char* kLocationCaption = "Location:";
    static constexpr const char* kServerCaption = "Server:";
    static constexpr const char* kPortLabel = "Port:";
    static constexpr const char* kDatabaseLabel = "Database:";
    static constexpr const char* kParametersLabel = "Parameters:";
    static constexpr const char* kPlaceholderButton = ">";
    static constexpr const char* kBrowseButton = "...";
    static constexpr const char* kAccessFilter = "Access Database (*.mdb *.accdb)";
    static constexpr int kMenuCallSite = 5301;
    static constexpr int kBrowseCallSite = 5302;

    struct Options
    {
        PanelTops tops = kDatabaseSettingsTops;
        // The caption of the location row for the two server engines that show it.
        QString serverCaption = QString::fromLatin1(kServerCaption);
        // The ">" menu's entries in order; empty: the standard ones.
        QStringList placeholderMenuTexts;
        // The "..." file chooser's filter, in Qt's form.
        QString fileFilter = QString::fromLatin1(kAccessFilter);
        // What both cells of the row appended below the last parameter row hold.
        QString newRowFiller;
    };

    // The file chooser: the filter and the current location; returns the chosen path or empty.
    using FileChooser = std::function<QString(const QString& filter, const QString& start)>;

    explicit DbmsRows(const Options& options, QWidget* parent = nullptr);
    explicit DbmsRows(QWidget* parent = nullptr);

    // The engine index of dbmsNames(); out-of-range indexes choose MS Access.
    int dbms() const;
    void setDbms(int index);
    QString location() const;
    void setLocation(const QString& location);
    QString port() const;
    void setPort(const QString& port);
    QString database() const;
    void setDatabase(const QString& database);
    // Rows whose name is blank are left out.
    TPairList parameters() const;
    // Each pair fills the next row whose name is empty; further pairs get rows of their own.
    void setParameters(const TPairList& pairs);

    // The form's own rows go below "Parameters:", label column aligned with the rows above.
    void addRow(const QString& label, QWidget* field);
    void addRow(const QString& label, QLayout* fields);
    QGridLayout* lowerLayout() const { return m_lowerLayout; }

    // Where the lower panel stands now.
    int lowerPanelTop() const;

    // What the ">" menu entries and "..." do, callable directly.
    void choosePlaceholder(int entry);
    void browse();
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    QComboBox* dbmsChoice() const { return m_dbms; }
    QLabel* locationLabel() const { return m_locationLabel; }
    QLineEdit* locationField() const { return m_location; }
    QToolButton* placeholderButton() const { return m_placeholderButton; }
    QMenu* placeholderMenu() const { return m_placeholderMenu; }
    QPushButton* browseButton() const { return m_browseButton; }
    QLabel* portLabel() const { return m_portLabel; }
    QLineEdit* portField() const { return m_port; }
    QLineEdit* databaseField() const { return m_database; }
    QTableWidget* parametersEditor() const { return m_parameters; }
    QWidget* lowerPanel() const { return m_lower; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void dbmsChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUpperRows();
    void buildLowerPanel();
    void applyRowRule();
    void layoutRows();
    void appendEmptyParameterRowIfLast(int row);
    int lowerPanelHeight() const;

    Options m_options;
    FileChooser m_chooseFile;
    QLabel* m_dbmsLabel = nullptr;
    QComboBox* m_dbms = nullptr;
    QLabel* m_locationLabel = nullptr;
    QLineEdit* m_location = nullptr;
    QToolButton* m_placeholderButton = nullptr;
    QMenu* m_placeholderMenu = nullptr;
    QPushButton* m_browseButton = nullptr;
    QLabel* m_portLabel = nullptr;
    QLineEdit* m_port = nullptr;
    QWidget* m_lower = nullptr;
    QGridLayout* m_lowerLayout = nullptr;
    QLineEdit* m_database = nullptr;
    QTableWidget* m_parameters = nullptr;
    QStringList m_placeholderInserts;
};

} // namespace kivo

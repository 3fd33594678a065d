/*
 * Builds the editor for a database step from the action's database key set and copies values
 * between its widgets and a step's parameter maps. The constructor creates only the widgets whose
 * keys are set and leaves the rest null. It adds the Fields and SQL tabs only when their keys
 * exist, and load and store skip every null widget. readText and writeText send each key to the
 * step's integer or string map according to TKivoAction::isIntegerKey, so the widgets deal only in
 * text. The two free functions supply the choices the constructor puts in its lists.
 */
#include "functions/ui/DatabaseStepPanel.h"

#include "database/ui/DbmsRows.h"
#include "functions/ComponentReference.h"
#include "functions/PairList.h"
#include "functions/ui/PairGrid.h"
#include "model/ActionsU.h"
#include "model/GlobalValuesU.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

QString readText(const TKivoAction& step, const QString& key)
{
    // A key the layout leaves unset reads as empty text, so load can call this for every key.
    if (key.isEmpty())
        return QString();
    // Integer keys are shown as decimal text; other keys are read from the string map unchanged.
    return TKivoAction::isIntegerKey(key) ? QString::number(step.ParamsI.value(key))
                                          : step.ParamsS.value(key);
}

void writeText(TKivoAction& step, const QString& key, const QString& value)
{
    // Unset keys are skipped, so store may write every key and only the keys in the layout land in
    // the step.
    if (key.isEmpty())
        return;
    // Text written to an integer key goes through toInt, so non-numeric text such as "abc" is
    // stored as 0.
    if (TKivoAction::isIntegerKey(key))
        step.ParamsI.insert(key, value.toInt());
    else
        step.ParamsS.insert(key, value);
}

// A titled page that gives the grid all of the spare height.
QWidget* gridPage(const char* title, PairGrid* grid)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QString::fromLatin1(title), page));
    column->addWidget(grid, 1);
    return page;
}

} // namespace

QStringList databaseValueChoices(const TProject& project)
{
    QStringList choices;
    // Only items of the listed kinds appear, as references; items of any other kind are left out.
    for (const TComponentRef& item :
         itemsOfKinds(project, {kItemCheckBox, kItemTextBox, kItemDropDown, kItemTextField,
                                kItemNumberSelector, kItemCalendar, kItemTextList,
                                kItemDateSelector, kItemGroupBox}))
        choices.append(item.reference());
    return choices;
}

QStringList allItemReferences(const TProject& project)
{
    QStringList references;
    // Windows in project order and items in window order, each given as componentReference(window,
    // item).
    for (const TWindow& window : project.ArrWindows)
        for (const TItem& item : window.ArrItems)
            references.append(componentReference(window.Name, item.Name));
    return references;
}

DatabaseStepPanel::DatabaseStepPanel(const ActionInfo& action, const TProject& project,
                                     QWidget* parent)
    : QTabWidget(parent), m_keys(action.db)
{
    setObjectName(QStringLiteral("DatabaseStepPanel"));
    // The table row always exists; the rest of Data Source follows the layout.
    m_rows = new DbmsRows;
    m_table = new QLineEdit;
    m_table->setObjectName(QStringLiteral("tableField"));
    m_rows->addRow(QString::fromLatin1(kTableLabel), m_table);
    if (!m_keys.whereField.isEmpty()) {
        m_where = new QLineEdit;
        m_where->setObjectName(QStringLiteral("whereField"));
        m_rows->addRow(QString::fromLatin1(kWhereLabel), m_where);
    }
    // Layout B puts a Set Integer button on a "=" row. The panel only emits setIntegerRequested
    // and leaves the value to whoever listens.
    if (m_keys.layout == kDbLayoutB) {
        m_setInteger = new QPushButton(QString::fromLatin1(kSetIntegerText));
        m_setInteger->setAutoDefault(false);
        auto* buttonRow = new QHBoxLayout;
        buttonRow->addWidget(m_setInteger);
        buttonRow->addStretch(1);
        m_rows->addRow(QString::fromLatin1(kEqualsLabel), buttonRow);
        connect(m_setInteger, &QPushButton::clicked, this,
                [this] { Q_EMIT setIntegerRequested(); });
    }
    if (!m_keys.whereValue.isEmpty()) {
        m_whereValue = new QComboBox;
        m_whereValue->setObjectName(QStringLiteral("whereValue"));
        // Editable with NoInsert: the user may type any value, but typed text is never added to
        // the list of item references.
        m_whereValue->setEditable(true);
        m_whereValue->setInsertPolicy(QComboBox::NoInsert);
        m_whereValue->addItems(databaseValueChoices(project));
        // Starts with no item chosen, so the box stays blank until load sets its edit text.
        m_whereValue->setCurrentIndex(-1);
        m_rows->addRow(QString::fromLatin1(kEqualsLabel), m_whereValue);
    }
    if (!m_keys.valueField.isEmpty()) {
        m_valueField = new QLineEdit;
        m_valueField->setObjectName(QStringLiteral("valueField"));
        m_rows->addRow(QString::fromLatin1(kFieldLabel), m_valueField);
    }
    auto* source = new QWidget;
    auto* sourceColumn = new QVBoxLayout(source);
    sourceColumn->addWidget(m_rows);
    sourceColumn->addStretch(1);
    addTab(source, QString::fromLatin1(kDataSourceTab));

    if (!m_keys.fields.isEmpty()) {
        // fieldsAreColumns picks the kind of grid: field to column, or field to component or
        // value. Only the second kind offers every item reference as a choice.
        if (m_keys.fieldsAreColumns) {
            m_fields = new PairGrid(QStringLiteral("Field Name"), QStringLiteral("Column"));
            addTab(gridPage(kColumnFieldsTitle, m_fields), QString::fromLatin1(kFieldsTab));
        } else {
            m_fields =
                new PairGrid(QStringLiteral("Field Name"), QStringLiteral("Component / Value"));
            m_fields->setValueChoices(allItemReferences(project));
            addTab(gridPage(kComponentFieldsTitle, m_fields), QString::fromLatin1(kFieldsTab));
        }
        m_fields->setObjectName(QStringLiteral("fieldGrid"));
    }
    if (!m_keys.sql.isEmpty()) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        m_sql = new QPlainTextEdit(page);
        m_sql->setObjectName(QStringLiteral("sqlText"));
        column->addWidget(new QLabel(QString::fromLatin1(kSqlLabel), page));
        column->addWidget(m_sql, 1);
        addTab(page, QString::fromLatin1(kSqlTab));
    }
}

void DatabaseStepPanel::load(const TKivoAction& step)
{
    // The engine is read straight from the integer map rather than through readText, and it is
    // handed to the DBMS rows as a number.
    m_rows->setDbms(step.ParamsI.value(m_keys.engine));
    m_rows->setLocation(readText(step, m_keys.location));
    m_rows->setPort(readText(step, m_keys.port));
    m_rows->setDatabase(readText(step, m_keys.database));
    // Parameters and fields are each kept as one encoded pair-list string and are decoded into
    // pairs here.
    m_rows->setParameters(decodePairList(readText(step, m_keys.parameters)));
    m_table->setText(readText(step, m_keys.table));
    if (m_where)
        m_where->setText(readText(step, m_keys.whereField));
    if (m_whereValue)
        m_whereValue->setEditText(readText(step, m_keys.whereValue));
    if (m_valueField)
        m_valueField->setText(readText(step, m_keys.valueField));
    if (m_fields)
        m_fields->fill(decodePairList(readText(step, m_keys.fields)));
    if (m_sql)
        m_sql->setPlainText(readText(step, m_keys.sql));
}

void DatabaseStepPanel::store(TKivoAction& step) const
{
    // Every value is written through writeText, so keys the layout lacks are skipped; the null
    // checks below skip widgets that were never built.
    writeText(step, m_keys.database, m_rows->database());
    writeText(step, m_keys.table, m_table->text());
    if (m_where)
        writeText(step, m_keys.whereField, m_where->text());
    if (m_whereValue)
        writeText(step, m_keys.whereValue, m_whereValue->currentText());
    if (m_valueField)
        writeText(step, m_keys.valueField, m_valueField->text());
    // The engine goes out as decimal text, and writeText turns it back into a number when its key
    // is an integer key.
    writeText(step, m_keys.engine, QString::number(m_rows->dbms()));
    writeText(step, m_keys.location, m_rows->location());
    writeText(step, m_keys.port, m_rows->port());
    if (m_fields)
        writeText(step, m_keys.fields, encodePairList(m_fields->pairs()));
    // The pairs are packed back into one string with encodePairList, the form that load decodes.
    writeText(step, m_keys.parameters, encodePairList(m_rows->parameters()));
    if (m_sql)
        writeText(step, m_keys.sql, m_sql->toPlainText());
}

} // namespace kivo

/*
 * Builds and runs the dialog that sets where a step's database condition finds its value. DbmsRows
 * supplies the engine, location, port, database and parameter rows, and this dialog adds rows for
 * the table, the WHERE key field with its "=" value, and the result field. loadFrom copies the
 * step's Condition* keys into the widgets and storeInto writes them back. edit calls the two
 * around exec, so the step changes only on OK. Cancelling also calls the connection closer set by
 * the owner.
 */
#include "database/ui/DBSettingsF.h"

#include "database/ui/DbmsRows.h"
#include "functions/ComponentReference.h"
#include "functions/PairList.h"
#include "functions/PathPlaceholders.h"
#include "model/ActionsU.h"
#include "model/GlobalValuesU.h"
#include "reporting/Guard.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Settings for the shared engine rows: the row positions this dialog uses, the Access filter for
// the file browser, and the placeholder menu texts copied from the common menu, with the second
// text overwritten after copying so only this dialog's menu differs.
DbmsRows::Options rowOptions()
{
    DbmsRows::Options options;
    options.tops = DbmsRows::kDatabaseSettingsTops;
    options.fileFilter = QString::fromLatin1(TfmDBSettings::kAccessFilter);
    // This dialog has always spelled the second entry with two spaces.
    for (const TPathPlaceholder& entry : pathPlaceholderMenu())
        options.placeholderMenuTexts << entry.menuText;
    options.placeholderMenuTexts[1] = QStringLiteral("All Users  Documents Folder");
    return options;
}

} // namespace

TfmDBSettings::TfmDBSettings(const TProject& project, QWidget* parent)
    : QDialog(parent), m_project(project)
{
    setObjectName(QStringLiteral("fmDBSettings"));
    setWindowTitle(QString::fromLatin1(kTitle));

    m_rows = new DbmsRows(rowOptions(), this);
    m_table = new QLineEdit(this);
    m_table->setObjectName(QStringLiteral("table"));
    m_rows->addRow(QString::fromLatin1(kTableLabel), m_table);

    m_where = new QLineEdit(this);
    m_where->setObjectName(QStringLiteral("where"));
    m_value = new QComboBox(this);
    m_value->setObjectName(QStringLiteral("value"));
    // Editable so a fixed value can be typed as well as a component reference picked. NoInsert
    // keeps typed text out of the list, so the list holds only the project's components each time
    // loadFrom refills it.
    m_value->setEditable(true);
    m_value->setInsertPolicy(QComboBox::NoInsert);
    m_value->setMinimumContentsLength(24);
    auto* whereRow = new QHBoxLayout;
    whereRow->addWidget(m_where, 2);
    whereRow->addWidget(new QLabel(QString::fromLatin1(kEqualsLabel), this));
    whereRow->addWidget(m_value, 3);
    m_rows->addRow(QString::fromLatin1(kWhereLabel), whereRow);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_rows->addRow(QString::fromLatin1(kFieldLabel), m_field);

    m_buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Connected to this class's reject, so Cancel closes the builder's connection, as Escape does
    // through the same virtual reject.
    connect(m_buttons, &QDialogButtonBox::rejected, this, &TfmDBSettings::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_rows);
    column->addStretch(1);
    column->addWidget(m_buttons);
    // The dialog takes the size its rows need and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmDBSettings::loadFrom(const TKivoAction& step)
{
    guarded(kShowCallSite, [&] {
        // Cleared first so that loading again does not add the references a second time.
        m_value->clear();
        for (const TComponentRef& item :
             itemsInProjectOrder(m_project, {kItemTextBox, kItemTextField, kItemNumberSelector}))
            m_value->addItem(item.reference());

        m_rows->setDbms(step.ParamsI.value(QStringLiteral("ConditionDBMS")));
        m_rows->setLocation(step.ParamsS.value(QStringLiteral("ConditionDBPath")));
        m_rows->setPort(step.ParamsS.value(QStringLiteral("ConditionDBPort")));
        m_rows->setDatabase(step.ParamsS.value(QStringLiteral("ConditionDBName")));
        m_rows->setParameters(
            decodePairList(step.ParamsS.value(QStringLiteral("ConditionDBParams"))));
        m_table->setText(step.ParamsS.value(QStringLiteral("ConditionDBTable")));
        m_where->setText(step.ParamsS.value(QStringLiteral("ConditionDBKeyField")));
        m_field->setText(step.ParamsS.value(QStringLiteral("ConditionDBField")));

        const QString value = step.ParamsS.value(QStringLiteral("ConditionDBKeyValue"));
        // A stored value that is a listed reference selects its entry. Any other text, such as
        // "42", gives -1, which clears the selection, and is then put in as typed text, so
        // storeInto reads it back unchanged through currentText.
        const int listed = m_value->findText(value, Qt::MatchExactly);
        m_value->setCurrentIndex(listed);
        if (listed < 0)
            m_value->setEditText(value);
    });
}

void TfmDBSettings::storeInto(TKivoAction& step) const
{
    step.ParamsI.insert(QStringLiteral("ConditionDBMS"), m_rows->dbms());
    step.ParamsS.insert(QStringLiteral("ConditionDBPath"), m_rows->location());
    step.ParamsS.insert(QStringLiteral("ConditionDBPort"), m_rows->port());
    step.ParamsS.insert(QStringLiteral("ConditionDBName"), m_rows->database());
    step.ParamsS.insert(QStringLiteral("ConditionDBParams"), encodePairList(m_rows->parameters()));
    step.ParamsS.insert(QStringLiteral("ConditionDBTable"), m_table->text());
    step.ParamsS.insert(QStringLiteral("ConditionDBKeyField"), m_where->text());
    step.ParamsS.insert(QStringLiteral("ConditionDBKeyValue"), m_value->currentText());
    step.ParamsS.insert(QStringLiteral("ConditionDBField"), m_field->text());
}

bool TfmDBSettings::edit(TKivoAction& step)
{
    loadFrom(step);
    // The step is written only on OK; Cancel or closing leaves it as it was loaded.
    if (exec() != QDialog::Accepted)
        return false;
    storeInto(step);
    return true;
}

void TfmDBSettings::reject()
{
    // m_closeConnection starts as a no-op until setCloseConnection replaces it, so it can be
    // called without a check. It runs before the base class closes the dialog.
    guarded(kShowCallSite, [&] { m_closeConnection(); });
    QDialog::reject();
}

} // namespace kivo

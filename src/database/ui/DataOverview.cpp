/*
 * Builds the data overview card, which lists the project's tables or user types. Two checkable
 * tabs choose the list, a New button calls the owner's matching callback, and a scroll area holds
 * one row per table or user type. showList rebuilds the rows from the model each time. Each row's
 * action box goes through choose, which edits or deletes, or turns a generated form into a window
 * index for openForm. m_list tells the tabs, the New button and choose which list and callbacks
 * apply.
 */
#include "database/ui/DataOverview.h"

#include "reporting/Guard.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Every row has this fixed height; the card, and with it the rows, tabs and New button, has the
// fixed width.
constexpr int kRowHeight = 40;
constexpr int kWidth = 620;

// Entries of the row action boxes after "--- Action ---".
enum RowEntry { kEdit = 1, kDelete = 2, kFirstForm = 3 };

// The order must match RowEntry and choose: after Edit and Delete come the New Record, Change
// Record and View All forms, which choose reads from NRFIndex, ERFIndex and VAFIndex.
QStringList tableEntries()
{
    return {QString::fromLatin1(DataOverview::kNoAction),
            QStringLiteral("Edit"),
            QStringLiteral("Delete"),
            QStringLiteral("Edit \"New Record\" Form"),
            QStringLiteral("Edit \"Change Record\" Form"),
            QStringLiteral("Edit \"View All\" Form")};
}

// Same layout as tableEntries, with four form entries that choose maps to SUFIndex, SIFIndex,
// CPFIndex and OFIndex in this order.
QStringList userTypeEntries()
{
    return {QString::fromLatin1(DataOverview::kNoAction),
            QStringLiteral("Edit"),
            QStringLiteral("Delete"),
            QStringLiteral("Edit \"Sign Up\" Form"),
            QStringLiteral("Edit \"Sign In\" Form"),
            QStringLiteral("Edit \"Change Profile\" Form"),
            QStringLiteral("Edit \"Overview\" Form")};
}

} // namespace

DataOverview::DataOverview(const TProject& project, QWidget* parent)
    : QWidget(parent), m_project(project)
{
    setObjectName(QStringLiteral("DataOverview"));
    // The selectors rely on the object names given below to the card and the tab strip, and on the
    // striped property that makeRow sets on each row.
    setStyleSheet(QStringLiteral(
        "#DataOverviewCard { background: palette(base); border: 1px solid palette(mid);"
        " border-radius: 8px; }"
        "#DataOverviewTabs { background: #3b4a60; border-top-left-radius: 8px;"
        " border-top-right-radius: 8px; }"
        "#DataOverviewTabs QPushButton { border: none; padding: 8px 18px; color: white;"
        " background: transparent; }"
        "#DataOverviewTabs QPushButton:checked { color: black; font-weight: bold;"
        " background: palette(base); border-top-left-radius: 6px; border-top-right-radius: 6px; }"
        "QFrame[striped=\"true\"] { background: #eef2f7; }"));

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("DataOverviewCard"));
    card->setFixedWidth(kWidth);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 12);
    cardColumn->setSpacing(8);

    auto* tabs = new QWidget(card);
    tabs->setObjectName(QStringLiteral("DataOverviewTabs"));
    // A plain QWidget paints a style sheet background only with this attribute set.
    tabs->setAttribute(Qt::WA_StyledBackground);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(10, 6, 10, 0);
    tabRow->setSpacing(2);
    m_tablesTab = new QPushButton(QStringLiteral("Tables"), tabs);
    m_userTypesTab = new QPushButton(QStringLiteral("User Types"), tabs);
    for (QPushButton* tab : {m_tablesTab, m_userTypesTab}) {
        tab->setCheckable(true);
        // As wide as the bold caption from the start, so that choosing a tab moves nothing.
        QFont bold = tab->font();
        bold.setBold(true);
        tab->setFixedWidth(QFontMetrics(bold).horizontalAdvance(tab->text()) + 40);
        tab->setCursor(Qt::PointingHandCursor);
        tabRow->addWidget(tab);
    }
    tabRow->addStretch(1);
    cardColumn->addWidget(tabs);
    // The checkable tab has already toggled itself when this runs. showList then calls styleTabs,
    // which sets both tabs from m_list, so clicking the current tab leaves it checked.
    connect(m_tablesTab, &QPushButton::clicked, this,
            [this] { guarded(kListCallSite, [&] { showList(List::Tables); }); });
    connect(m_userTypesTab, &QPushButton::clicked, this,
            [this] { guarded(kListCallSite, [&] { showList(List::UserTypes); }); });

    m_newButton = new QPushButton(card);
    m_newButton->setObjectName(QStringLiteral("DataOverviewNew"));
    auto* newRow = new QHBoxLayout;
    newRow->setContentsMargins(12, 0, 12, 0);
    newRow->addWidget(m_newButton);
    newRow->addStretch(1);
    cardColumn->addLayout(newRow);
    connect(m_newButton, &QPushButton::clicked, this, [this] {
        guarded(kListCallSite, [&] {
            const auto& command = m_list == List::Tables ? newTable : newUserType;
            if (command)
                command();
        });
    });

    m_scroll = new QScrollArea(card);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(m_scroll);
    m_rows->setObjectName(QStringLiteral("DataOverviewRows"));
    m_rows->setAutoFillBackground(true);
    m_rows->setBackgroundRole(QPalette::Base);
    // The rows widget and the viewport both fill with the base colour, so the space below a short
    // list matches the card.
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setBackgroundRole(QPalette::Base);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(12, 0, 12, 0);
    m_rowsLayout->setSpacing(0);
    // This stretch stays the last layout item: clearRows keeps it and showList inserts rows before
    // it, so the rows pack at the top.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rows);
    cardColumn->addWidget(m_scroll, 1);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    outer->addWidget(card);
    outer->addStretch(1);
    showList(List::Tables);
}

QPushButton* DataOverview::tabButton(List list) const
{
    return list == List::Tables ? m_tablesTab : m_userTypesTab;
}

void DataOverview::styleTabs()
{
    m_tablesTab->setChecked(m_list == List::Tables);
    m_userTypesTab->setChecked(m_list == List::UserTypes);
    m_newButton->setText(m_list == List::Tables ? QStringLiteral("New Table")
                                                : QStringLiteral("New User Type"));
}

void DataOverview::clearRows()
{
    // A row action box may be the one whose choice rebuilds the list: it cannot go while its
    // own change notification runs, so it leaves its row and is disposed of a little later.
    for (QComboBox* box : actionBoxes()) {
        box->hide();
        box->setParent(this);
        box->setObjectName(QString::fromLatin1(kDisposedName));
        // There is one timer per box. Each run deletes one direct child that still carries the
        // disposal name, so n disposed boxes are gone after n runs.
        QTimer::singleShot(kDisposeDelayMs, this, [this] {
            if (auto* old = findChild<QComboBox*>(QString::fromLatin1(kDisposedName),
                                                  Qt::FindDirectChildrenOnly))
                delete old;
        });
    }
    // Removes every item but the trailing stretch. Deleting a row widget also deletes the labels
    // inside it.
    while (m_rowsLayout->count() > 1) {
        QLayoutItem* item = m_rowsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void DataOverview::refresh()
{
    showList(m_list);
}

void DataOverview::showList(List list)
{
    m_list = list;
    styleTabs();
    clearRows();
    // position is both the layout slot and the model index that makeRow stores, so row n always
    // stands for ArrEntities[n] or ArrUserTypes[n].
    int position = 0;
    if (list == List::Tables) {
        for (const TEntity& table : m_project.ArrEntities) {
            m_rowsLayout->insertWidget(
                position,
                makeRow(position, table.Name, int(table.ArrFields.size()), tableEntries()));
            ++position;
        }
    } else {
        for (const TUserType& userType : m_project.ArrUserTypes) {
            m_rowsLayout->insertWidget(position,
                                       makeRow(position, userType.Name,
                                               int(userType.ArrFields.size()), userTypeEntries()));
            ++position;
        }
    }
}

QWidget* DataOverview::makeRow(int index, const QString& name, int fieldCount,
                               const QStringList& entries)
{
    auto* row = new QFrame(m_rows);
    row->setObjectName(QStringLiteral("DataRow%1").arg(index));
    // Odd rows match the striped style sheet rule: rows 0, 1 and 2 come out plain, striped and
    // plain.
    row->setProperty("striped", index % 2 == 1);
    row->setFixedHeight(kRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    auto* nameLabel = new QLabel(name, row);
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    layout->addWidget(nameLabel, 3);
    layout->addWidget(new QLabel(QStringLiteral("Fields: ") + QString::number(fieldCount), row), 1);
    auto* box = new QComboBox(row);
    box->setObjectName(QStringLiteral("RowAction%1").arg(index));
    box->addItems(entries);
    // The model index travels with the box, so choose needs no row lookup.
    box->setProperty("rowIndex", index);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(box);
    // activated fires only on a user choice, so the reset to the header entry in choose does not
    // call choose again.
    connect(box, &QComboBox::activated, this,
            [this, box](int entry) { guarded(kRowCallSite, [&] { choose(box, entry); }); });
    return row;
}

QList<QComboBox*> DataOverview::actionBoxes() const
{
    QList<QComboBox*> boxes;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        QWidget* row = m_rowsLayout->itemAt(i)->widget();
        if (!row)
            continue;
        if (auto* box = row->findChild<QComboBox*>())
            boxes.append(box);
    }
    return boxes;
}

void DataOverview::choose(QComboBox* box, int entry)
{
    // Entry 0 is the "--- Action ---" header and does nothing.
    if (!box || entry <= 0)
        return;
    const int index = box->property("rowIndex").toInt();
    const bool tables = m_list == List::Tables;
    if (entry == kDelete) {
        const auto& command = tables ? deleteTable : deleteUserType;
        if (command)
            command(index);
        // Rebuilding removes this very box while its activated signal is still running, which is
        // why clearRows defers deleting it.
        refresh();
        return;
    }
    // For edit and form entries the box shows the header entry again.
    box->setCurrentIndex(0);
    if (entry == kEdit) {
        const auto& command = tables ? editTable : editUserType;
        if (command)
            command(index);
        return;
    }
    // It stays -1 when no form applies and is still passed on; DataViews::openForm reports a
    // negative index as a missing form.
    int windowIndex = -1;
    if (tables && index <= m_project.Entities()) {
        const TEntity& table = m_project.ArrEntities[size_t(index)];
        const int forms[] = {table.NRFIndex, table.ERFIndex, table.VAFIndex};
        // For example, "Edit \"Change Record\" Form" is entry 4, so forms[4 - 3] gives ERFIndex;
        // for a user type, entry 6 gives OFIndex.
        if (entry - kFirstForm < 3)
            windowIndex = forms[entry - kFirstForm];
    } else if (!tables && index <= m_project.UserTypes()) {
        const TUserType& userType = m_project.ArrUserTypes[size_t(index)];
        const int forms[] = {userType.SUFIndex, userType.SIFIndex, userType.CPFIndex,
                             userType.OFIndex};
        if (entry - kFirstForm < 4)
            windowIndex = forms[entry - kFirstForm];
    }
    if (openForm)
        openForm(windowIndex);
}

} // namespace kivo

/*
 * Lays out a connection editor in two parts. The DBMS, location and port rows are placed by hand
 * at heights taken from Options::tops. Below them, a lower panel with a grid layout holds the
 * database row, a key and value parameters table, and any rows callers add with addRow().
 * applyRowRule() runs whenever the engine changes: it shows the placeholder and browse buttons for
 * Access and the port row for other engines. layoutRows() then moves the lower panel to the top
 * that engine needs. Getters and setters read and write the widgets directly, and the parameters
 * table keeps an empty row at its bottom for the next pair.
 */
#include "database/ui/DbmsRows.h"

#include "functions/ActionCatalogue.h"
#include "functions/PathPlaceholders.h"
#include "reporting/Guard.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kMargin = 8;
constexpr int kLabelWidth = 72;
constexpr int kSpacing = 8;
// 8 + 72 + 8 = 88: fields start to the right of the margin, the caption column and the gap.
constexpr int kFieldLeft = kMargin + kLabelWidth + kSpacing;
// Height of each hand-placed row; addRow also treats a field taller than two rows (46 pixels) as
// tall.
constexpr int kRowHeight = 23;
constexpr int kButtonWidth = 26;
constexpr int kDbmsRowGap = 31; // from the DBMS row to the location row
constexpr int kParametersHeight = 84;
// Narrowest width sizeHint reports.
constexpr int kDefaultWidth = 440;
// The port row stands in the last rows' height above the lower panel's PostgreSQL top; it sits
// a little higher and the panel's rows a little lower, so that the two never touch.
constexpr int kPortRowLift = 2;
// Top padding of the lower grid, smaller than its side and bottom margins.
constexpr int kLowerPanelPadding = 4;

// A cell never written has no item; it reads as empty text.
QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

DbmsRows::DbmsRows(QWidget* parent) : DbmsRows(Options{}, parent) {}

DbmsRows::DbmsRows(const Options& options, QWidget* parent) : QWidget(parent), m_options(options)
{
    setObjectName(QStringLiteral("DbmsRows"));
    // Kept as a member so the file chooser can be replaced; browse() calls it with the options'
    // filter and the current location as the start.
    m_chooseFile = [this](const QString& filter, const QString& start) {
        // A new name is welcome: the file is made when the table or application is created.
        return QFileDialog::getSaveFileName(this, QString(), start, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // Upper rows first: addRow in buildLowerPanel calls layoutRows, which places the upper widgets
    // once m_lower exists.
    buildUpperRows();
    buildLowerPanel();
    // Shows the rows for the starting engine and places everything.
    applyRowRule();
}

void DbmsRows::buildUpperRows()
{
    m_dbmsLabel = new QLabel(QString::fromLatin1(kDbmsLabel), this);
    m_dbms = new QComboBox(this);
    m_dbms->setObjectName(QStringLiteral("dbms"));
    m_dbms->addItems(dbmsNames());
    // Access is the starting engine; the connect comes after, so this selection emits no
    // dbmsChanged.
    m_dbms->setCurrentIndex(kDbmsAccess);
    connect(m_dbms, &QComboBox::currentIndexChanged, this, [this](int index) {
        applyRowRule();
        Q_EMIT dbmsChanged(index);
    });

    m_locationLabel = new QLabel(QString::fromLatin1(kLocationCaption), this);
    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("location"));
    m_locationLabel->setBuddy(m_location);

    m_placeholderMenu = new QMenu(this);
    // Caller texts replace the standard menu texts by position. With one caller text and three
    // standard entries, the first entry shows the caller's text and the other two keep theirs. The
    // inserted text always comes from the standard list.
    QStringList texts = m_options.placeholderMenuTexts;
    const auto& standard = pathPlaceholderMenu();
    for (size_t i = 0; i < standard.size(); ++i) {
        const QString text = i < static_cast<size_t>(texts.size())
                                 ? texts[static_cast<qsizetype>(i)]
                                 : standard[i].menuText;
        m_placeholderInserts.append(standard[i].inserted);
        QAction* action = m_placeholderMenu->addAction(text);
        // Captures position i, so choosePlaceholder looks up the matching inserted text.
        connect(action, &QAction::triggered, this, [this, i] {
            guarded(kMenuCallSite, [&] { choosePlaceholder(static_cast<int>(i)); });
        });
    }
    m_placeholderButton = new QToolButton(this);
    m_placeholderButton->setText(QString::fromLatin1(kPlaceholderButton));
    m_placeholderButton->setMenu(m_placeholderMenu);
    m_placeholderButton->setPopupMode(QToolButton::InstantPopup);
    // Hides the drop-down arrow so only the button text shows; InstantPopup opens the menu on a
    // plain click.
    m_placeholderButton->setStyleSheet(
        QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));

    m_browseButton = new QPushButton(QString::fromLatin1(kBrowseButton), this);
    // Not auto-default, so focusing this button never makes Enter open the file chooser.
    m_browseButton->setAutoDefault(false);
    connect(m_browseButton, &QPushButton::clicked, this,
            [this] { guarded(kBrowseCallSite, [&] { browse(); }); });

    m_portLabel = new QLabel(QString::fromLatin1(kPortLabel), this);
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("port"));
    m_portLabel->setBuddy(m_port);
}

void DbmsRows::buildLowerPanel()
{
    m_lower = new QWidget(this);
    m_lower->setObjectName(QStringLiteral("lowerPanel"));
    m_lowerLayout = new QGridLayout(m_lower);
    m_lowerLayout->setContentsMargins(kMargin, kLowerPanelPadding, kMargin, kMargin);
    m_lowerLayout->setHorizontalSpacing(kSpacing);
    m_lowerLayout->setVerticalSpacing(kMargin);
    m_lowerLayout->setColumnMinimumWidth(0, kLabelWidth);
    m_lowerLayout->setColumnStretch(1, 1);

    m_database = new QLineEdit(m_lower);
    m_database->setObjectName(QStringLiteral("database"));
    addRow(QString::fromLatin1(kDatabaseLabel), m_database);

    // Starts with one row; the cellChanged handler below grows the table.
    m_parameters = new QTableWidget(1, 2, m_lower);
    m_parameters->setObjectName(QStringLiteral("parameters"));
    m_parameters->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    m_parameters->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_parameters->verticalHeader()->setVisible(false);
    m_parameters->verticalHeader()->setDefaultSectionSize(20);
    m_parameters->setFixedHeight(kParametersHeight);
    // An edit in the last row appends a fresh row, so a free row for the next pair always stays at
    // the bottom.
    connect(m_parameters, &QTableWidget::cellChanged, this,
            [this](int row, int) { appendEmptyParameterRowIfLast(row); });
    auto* label = new QLabel(QString::fromLatin1(kParametersLabel), m_lower);
    const int row = m_lowerLayout->rowCount();
    m_lowerLayout->addWidget(label, row, 0, Qt::AlignTop);
    m_lowerLayout->addWidget(m_parameters, row, 1);
}

void DbmsRows::addRow(const QString& label, QWidget* field)
{
    // New rows go below everything in the grid: the constructor puts the database row at 0 and the
    // parameters at 1, and caller rows follow from 2.
    const int row = m_lowerLayout->rowCount();
    auto* caption = new QLabel(label, m_lower);
    caption->setBuddy(field);
    // Beside a tall field (a table of rows) the caption reads with its first row.
    const bool tall = field->sizeHint().height() > 2 * kRowHeight;
    caption->setContentsMargins(0, tall ? 4 : 0, 0, 0);
    m_lowerLayout->addWidget(caption, row, 0, tall ? Qt::AlignTop : Qt::Alignment());
    m_lowerLayout->addWidget(field, row, 1);
    // The panel just grew, so its height and the widget's size hint are worked out again.
    layoutRows();
}

void DbmsRows::addRow(const QString& label, QLayout* fields)
{
    const int row = m_lowerLayout->rowCount();
    // A layout row gets a plain caption, with no buddy and no top alignment.
    m_lowerLayout->addWidget(new QLabel(label, m_lower), row, 0);
    m_lowerLayout->addLayout(fields, row, 1);
    layoutRows();
}

void DbmsRows::appendEmptyParameterRowIfLast(int row)
{
    // Only edits to the bottom row grow the table; edits higher up change nothing.
    if (row != m_parameters->rowCount() - 1)
        return;
    // setItem below would fire cellChanged for the new last row and append again without end; the
    // blocker stops that.
    const QSignalBlocker blocker(m_parameters);
    m_parameters->insertRow(m_parameters->rowCount());
    const int last = m_parameters->rowCount() - 1;
    for (int column = 0; column < 2; ++column)
        m_parameters->setItem(last, column, new QTableWidgetItem(m_options.newRowFiller));
}

int DbmsRows::dbms() const
{
    // An empty combo reports -1; this returns 0 instead, so callers always get an index.
    return std::max(0, m_dbms->currentIndex());
}

void DbmsRows::setDbms(int index)
{
    // Out-of-range indexes, such as -1 or the item count itself, fall back to Access.
    if (index < 0 || index >= m_dbms->count())
        index = kDbmsAccess;
    m_dbms->setCurrentIndex(index);
    // Called here as well because setCurrentIndex emits nothing when the index does not change.
    applyRowRule();
}

QString DbmsRows::location() const
{
    return m_location->text();
}

void DbmsRows::setLocation(const QString& location)
{
    m_location->setText(location);
}

QString DbmsRows::port() const
{
    return m_port->text();
}

void DbmsRows::setPort(const QString& port)
{
    m_port->setText(port);
}

QString DbmsRows::database() const
{
    return m_database->text();
}

void DbmsRows::setDatabase(const QString& database)
{
    m_database->setText(database);
}

TPairList DbmsRows::parameters() const
{
    TPairList pairs;
    // Example: rows ("host","x") and (" "," ") give one pair; the filler row is dropped below.
    for (int row = 0; row < m_parameters->rowCount(); ++row)
        pairs.push_back({cellText(m_parameters, row, 0), cellText(m_parameters, row, 1)});
    // The stored form leaves blank names out; so does the list handed back.
    std::erase_if(pairs, [](const TNameValue& pair) { return pair.first.trimmed().isEmpty(); });
    return pairs;
}

void DbmsRows::setParameters(const TPairList& pairs)
{
    // Stops cellChanged from appending rows while filling; the empty bottom row is added once at
    // the end.
    const QSignalBlocker blocker(m_parameters);
    int row = 0;
    // Each pair goes into the next row with a blank name, top down, and a row is inserted when the
    // table runs out. Rows that already have a name are kept and skipped. Example: rows ("a","1")
    // and (" "," ") with the pair ("b","2") give a, b, then a fresh empty row.
    for (const auto& [name, value] : pairs) {
        while (row < m_parameters->rowCount() &&
               !cellText(m_parameters, row, 0).trimmed().isEmpty())
            ++row;
        if (row == m_parameters->rowCount())
            m_parameters->insertRow(row);
        m_parameters->setItem(row, 0, new QTableWidgetItem(name));
        m_parameters->setItem(row, 1, new QTableWidgetItem(value));
    }
    // One empty row stays available at the bottom.
    if (!cellText(m_parameters, m_parameters->rowCount() - 1, 0).trimmed().isEmpty())
        appendEmptyParameterRowIfLast(m_parameters->rowCount() - 1);
}

int DbmsRows::lowerPanelTop() const
{
    // Every server engine needs its server and its port: the lower panel stands below both.
    return dbms() == kDbmsAccess ? m_options.tops.accessOrSqlServer : m_options.tops.postgreSql;
}

void DbmsRows::applyRowRule()
{
    const int engine = dbms();
    const bool access = engine == kDbmsAccess;
    // Access captions the row kLocationCaption; other engines use the options' serverCaption.
    m_locationLabel->setText(access ? QString::fromLatin1(kLocationCaption)
                                    : m_options.serverCaption);
    m_locationLabel->setVisible(true);
    m_location->setVisible(true);
    // The path aids show only for Access, and the port row only for the other engines.
    m_placeholderButton->setVisible(access);
    m_browseButton->setVisible(access);
    m_portLabel->setVisible(!access);
    m_port->setVisible(!access);
    // The buttons' visibility changes the location field's width, so the rows are placed again.
    layoutRows();
}

int DbmsRows::lowerPanelHeight() const
{
    return m_lower->sizeHint().height();
}

void DbmsRows::layoutRows()
{
    // Until buildLowerPanel has made the panel there is nothing to place.
    if (!m_lower)
        return;
    const PanelTops& tops = m_options.tops;
    // Example: a width of 440 gives 440 - 88 - 8 = 344; the width never drops below 80, even in a
    // narrow widget.
    const int fieldWidth = std::max(80, width() - kFieldLeft - kMargin);
    // The DBMS row sits 31 pixels above the location row, but never above the widget's top edge.
    const int dbmsTop = std::max(0, tops.mySqlOrOracle - kDbmsRowGap);

    m_dbmsLabel->setGeometry(kMargin, dbmsTop, kLabelWidth, kRowHeight);
    m_dbms->setGeometry(kFieldLeft, dbmsTop, std::min(fieldWidth, 180), kRowHeight);

    const int locationTop = tops.mySqlOrOracle;
    const bool access = dbms() == kDbmsAccess;
    // Example for Access at width 440: the buttons take 60, so the location field runs 284 wide
    // from 88, the placeholder button starts at 376, and browse starts at 406 and ends at 432, 8
    // short of the edge.
    const int buttons = access ? 2 * (kButtonWidth + 4) : 0;
    m_locationLabel->setGeometry(kMargin, locationTop, kLabelWidth, kRowHeight);
    m_location->setGeometry(kFieldLeft, locationTop, fieldWidth - buttons, kRowHeight);
    const int buttonLeft = kFieldLeft + fieldWidth - buttons + 4;
    m_placeholderButton->setGeometry(buttonLeft, locationTop, kButtonWidth, kRowHeight);
    m_browseButton->setGeometry(buttonLeft + kButtonWidth + 4, locationTop, kButtonWidth,
                                kRowHeight);

    const int portTop = tops.accessOrSqlServer - kPortRowLift;
    m_portLabel->setGeometry(kMargin, portTop, kLabelWidth, kRowHeight);
    m_port->setGeometry(kFieldLeft, portTop, std::min(fieldWidth, 100), kRowHeight);

    // The panel spans the full width, at the top the current engine needs and at its preferred
    // height.
    m_lower->setGeometry(0, lowerPanelTop(), width(), lowerPanelHeight());
    // Lets the parent layout know the size hint may have changed.
    updateGeometry();
}

QSize DbmsRows::sizeHint() const
{
    // Tall enough for the lowest panel position, so that a form keeps its size while the
    // engine changes.
    const PanelTops& tops = m_options.tops;
    const int lowest = std::max({tops.accessOrSqlServer, tops.postgreSql, tops.mySqlOrOracle});
    // Never narrower than 440 or than the panel wants.
    return {std::max(kDefaultWidth, m_lower->sizeHint().width()), lowest + lowerPanelHeight()};
}

void DbmsRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Field widths follow the widget's width, so every resize places the rows again.
    layoutRows();
}

void DbmsRows::choosePlaceholder(int entry)
{
    // Ignores indexes outside the menu; an entry replaces the whole location rather than inserting
    // at the cursor.
    if (entry < 0 || entry >= m_placeholderInserts.size())
        return;
    m_location->setText(m_placeholderInserts[entry]);
    m_location->setFocus();
}

void DbmsRows::browse()
{
    // A cancelled chooser returns an empty string, and the current location is then kept.
    const QString chosen = m_chooseFile(m_options.fileFilter, m_location->text());
    if (!chosen.isEmpty())
        m_location->setText(chosen);
}

} // namespace kivo

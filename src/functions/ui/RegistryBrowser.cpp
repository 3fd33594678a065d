/*
 * A widget that pairs a registry key tree with the value list of the selected key and an editable
 * location field. browse installs a RegistryView and lists its roots. A node's sub-keys are read
 * from the view only when the node is first expanded, and its TNodeRec records that so the read
 * happens once. Picking a key fills the value list and writes the key's path into the field;
 * picking a value writes the key path and value name through RegistryLocation. setLocation walks a
 * stored location down the tree, reading each level as it goes, and each slot body runs inside
 * guarded with its call-site number.
 */
#include "functions/ui/RegistryBrowser.h"

#include "reporting/Guard.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>

namespace kivo {

namespace {

// Marks the items made by addNode, so nodeRecord and keyPathOf can tell them from other items
// before the static_cast.
constexpr int kRegistryNodeType = QTreeWidgetItem::UserType + 43;
// Holds the value's real name, which setLocation matches against; the name shown in column 0 may
// differ.
constexpr int kValueNameRole = Qt::UserRole + 1;

class RegistryNode : public QTreeWidgetItem
{
public:
    RegistryNode(const QString& name, QString path)
        : QTreeWidgetItem(QStringList{name}, kRegistryNodeType), keyPath(std::move(path))
    {}

    TNodeRec record;
    // The full path from the root, levels joined by backslashes.
    QString keyPath;
};

// The hourglass while the registry is read.
class WaitCursor
{
public:
    // The destructor restores the cursor even when reading throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

RegistryBrowser::RegistryBrowser(QWidget* parent) : QWidget(parent)
{
    auto* treeHeading = new QLabel(QString::fromLatin1(kTreeHeading), this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("registryTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    treeHeading->setBuddy(m_tree);

    auto* valuesHeading = new QLabel(QString::fromLatin1(kValuesHeading), this);
    m_values = new QTreeWidget(this);
    m_values->setObjectName(QStringLiteral("registryValues"));
    m_values->setColumnCount(3);
    m_values->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Type")});
    m_values->setRootIsDecorated(false);
    // Values are listed by name, ascending, until the user picks another column.
    m_values->setSortingEnabled(true);
    m_values->sortByColumn(0, Qt::AscendingOrder);
    // The value column takes the spare width; listValues sizes name and type to their contents.
    m_values->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_values->header()->setStretchLastSection(false);
    valuesHeading->setBuddy(m_values);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("registryProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_problem->hide();

    auto* locationLabel = new QLabel(QString::fromLatin1(kLocationLabel), this);
    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("registryLocation"));
    locationLabel->setBuddy(m_location);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(treeHeading, 0, 0);
    grid->addWidget(valuesHeading, 0, 1, 1, 2);
    grid->addWidget(m_tree, 1, 0);
    grid->addWidget(m_values, 1, 1, 1, 2);
    grid->addWidget(m_problem, 2, 0, 1, 3);
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(locationLabel);
    locationRow->addWidget(m_location, 1);
    grid->addLayout(locationRow, 3, 0, 1, 3);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(1, 1);

    // Expanding a node reads its sub-keys. Because of addNode's indicator policy, the node shows
    // an expand arrow before those sub-keys exist.
    connect(m_tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { guarded(kExpandCallSite, [&] { readKids(item); }); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this,
            [this] { guarded(kSelectKeyCallSite, [&] { onKeyClicked(m_tree->currentItem()); }); });
    connect(m_values, &QTreeWidget::itemSelectionChanged, this, [this] {
        guarded(kSelectValueCallSite, [&] { onValueClicked(m_values->currentItem()); });
    });
}

RegistryBrowser::~RegistryBrowser() = default;

TNodeRec* RegistryBrowser::nodeRecord(QTreeWidgetItem* item)
{
    if (!item || item->type() != kRegistryNodeType)
        return nullptr;
    return &static_cast<RegistryNode*>(item)->record;
}

QString RegistryBrowser::keyPathOf(const QTreeWidgetItem* item)
{
    if (!item || item->type() != kRegistryNodeType)
        return {};
    return static_cast<const RegistryNode*>(item)->keyPath;
}

void RegistryBrowser::browse(std::unique_ptr<RegistryView> view)
{
    // The view must be in place before addNode, which asks it whether each root has sub-keys.
    m_view = std::move(view);
    m_values->clear();
    m_tree->clear();
    for (const QString& root : RegistryView::rootNames())
        addNode(nullptr, root, root);
    const QStringList problems = m_view->problems();
    m_problem->setText(problems.join(QLatin1Char('\n')));
    m_problem->setVisible(!problems.isEmpty());
}

QTreeWidgetItem* RegistryBrowser::addNode(QTreeWidgetItem* parent, const QString& name,
                                          const QString& path)
{
    auto* node = new RegistryNode(name, path);
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // ShowIndicator lets a node with sub-keys be expanded before it has any children; that
    // expansion then calls readKids.
    node->setChildIndicatorPolicy(m_view->hasSubKeys(path)
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (parent)
        parent->addChild(node);
    else
        m_tree->addTopLevelItem(node);
    return node;
}

void RegistryBrowser::readKids(QTreeWidgetItem* item)
{
    TNodeRec* record = nodeRecord(item);
    // Once read, the children stay, so collapsing and expanding again adds no duplicates.
    if (!record || record->ReadKids || !m_view)
        return;
    WaitCursor hourglass;
    const QString path = keyPathOf(item);
    for (const QString& name : m_view->subKeys(path))
        addNode(item, name, path + QLatin1Char('\\') + name);
    record->ReadKids = true;
}

void RegistryBrowser::listValues(QTreeWidgetItem* node)
{
    m_values->clear();
    if (!m_view || !node)
        return;
    // Sorting is off while rows are added, so the list is sorted once at the end and not on each
    // insert.
    m_values->setSortingEnabled(false);
    for (const RegistryValue& value : m_view->values(keyPathOf(node))) {
        auto* line =
            new QTreeWidgetItem(QStringList{value.shownName, value.shownValue, value.typeText});
        line->setData(0, kValueNameRole, value.name);
        m_values->addTopLevelItem(line);
    }
    m_values->setSortingEnabled(true);
    // Columns 0 and 2, the name and the type.
    for (int column = 0; column < m_values->columnCount(); column += 2)
        m_values->resizeColumnToContents(column);
}

void RegistryBrowser::onKeyClicked(QTreeWidgetItem* item)
{
    // itemSelectionChanged also fires when the selection goes away; an unselected current item
    // lists nothing.
    if (!item || !item->isSelected())
        return;
    listValues(item);
    m_location->setText(keyPathOf(item));
}

void RegistryBrowser::onValueClicked(QTreeWidgetItem* item)
{
    // A value's location is built from the key that is current in the tree.
    QTreeWidgetItem* key = m_tree->currentItem();
    if (!item || !item->isSelected() || !key)
        return;
    RegistryLocation picked;
    picked.keyPath = keyPathOf(key);
    picked.valueName = item->data(0, kValueNameRole).toString();
    picked.namesValue = true;
    m_location->setText(picked.text());
}

QString RegistryBrowser::location() const
{
    return m_location->text();
}

QTreeWidgetItem* RegistryBrowser::findChild(QTreeWidgetItem* parent, const QString& name) const
{
    // A null parent means the tree's top level.
    const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = parent ? parent->child(i) : m_tree->topLevelItem(i);
        // Key names match whatever their case.
        if (child->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

void RegistryBrowser::setLocation(const QString& location)
{
    const RegistryLocation stored = RegistryLocation::parse(location);
    const QStringList levels = stored.keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QTreeWidgetItem* node = nullptr;
    // An empty key path finds nothing.
    bool found = !levels.isEmpty();
    for (const QString& level : levels) {
        if (node) {
            // Each level's children are read before they are searched, and the last node found is
            // neither read nor expanded. Example: A\B\C reads and opens A and B and stops at C; if
            // B is missing, found turns false and nothing is selected.
            readKids(node);
            node->setExpanded(true);
        }
        QTreeWidgetItem* child = findChild(node, level);
        if (!child) {
            found = false;
            break;
        }
        node = child;
    }
    m_tree->clearSelection();
    m_values->clear();
    if (found) {
        // The selection was just cleared, so selecting the node emits itemSelectionChanged. Its
        // slot fills the value list, which gives the loop below values to search.
        m_tree->setCurrentItem(node);
        m_tree->scrollToItem(node);
        if (stored.namesValue) {
            for (int i = 0; i < m_values->topLevelItemCount(); ++i) {
                QTreeWidgetItem* line = m_values->topLevelItem(i);
                // Value names must match exactly, unlike key names; with several matches the last
                // one becomes current.
                if (line->data(0, kValueNameRole).toString() == stored.valueName)
                    m_values->setCurrentItem(line);
            }
        }
    }
    // The stored text stays as it is, also when the registry no longer has that place.
    m_location->setText(location);
}

} // namespace kivo

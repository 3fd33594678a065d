#pragma once

#include "platform/RegistryView.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivo {

// What the registry tree remembers about each of its nodes.
struct TNodeRec
{
    bool ReadKids = false;        // the node's sub-keys are in the tree
    bool markedForExport = false; // kept for the export feature; the browser never sets it
};

// The registry tree with the value list of the selected key and the location they pick: a
// key's path, or the path, "||||" and the name of one of its values. Sub-keys are read when a
// node is first expanded.
class RegistryBrowser : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kTreeHeading = "Browse The Registry Below:";
    static constexpr const char* kValuesHeading = "Select The Key To Use Below:";
    static constexpr const char* kLocationLabel = "Registry Location:";
    static constexpr int kExpandCallSite = 4331;
    static constexpr int kSelectKeyCallSite = 4332;
    static constexpr int kSelectValueCallSite = 4333;

    explicit RegistryBrowser(QWidget* parent = nullptr);
    ~RegistryBrowser() override;

    // Shows the roots of a fresh view of the registry, with a note on every store that
    // cannot be read.
    void browse(std::unique_ptr<RegistryView> view);
    const RegistryView* view() const { return m_view.get(); }

    QString location() const;
    // Shows a stored location, opening the tree down to it as far as it exists.
    void setLocation(const QString& location);

    QTreeWidget* tree() const { return m_tree; }
    QTreeWidget* valueList() const { return m_values; }
    QLineEdit* locationField() const { return m_location; }
    QLabel* problemLabel() const { return m_problem; }

    // The node's record; nullptr for an item that is no registry node.
    static TNodeRec* nodeRecord(QTreeWidgetItem* item);
    static QString keyPathOf(const QTreeWidgetItem* item);

    // Reads the node's sub-keys into the tree unless that was done before.
    void readKids(QTreeWidgetItem* item);

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& name, const QString& path);
    void listValues(QTreeWidgetItem* node);
    void onKeyClicked(QTreeWidgetItem* item);
    void onValueClicked(QTreeWidgetItem* item);
    QTreeWidgetItem* findChild(QTreeWidgetItem* parent, const QString& name) const;

    std::unique_ptr<RegistryView> m_view;
    QTreeWidget* m_tree = nullptr;
    QTreeWidget* m_values = nullptr;
    QLineEdit* m_location = nullptr;
    QLabel* m_problem = nullptr;
};

} // namespace kivo

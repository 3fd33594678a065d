#pragma once

#include <QLayout>
#include <QList>

namespace kivo {

// Item alignment codes of TItem::Align.
enum TItemAlign : int {
    kAlignNone = 0,
    kAlignClient = 1, // "Whole Plane"
    kAlignLeft = 2,
    kAlignRight = 3,
    kAlignTop = 4,
    kAlignBottom = 5,
};

// Docks aligned items to the edges of their container, as the programs built with this
// builder always have: top items stack down from the top, bottom items up from the bottom,
// then left and right items share what is left between them, and "Whole Plane" items fill the
// rest. Along one edge, items keep the order of the positions they had when they were docked
// (their designed positions when a window is shown), so docking one item after another never
// reorders them. An item keeps its thickness (height for top and bottom, width for left and
// right). Items that are not aligned are not touched, so they keep the positions they were
// placed at. Hidden items take no room.
class AlignLayout : public QLayout
{
    Q_OBJECT

public:
    explicit AlignLayout(QWidget* container);
    ~AlignLayout() override;

    // Docks the widget inside its parent widget, or releases it for kAlignNone (and unknown
    // codes). Creates the parent's layout when needed; a parent that already has another kind
    // of layout arranges its children itself, and nothing is docked there.
    static void setAlign(QWidget* widget, int align);
    // The code the widget is docked with; kAlignNone when it is not.
    static int alignOf(const QWidget* widget);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry
    {
        QLayoutItem* item = nullptr;
        int align = kAlignNone;
        // Where the item was when it was docked: items along one edge keep that order.
        QRect placed;
    };

    void dock(QWidget* widget, int align);

    QList<Entry> m_entries;
};

} // namespace kivo

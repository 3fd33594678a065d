/*
 * Docks child widgets to the edges of their container. setAlign finds or creates the container's
 * AlignLayout and passes the widget to dock, which drops any earlier entry for it, records its
 * current geometry and lays the container out at once. setGeometry then cuts the free rectangle
 * down edge by edge: top items first, then bottom, left and right, and "Whole Plane" items last.
 * Each entry owns its QLayoutItem, and the destructor deletes them all.
 */
#include "itemwidgets/ItemWidgetAlignLayout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace kivo {

AlignLayout::AlignLayout(QWidget* container) : QLayout(container)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // The container's size is the designer's to choose; docked items never force it.
    setSizeConstraint(QLayout::SetNoConstraint);
}

AlignLayout::~AlignLayout()
{
    for (const Entry& entry : m_entries)
        delete entry.item;
}

void AlignLayout::setAlign(QWidget* widget, int align)
{
    // A widget without a parent has no container to dock in, so nothing happens.
    if (!widget || !widget->parentWidget())
        return;
    QWidget* container = widget->parentWidget();
    auto* layout = qobject_cast<AlignLayout*>(container->layout());
    if (!layout) {
        // Another kind of layout is left in charge, and releasing a widget never creates a layout
        // just to hold nothing.
        if (container->layout() || align < kAlignClient || align > kAlignBottom)
            return;
        layout = new AlignLayout(container);
    }
    layout->dock(widget, align);
}

int AlignLayout::alignOf(const QWidget* widget)
{
    if (!widget || !widget->parentWidget())
        return kAlignNone;
    const auto* layout = qobject_cast<const AlignLayout*>(widget->parentWidget()->layout());
    if (!layout)
        return kAlignNone;
    const int index = layout->indexOf(widget);
    // indexOf walks itemAt, which indexes m_entries directly, so the index found here addresses
    // the matching entry.
    return index < 0 ? kAlignNone : layout->m_entries[index].align;
}

void AlignLayout::dock(QWidget* widget, int align)
{
    const int existing = indexOf(widget);
    // Docking again first drops the old entry, so a widget is listed once. Deleting the
    // QWidgetItem leaves the widget itself alive.
    if (existing >= 0)
        delete takeAt(existing);
    if (align >= kAlignClient && align <= kAlignBottom) {
        addChildWidget(widget);
        // The geometry recorded here is the position that setGeometry sorts by along an edge.
        m_entries.append({new QWidgetItem(widget), align, widget->geometry()});
    }
    invalidate();
    // Dock at once: the designer reads the resulting bounds back into the item.
    if (parentWidget())
        setGeometry(parentWidget()->contentsRect());
}

void AlignLayout::addItem(QLayoutItem* item)
{
    // Items come in through dock() with their code; anything added otherwise stays undocked
    // but is still owned here.
    m_entries.append({item, kAlignNone, item->geometry()});
}

QLayoutItem* AlignLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index].item : nullptr;
}

QLayoutItem* AlignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    return m_entries.takeAt(index).item;
}

int AlignLayout::count() const
{
    return static_cast<int>(m_entries.size());
}

QSize AlignLayout::sizeHint() const
{
    // Hinting zero means docked items never ask the container to grow.
    return minimumSize();
}

QSize AlignLayout::minimumSize() const
{
    return {0, 0};
}

void AlignLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QRect free = rect;

    // Gathers the visible items with one code and sorts them by their recorded position.
    // stable_sort keeps docking order between items that compare equal.
    auto docked = [this](int align, auto before) {
        std::vector<const Entry*> entries;
        for (const Entry& entry : m_entries) {
            if (entry.align == align && !entry.item->isEmpty())
                entries.push_back(&entry);
        }
        std::stable_sort(entries.begin(), entries.end(), [&before](const Entry* a, const Entry* b) {
            return before(a->placed, b->placed);
        });
        std::vector<QWidget*> widgets;
        for (const Entry* entry : entries)
            widgets.push_back(entry->item->widget());
        return widgets;
    };
    // An item keeps its thickness even when the container is too small for it, as it was
    // designed; what is left for the later ones never goes below nothing.
    const auto freeWidth = [&free] { return std::max(free.width(), 0); };
    const auto freeHeight = [&free] { return std::max(free.height(), 0); };

    for (QWidget* widget :
         docked(kAlignTop, [](const QRect&a, const QRect&b) { return a.top() < b.top(); })) {
        const int height = widget->height();
        widget->setGeometry(free.left(), free.top(), freeWidth(), height);
        free.setTop(free.top() + height);
    }
    for (QWidget* widget : docked(
             kAlignBottom, [](const QRect&a, const QRect&b) { return a.bottom() > b.bottom(); })) {
        const int height = widget->height();
        // For example, with the free bottom at 199 and a height of 30, the item spans 170 to 199,
        // and the next bottom item ends at 169.
        widget->setGeometry(free.left(), free.bottom() + 1 - height, freeWidth(), height);
        free.setBottom(free.bottom() - height);
    }
    for (QWidget* widget :
         docked(kAlignLeft, [](const QRect&a, const QRect&b) { return a.left() < b.left(); })) {
        const int width = widget->width();
        widget->setGeometry(free.left(), free.top(), width, freeHeight());
        free.setLeft(free.left() + width);
    }
    for (QWidget* widget :
         docked(kAlignRight, [](const QRect&a, const QRect&b) { return a.right() > b.right(); })) {
        const int width = widget->width();
        widget->setGeometry(free.right() + 1 - width, free.top(), width, freeHeight());
        free.setRight(free.right() - width);
    }
    // The comparator never reorders. Every client item gets the same remaining rectangle, so
    // several of them overlap.
    for (QWidget* widget : docked(kAlignClient, [](const QRect&, const QRect&) { return false; }))
        widget->setGeometry(free.left(), free.top(), freeWidth(), freeHeight());
}

} // namespace kivo

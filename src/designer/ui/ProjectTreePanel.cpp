/*
 * Builds the designer's side panel: a project tree of windows and their items, and below a
 * collapsible caption, two lists of the current window's visual and non-visual items with their
 * counts. RefreshTree rebuilds both from the project and the designer state. Clicks on nodes and
 * entries open a window or select an item through the design surface. Each node stores a window
 * index and an item index in data roles, and nodeClicked treats a negative item index as a window
 * node. A shared Rename action, reached by F2 or the context menu, renames the focused entry or
 * the tree's current node. Icons are cut from toolbox pictures or drawn, then cached.
 */
#include "designer/ui/ProjectTreePanel.h"

#include "designer/ItemCatalogue.h"
#include "designer/ProjectTree.h"
#include "designer/ui/BinPictures.h"
#include "designer/ui/DesignSurface.h"
#include "reporting/Guard.h"

#include <QAction>
#include <QBitmap>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// There is one number per entry point, and each is passed to guarded together with the work it
// wraps.
constexpr int kTreeClickCallSite = 3641;
constexpr int kVisualListCallSite = 3642;
constexpr int kNonVisualListCallSite = 3643;
constexpr int kCaptionCallSite = 3644;
constexpr int kRefreshCallSite = 3645;
constexpr int kRenameCallSite = 3646;

// Where the kind's symbol sits on its toolbox element picture.
constexpr QRect kElementSymbol(7, 3, 20, 20);
// The tree and both lists use this size, the same 20 by 20 as the symbol rectangle cut from
// toolbox pictures.
constexpr QSize kIconSize(20, 20);

// Drawn at three times the size, so that the glyph stays crisp on dense screens.
constexpr qreal kGlyphScale = 3.0;

QPixmap glyphCanvas()
{
    // The pixmap is 60 by 60 physical pixels; with a device pixel ratio of 3 it lays out as 20 by
    // 20, so the drawing code below works in 20-unit coordinates.
    QPixmap pixmap(kIconSize * kGlyphScale);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(kGlyphScale);
    return pixmap;
}

// A program window: frame, accent title bar and a hint of content.
QIcon drawnWindowIcon()
{
    QPixmap pixmap = glyphCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame spans x 2.5 to 17.5 and y 3.5 to 16.5 inside the 20-unit canvas.
    const QRectF frame(2.5, 3.5, 15, 13);
    painter.setPen(QPen(QColor(0x3566d6), 1.2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, 2, 2);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(frame.left(), frame.top(), frame.width(), 4), 2, 2);
    painter.fillPath(bar, QColor(0x3566d6));
    // The bar is a rounded rectangle 4 high; this strip from 2.5 to 4 below its top squares off
    // the lower corners, so only the top corners stay round.
    painter.fillRect(QRectF(frame.left(), frame.top() + 2.5, frame.width(), 1.5), QColor(0x3566d6));
    painter.fillRect(QRectF(5, 10, 6, 1.4), QColor(0xa9b6c8));
    painter.fillRect(QRectF(5, 12.6, 9, 1.4), QColor(0xa9b6c8));
    painter.end();
    return QIcon(pixmap);
}

// A menu entry (tray or main menu): a small pop-up menu with one entry picked out.
QIcon drawnMenuEntryIcon()
{
    QPixmap pixmap = glyphCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8a94a3), 1.1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(3.5, 3.5, 13, 13), 2, 2);
    // The accent band across the middle is the picked-out entry, with grey lines above and below
    // standing for the other entries.
    painter.fillRect(QRectF(5, 8.2, 10, 3.6), QColor(0x3566d6));
    painter.fillRect(QRectF(6, 5.6, 7, 1.2), QColor(0xa9b6c8));
    painter.fillRect(QRectF(6, 13.4, 6, 1.2), QColor(0xa9b6c8));
    painter.end();
    return QIcon(pixmap);
}

// For other kinds without a toolbox picture: a neutral rounded square.
QIcon drawnItemIcon()
{
    QPixmap pixmap = glyphCanvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8a94a3), 1.2));
    painter.setBrush(QColor(0xeef1f5));
    painter.drawRoundedRect(QRectF(4.5, 4.5, 11, 11), 2.5, 2.5);
    painter.end();
    return QIcon(pixmap);
}

// The symbol of a toolbox element picture. The pictures are opaque; their plain background is
// taken out so that the symbol sits on the row's own colour when the row is highlighted.
// The symbol of a toolbox element picture, cut out of its background; a sharp picture (two
// pixels per design pixel) gives a sharp symbol. A null pixmap when the picture is too small.
QPixmap elementSymbol(const QImage& element)
{
    const qreal ratio = element.devicePixelRatio();
    // The symbol rectangle is scaled by the picture's ratio: at ratio 2 the source is 40 by 40
    // starting at (14, 6).
    const QRect source(kElementSymbol.topLeft() * ratio, kElementSymbol.size() * ratio);
    if (element.isNull() || !element.rect().contains(source))
        return {};
    // The background is sampled 3 design pixels left of the symbol at its vertical centre: (4, 12)
    // at ratio 1, (8, 24) at ratio 2.
    const QColor background = element.pixelColor(int((kElementSymbol.left() - 3) * ratio),
                                                 int(kElementSymbol.center().y() * ratio));
    QPixmap symbol = QPixmap::fromImage(element.copy(source));
    // MaskInColor makes only pixels exactly equal to the sampled colour transparent; pixels that
    // merely come close to it stay opaque.
    symbol.setMask(QBitmap::fromImage(
        symbol.toImage().createMaskFromColor(background.rgb(), Qt::MaskInColor)));
    // Setting the ratio again makes a 40-pixel symbol cut from a ratio-2 picture lay out at 20
    // logical pixels.
    symbol.setDevicePixelRatio(ratio);
    return symbol;
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("ItemListCaption"));
    return label;
}

QListWidget* itemList(const QString& objectName, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(objectName);
    // Entries are never edited in place; renaming goes through the Rename action's dialog.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setIconSize(kIconSize);
    list->setUniformItemSizes(true);
    return list;
}

} // namespace

ProjectTreePanel::ProjectTreePanel(TProject& project, TDesignerState& state, DesignSurface* surface,
                                   QWidget* parent)
    : QWidget(parent), m_project(project), m_state(state), m_surface(surface)
{
    setObjectName(QStringLiteral("ProjectTreePanel"));
    // Without WA_StyledBackground, the style sheet's background rule would not paint this plain
    // QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#ProjectTreePanel { background: #ffffff; }"
        "#ProjectTree, #VisualItemList, #NonVisualItemList {"
        "  border: none; background: #ffffff; color: #1f2937; outline: 0; }"
        // The tree's rows start at the branch arrows, so its highlight stays square-cornered
        // to run on without a seam.
        "#ProjectTree::item { padding: 1px 2px; }"
        "#VisualItemList::item, #NonVisualItemList::item { padding: 1px 2px; border-radius: 3px; }"
        "#ProjectTree::item:hover, #VisualItemList::item:hover, #NonVisualItemList::item:hover {"
        "  background: #eef1f5; }"
        "#ProjectTree::item:selected, #VisualItemList::item:selected,"
        "#NonVisualItemList::item:selected { background: #dfe7fa; color: #1f2937; }"
        "#CurrentWindowCaption { border: none; border-top: 1px solid #c9d1dc;"
        "  border-bottom: 1px solid #c9d1dc; background: #f3f4f7; color: #1f2937;"
        "  font-weight: 600; padding: 4px 6px; text-align: left; }"
        "#CurrentWindowCaption:hover { background: #e9edf3; }"
        "#ItemListCaption { color: #4b5563; font-weight: 600; }"
        "#ItemListCount { color: #8a94a3; }"
        // Thin scroll bars in the toolbox's colours: a pill on a quiet track, no arrows.
        "#ProjectTreePanel QScrollBar:vertical { width: 10px; background: #eef1f5; margin: 0; }"
        "#ProjectTreePanel QScrollBar:horizontal { height: 10px; background: #eef1f5; margin: 0; }"
        "#ProjectTreePanel QScrollBar::handle { background: #b8c1ce; border-radius: 3px; }"
        "#ProjectTreePanel QScrollBar::handle:vertical { min-height: 24px; margin: 2px; }"
        "#ProjectTreePanel QScrollBar::handle:horizontal { min-width: 24px; margin: 2px; }"
        "#ProjectTreePanel QScrollBar::handle:hover { background: #8a94a3; }"
        "#ProjectTreePanel QScrollBar::add-line, #ProjectTreePanel QScrollBar::sub-line {"
        "  width: 0; height: 0; }"
        "#ProjectTreePanel QScrollBar::add-page, #ProjectTreePanel QScrollBar::sub-page {"
        "  background: none; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("ProjectTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setIconSize(kIconSize);
    m_tree->setIndentation(14);
    m_tree->setUniformRowHeights(true);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Stretch 3 against the lists panel's 2 gives the tree three fifths of the spare height while
    // the panel is shown.
    column->addWidget(m_tree, 3);

    m_caption = new QToolButton(this);
    m_caption->setObjectName(QStringLiteral("CurrentWindowCaption"));
    m_caption->setText(QStringLiteral("Current Window"));
    m_caption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // NoFocus keeps a click on the caption from taking focus away from a list, which renameCurrent
    // relies on when choosing what to rename.
    m_caption->setCursor(Qt::PointingHandCursor);
    m_caption->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_caption);

    m_listsPanel = new QWidget(this);
    m_listsPanel->setObjectName(QStringLiteral("ItemListsPanel"));
    auto* lists = new QVBoxLayout(m_listsPanel);
    lists->setContentsMargins(6, 6, 6, 4);
    lists->setSpacing(3);
    // Adds a caption and a count label to the lists layout and hands the count label back through
    // the reference, so buildLists can update it later.
    const auto addCaptionRow = [&](const QString& text, QLabel*& count) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(2, 0, 2, 0);
        row->addWidget(captionLabel(text, m_listsPanel));
        count = new QLabel(itemCountText(0), m_listsPanel);
        count->setObjectName(QStringLiteral("ItemListCount"));
        row->addWidget(count);
        row->addStretch(1);
        lists->addLayout(row);
    };
    addCaptionRow(QStringLiteral("Visual Items"), m_visualCount);
    m_visualList = itemList(QStringLiteral("VisualItemList"), m_listsPanel);
    // The visual list gets three times the non-visual list's share of the height.
    lists->addWidget(m_visualList, 3);
    lists->addSpacing(4);
    addCaptionRow(QStringLiteral("Non-visual Items"), m_nonVisualCount);
    m_nonVisualList = itemList(QStringLiteral("NonVisualItemList"), m_listsPanel);
    lists->addWidget(m_nonVisualList, 1);
    column->addWidget(m_listsPanel, 2);
    // The lists start shown, which also gives the caption its down arrow.
    showListsPanel(true);

    m_renameAction = new QAction(QStringLiteral("Rename..."), this);
    m_renameAction->setObjectName(QStringLiteral("RenameAction"));
    m_renameAction->setShortcut(Qt::Key_F2);
    // WidgetWithChildrenShortcut limits the F2 shortcut to focus inside this panel.
    m_renameAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_renameAction);
    for (QAbstractItemView* view :
         std::initializer_list<QAbstractItemView*>{m_tree, m_visualList, m_nonVisualList}) {
        // ActionsContextMenu turns each view's actions into its right-click menu, so Rename
        // appears there.
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addAction(m_renameAction);
        // F2 reaches the views as a key when no shortcut took it (the window not active).
        view->installEventFilter(this);
    }
    connect(m_renameAction, &QAction::triggered, this,
            [this] { guarded(kRenameCallSite, [&] { renameCurrent(); }); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        guarded(kTreeClickCallSite, [&] { nodeClicked(node); });
    });
    connect(m_visualList, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
        guarded(kVisualListCallSite, [&] { visualItemClicked(entry); });
    });
    connect(m_nonVisualList, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
        guarded(kNonVisualListCallSite, [&] { nonVisualItemClicked(entry); });
    });
    connect(m_caption, &QToolButton::clicked, this, [this] {
        guarded(kCaptionCallSite, [&] { showListsPanel(m_listsPanel->isHidden()); });
    });

    // Filled once here; later project changes reach the panel only through calls to RefreshTree.
    RefreshTree();
}

void ProjectTreePanel::RefreshTree()
{
    guarded(kRefreshCallSite, [&] {
        buildTree();
        buildLists();
    });
}

void ProjectTreePanel::buildTree()
{
    // Items come and go one at a time while the user works; the view should not jump back to
    // the top every time.
    const int scrolled = m_tree->verticalScrollBar()->value();
    // Updates stay off while the tree is cleared and refilled, so it repaints once after
    // expandAll.
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    for (const ProjectTreeNode& root : buildProjectTree(m_project, &m_state))
        m_tree->addTopLevelItem(makeNode(root));
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
    // Restored after expandAll, when the full height is known; a value beyond the new range is
    // clamped by the scroll bar.
    m_tree->verticalScrollBar()->setValue(scrolled);
}

QTreeWidgetItem* ProjectTreePanel::makeNode(const ProjectTreeNode& node)
{
    auto* item = new QTreeWidgetItem(QStringList{node.text});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Both roles are stored on every node, window nodes included, so node() and nodeClicked can
    // read the pair back from any node.
    item->setData(0, kWindowRole, node.window);
    item->setData(0, kItemRole, node.item);
    if (node.isWindow()) {
        item->setIcon(0, windowIcon());
        // The window on the surface stands out among the others.
        if (node.window == m_state.CurrentWindow) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
        }
    } else {
        const TWindow& window = m_project.ArrWindows[size_t(node.window)];
        // The kind is read from the project at build time, so node.window and node.item must be
        // valid indexes into it.
        item->setIcon(0, itemIcon(window.ArrItems[size_t(node.item)].ItemType));
    }
    for (const ProjectTreeNode& child : node.children)
        item->addChild(makeNode(child));
    return item;
}

void ProjectTreePanel::buildLists()
{
    const auto fill = [this](QListWidget* list, QLabel* count,
                             const std::vector<ProjectItemEntry>& entries) {
        list->clear();
        // Icons need the current window's items; without a usable window the rows are filled with
        // text only.
        const TWindow* window =
            m_state.CurrentWindow >= 0 && m_state.CurrentWindow <= m_project.WindowCount()
                ? &m_project.ArrWindows[size_t(m_state.CurrentWindow)]
                : nullptr;
        for (const ProjectItemEntry& entry : entries) {
            auto* row = new QListWidgetItem(entry.name, list);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Only the item index is stored, because the window is always the current one;
            // renameCurrent pairs them again.
            row->setData(kListItemRole, entry.item);
            if (window)
                row->setIcon(itemIcon(window->ArrItems[size_t(entry.item)].ItemType));
        }
        // The count is the number of entries listed: three visual entries give itemCountText(3).
        count->setText(itemCountText(qsizetype(entries.size())));
    };
    fill(m_visualList, m_visualCount, visualItemEntries(m_project, m_state.CurrentWindow));
    // Both lists follow CurrentWindow, not the tree's selection.
    fill(m_nonVisualList, m_nonVisualCount, nonVisualItemEntries(m_project, m_state.CurrentWindow));
}

QTreeWidgetItem* ProjectTreePanel::node(int window, int item) const
{
    // Breadth-first search for the node whose stored pair matches; the first match in level order
    // wins, and null means none matched.
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        pending.append(m_tree->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem* candidate = pending.takeFirst();
        if (candidate->data(0, kWindowRole).toInt() == window &&
            candidate->data(0, kItemRole).toInt() == item)
            return candidate;
        for (int i = 0; i < candidate->childCount(); ++i)
            pending.append(candidate->child(i));
    }
    return nullptr;
}

QIcon ProjectTreePanel::itemIcon(int kind)
{
    // Icons are cached per kind, fallbacks included, so each kind is worked out at most once while
    // the panel lives.
    const auto known = m_kindIcons.constFind(kind);
    if (known != m_kindIcons.constEnd())
        return *known;
    // The toolbox's element pictures already carry a symbol for every kind; the tree shows the
    // same symbols so that the two read alike.
    QIcon icon;
    if (const TItemKind* itemKind = ItemCatalogue::kind(kind); itemKind) {
        // Adding the ratio-1 and ratio-2 symbols to one icon lets QIcon choose the sharper pixmap
        // on dense screens.
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap symbol = elementSymbol(binPicture(itemKind->normalPicture, ratio));
            if (!symbol.isNull())
                icon.addPixmap(symbol);
        }
    }
    // A kind with no catalogue entry or no usable picture gets a drawn icon: the menu-entry glyph
    // for tray and main menu entries, the neutral square for all others.
    if (icon.isNull())
        icon = kind == kItemTrayMenuEntry || kind == kItemMenuItem ? drawnMenuEntryIcon()
                                                                   : drawnItemIcon();
    m_kindIcons.insert(kind, icon);
    return icon;
}

QIcon ProjectTreePanel::windowIcon() const
{
    if (m_windowIcon.isNull())
        const_cast<ProjectTreePanel*>(this)->m_windowIcon = drawnWindowIcon();
    return m_windowIcon;
}

void ProjectTreePanel::showListsPanel(bool shown)
{
    m_listsPanel->setVisible(shown);
    // The arrow points down while the lists are shown and right while they are folded away.
    m_caption->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
}

void ProjectTreePanel::nodeClicked(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const int window = node->data(0, kWindowRole).toInt();
    const int item = node->data(0, kItemRole).toInt();
    // A negative item marks a window node, which opens that window.
    if (item < 0) {
        openWindow(window);
        // The tree stays as it is, but the lists show the window that is now current.
        guarded(kRefreshCallSite, [&] { buildLists(); });
        return;
    }
    if (!m_surface)
        return;
    // An item of a window other than the current one is not selected; the surface's selection is
    // cleared instead.
    if (window == m_state.CurrentWindow)
        m_surface->SelectByIndex(item);
    else
        m_surface->ClearSelection();
}

bool ProjectTreePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only a plain F2 counts; the same key with any modifier reaches the views unchanged.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        m_renameAction->trigger();
        // Returning true stops the key here, so the view does not act on it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The node or entry the user works in: the one with the focus, else the tree's.
void ProjectTreePanel::renameCurrent()
{
    // A list wins only when it has focus and a current entry; otherwise the tree's current node is
    // renamed, even when the tree lacks focus.
    for (QListWidget* list : {m_visualList, m_nonVisualList}) {
        if (list->hasFocus() && list->currentItem()) {
            // List entries belong to the current window, so its index is paired with the entry's
            // item index.
            renameNode(m_state.CurrentWindow, list->currentItem()->data(kListItemRole).toInt());
            return;
        }
    }
    if (QTreeWidgetItem* node = m_tree->currentItem())
        renameNode(node->data(0, kWindowRole).toInt(), node->data(0, kItemRole).toInt());
}

void ProjectTreePanel::renameNode(int window, int item)
{
    // Without a surface nothing is renamed, since the rename itself goes through the surface.
    if (!m_surface || window < 0 || window > m_project.WindowCount())
        return;
    const TWindow& shown = m_project.ArrWindows[size_t(window)];
    if (item > shown.ItemsCount())
        return;
    // A negative item renames the window itself; the old name prefills the dialog.
    const QString oldName = item < 0 ? shown.Name : shown.ArrItems[size_t(item)].Name;
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("RenameDialog"));
    dialog.setWindowTitle(QStringLiteral("Rename"));
    dialog.setLabelText(item < 0 ? QStringLiteral("New name of the window \"%1\":").arg(oldName)
                                 : QStringLiteral("New name of the item \"%1\":").arg(oldName));
    dialog.setTextValue(oldName);
    const bool dialogWasOpen = m_state.DialogOpen;
    m_state.DialogOpen = true;
    // The scope guard puts the flag back on every exit, the cancel return included.
    const auto restore = qScopeGuard([&] { m_state.DialogOpen = dialogWasOpen; });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Steps everywhere follow; the surface, tree and properties show the new name.
    const QString problem = m_surface->renameEverywhere(window, item, dialog.textValue());
    // An empty string means the rename went through; any other text says why not and is shown as a
    // warning.
    if (!problem.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Kivo"), problem);
}

void ProjectTreePanel::visualItemClicked(QListWidgetItem* entry)
{
    if (entry && m_surface)
        m_surface->SelectByIndex(entry->data(kListItemRole).toInt());
}

void ProjectTreePanel::nonVisualItemClicked(QListWidgetItem* entry)
{
    if (!entry || !m_surface)
        return;
    const int item = entry->data(kListItemRole).toInt();
    // Clearing comes first here, whereas visual entries go straight to SelectByIndex.
    m_surface->ClearSelection();
    m_surface->SelectByIndex(item);
}

} // namespace kivo

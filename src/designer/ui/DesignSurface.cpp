#include "designer/ui/DesignSurface.h"

#include "designer/ItemCatalogue.h"
#include "designer/LoadPicture.h"
#include "designer/ui/PlacementPreview.h"
#include "itemwidgets/ItemWidgetFactory.h"
#include "itemwidgets/ItemWidgetPicture.h"
#include "model/ColorText.h"
#include "reporting/Guard.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <vector>

namespace kivo {

namespace {

constexpr int kStartPlacementCallSite = 3203;
constexpr int kCreateItemCallSite = 3204;
constexpr int kRenderItemCallSite = 3205;
constexpr int kRemoveControlsCallSite = 3206;

// A container takes a dropped item only when the pointer is this far inside its edges, so that
// an item can still be dropped right next to a container.
constexpr int kContainerMargin = 4;
// A Calendar needs a little more room than its stored height when it is first made.
constexpr int kCalendarExtraHeight = 5;
// An item's alignment code when it is not docked to an edge.
constexpr int kNotAligned = 0;

const char* const kTagProperty = "tag";
const char* const kCaptureSuffix = "_op";

// The capture layer: borderless, transparent and caption-less; it only takes the mouse.
QWidget* makeCaptureLayer(const TItem& item, QWidget* main)
{
    auto* layer = new QWidget(main->parentWidget());
    layer->setObjectName(item.Name + QLatin1String(kCaptureSuffix));
    layer->setAttribute(Qt::WA_NoSystemBackground);
    layer->setGeometry(main->geometry());
    if (!item.Hint.trimmed().isEmpty())
        layer->setToolTip(item.Hint);
    return layer;
}

} // namespace

DesignSurface::DesignSurface(TProject& project, TDesignerState& state, QWidget* parent)
    : QWidget(parent), m_project(project), m_state(state)
{
    setObjectName(QString::fromLatin1(kSurfaceName));
    static const Qt::CursorShape kShapes[8] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    for (int k = 0; k < 8; ++k) {
        auto* node = new QWidget(this);
        node->setObjectName(QStringLiteral("Node%1").arg(k));
        node->setFixedSize(5, 5);
        node->setAutoFillBackground(true);
        QPalette palette = node->palette();
        palette.setColor(QPalette::Window, Qt::black);
        node->setPalette(palette);
        node->setCursor(kShapes[k]);
        node->installEventFilter(this);
        node->hide();
        m_nodes[size_t(k)] = node;
    }
    m_preview = new PlacementPreview(this);
    m_preview->dropped = [this](const QPoint& globalPos) { dropAt(globalPos); };
    m_preview->cancelled = [this] { cancelPlacement(); };
}

DesignSurface::~DesignSurface() = default;

TWindow& DesignSurface::currentWindow()
{
    const int index = std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount());
    return m_project.ArrWindows[size_t(index)];
}

int DesignSurface::tagOf(const QWidget* control)
{
    if (!control)
        return -1;
    bool ok = false;
    const int tag = control->property(kTagProperty).toInt(&ok);
    return ok ? tag : -1;
}

void DesignSurface::setTag(QWidget* control, int tag)
{
    if (control)
        control->setProperty(kTagProperty, tag);
}

QWidget* DesignSurface::mainControl(const QString& itemName) const
{
    return m_controls.value(itemName).main;
}

QWidget* DesignSurface::captureLayer(const QString& itemName) const
{
    return m_controls.value(itemName).capture;
}

QWidget* DesignSurface::selectableControl(const QString& itemName) const
{
    const Controls controls = m_controls.value(itemName);
    return controls.capture ? controls.capture : controls.main;
}

QWidget* DesignSurface::tabPage(const QString& internalName) const
{
    return m_tabPages.value(internalName);
}

// --- Rendering -------------------------------------------------------------------------------

void DesignSurface::renderCurrentWindow()
{
    removeAllControls();
    TWindow& window = currentWindow();
    window.PanelCount = -1;
    window.PageControlCount = -1;
    window.ArrPanels.clear();
    window.ArrPageControls.clear();
    setUpdatesEnabled(false);
    for (int index = 0; index <= window.ItemsCount(); ++index)
        RebuildItem(index);
    setUpdatesEnabled(true);
    update();
}

void DesignSurface::RenderItem(int windowIndex, int index)
{
    guarded(kRenderItemCallSite, [&] {
        if (windowIndex < 0 || windowIndex > m_project.WindowCount())
            return;
        TWindow& window = m_project.ArrWindows[size_t(windowIndex)];
        if (index < 0 || index > window.ItemsCount())
            return;
        const TItem& item = window.ArrItems[size_t(index)];
        if (m_controls.contains(item.Name))
            return;
        const Parent parent = resolveParent(item.ParentName);
        buildControls(window, index, parent.widget, false);
    });
}

void DesignSurface::RebuildItem(int index)
{
    RenderItem(std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount()), index);
}

DesignSurface::Parent DesignSurface::resolveParent(const QString& parentName) const
{
    const QString name = parentName.trimmed();
    if (ItemWidgetFactory::isSurfaceName(name))
        return {const_cast<DesignSurface*>(this), QString::fromLatin1(kSurfaceName)};
    if (name.startsWith(QLatin1String("___"))) {
        // A tab is found through the page control that owns a tab of that name; the number in
        // the name only helps when no tab carries it (the slots are given anew on every render,
        // so after a page control was deleted the numbers and slots need not agree).
        if (QWidget* page = m_tabPages.value(name))
            return {page, name};
        int number = 0;
        int tab = 0;
        const TWindow& window = const_cast<DesignSurface*>(this)->currentWindow();
        if (ItemCatalogue::parseTabName(name, number, tab) && number >= 0 &&
            number < int(window.ArrPageControls.size())) {
            const QStringList& tabs = window.ArrPageControls[size_t(number)].ArrTabs;
            if (tab >= 0 && tab < tabs.size()) {
                if (QWidget* page = m_tabPages.value(tabs[tab]))
                    return {page, tabs[tab]};
            }
        }
        return {const_cast<DesignSurface*>(this), QString::fromLatin1(kSurfaceName)};
    }
    if (QWidget* area = m_containerAreas.value(name))
        return {area, name};
    return {const_cast<DesignSurface*>(this), QString::fromLatin1(kSurfaceName)};
}

QWidget* DesignSurface::buildControls(TWindow& window, int index, QWidget* parent, bool creating)
{
    TItem& item = window.ArrItems[size_t(index)];
    // A new label starts as large as its caption; only a width set later stays wider.
    if (creating && item.ItemType == kItemLabel)
        item.Width = 0;
    QWidget* main = ItemWidgetFactory::create(item, parent);
    if (!main)
        return nullptr;
    if (item.ItemType == kItemDataGrid)
        watchGridCells(main);
    if (item.ItemType == kItemImage) {
        // Our loader has the fallback picture for a JPEG that does not decode.
        QImage bitmap;
        if (LoadPicture(item.Location, bitmap)) {
            if (auto* picture = qobject_cast<ItemPicture*>(main))
                picture->setPicture(QPixmap::fromImage(bitmap));
        }
    }
    if (creating && item.ItemType == kItemCalendar)
        main->resize(main->width(), main->height() + kCalendarExtraHeight);
    if (creating)
        item.PageControlIndex = m_dropTab;
    if (item.ItemType == kItemLabel && item.Align == kNotAligned) {
        // A label is as large as its caption; the stored size says so too.
        item.Width = main->width();
        item.Height = main->height();
    }

    // Items show what they will look like but never take the keyboard in the designer.
    main->setFocusPolicy(Qt::NoFocus);
    for (QWidget* part : main->findChildren<QWidget*>())
        part->setFocusPolicy(Qt::NoFocus);

    Controls controls;
    controls.main = main;
    if (ItemCatalogue::isContainer(item.ItemType)) {
        registerContainer(window, item, main);
        setTag(main, index);
        m_mouseOwner.insert(main, main);
        main->installEventFilter(this);
        if (auto* tabs = qobject_cast<QTabWidget*>(main)) {
            m_mouseOwner.insert(tabs->tabBar(), main);
            tabs->tabBar()->installEventFilter(this);
            for (int i = 0; i < tabs->count(); ++i) {
                m_mouseOwner.insert(tabs->widget(i), main);
                tabs->widget(i)->installEventFilter(this);
            }
        }
    } else {
        controls.capture = makeCaptureLayer(item, main);
        setTag(controls.capture, index);
        m_mouseOwner.insert(controls.capture, controls.capture);
        controls.capture->installEventFilter(this);
        // The capture layer follows its control wherever the control goes, also when an
        // alignment docks it to an edge.
        m_captureOf.insert(main, controls.capture);
        main->installEventFilter(this);
    }
    m_controls.insert(item.Name, controls);
    main->show();
    if (controls.capture) {
        controls.capture->show();
        controls.capture->raise();
    }
    return main;
}

void DesignSurface::registerContainer(TWindow& window, TItem& item, QWidget* main)
{
    if (item.ItemType == kItemPageControl) {
        TMyPageControl entry;
        entry.Name = item.Name;
        entry.Children = -1;
        entry.TabCount = -1;
        for (const auto& [name, page] : ItemWidgetFactory::childAreas(item, main)) {
            entry.ArrTabs.append(name);
            ++entry.TabCount;
            if (!m_tabPages.contains(name))
                m_tabPages.insert(name, page);
        }
        window.ArrPageControls.push_back(entry);
        window.PageControlCount = lastIndex(window.ArrPageControls);
        item.ParentIndex = window.PageControlCount;
    } else {
        TMyPanel entry;
        entry.Name = item.Name;
        entry.Children = -1;
        window.ArrPanels.push_back(entry);
        window.PanelCount = lastIndex(window.ArrPanels);
        item.ParentIndex = window.PanelCount;
        if (!m_containerAreas.contains(item.Name))
            m_containerAreas.insert(item.Name, main);
    }
}

void DesignSurface::forgetControls(const QString& name)
{
    const Controls controls = m_controls.take(name);
    if (!controls.main)
        return;
    m_mouseOwner.remove(controls.main);
    m_captureOf.remove(controls.main);
    if (controls.capture)
        m_mouseOwner.remove(controls.capture);
    if (m_containerAreas.value(name) == controls.main)
        m_containerAreas.remove(name);
    if (auto* tabs = qobject_cast<QTabWidget*>(controls.main)) {
        m_mouseOwner.remove(tabs->tabBar());
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            m_mouseOwner.remove(page);
            if (m_tabPages.value(page->objectName()) == page)
                m_tabPages.remove(page->objectName());
        }
    }
}

void DesignSurface::RemoveControls(int index)
{
    guarded(kRemoveControlsCallSite, [&] {
        const TWindow& window = currentWindow();
        if (index < 0 || index > window.ItemsCount())
            return;
        const QString name = window.ArrItems[size_t(index)].Name;
        const Controls controls = m_controls.value(name);
        if (!controls.main)
            return;
        // Controls shown inside a container go with it; their entries must not outlive them.
        QStringList inside;
        for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
            if (it.key() != name && controls.main->isAncestorOf(it.value().main))
                inside.append(it.key());
        }
        for (const QString& child : inside)
            forgetControls(child);
        forgetControls(name);
        if (m_currentNodeControl == controls.capture || m_currentNodeControl == controls.main)
            hideHandles();
        delete controls.capture;
        delete controls.main;
    });
}

void DesignSurface::removeAllControls()
{
    // Whatever is shown next (another window, an undone state) starts its own undo steps.
    m_typingSource = nullptr;
    m_extraSelection.clear();
    m_guides.clear();
    updateOverlay();
    hideHandles();
    const auto all = m_controls;
    m_controls.clear();
    m_containerAreas.clear();
    m_tabPages.clear();
    m_mouseOwner.clear();
    m_captureOf.clear();
    // Deleting a container deletes the controls inside it, so the top-level controls are all
    // found before any is deleted: asking a deleted child for its parent would crash.
    std::vector<Controls> topLevel;
    for (const Controls& controls : all) {
        if (controls.main && controls.main->parentWidget() == this)
            topLevel.push_back(controls);
    }
    for (const Controls& controls : topLevel) {
        delete controls.capture;
        delete controls.main;
    }
}

void DesignSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TWindow& window = const_cast<DesignSurface*>(this)->currentWindow();
    const QColor face = toQColor(kClBtnFace);
    switch (window.BGType) {
    case kBGColor:
        painter.fillRect(rect(), toQColor(window.BGColor));
        break;
    case kBGImage:
        // Beside a picture that is not stretched the window's colour shows, as in the built
        // program.
        painter.fillRect(rect(), toQColor(window.BGColor));
        if (!window.BGBitmap.isNull()) {
            if (window.BGImageStretch)
                painter.drawImage(rect(), window.BGBitmap);
            else
                painter.drawImage(QPoint(0, 0), window.BGBitmap);
        }
        break;
    default:
        painter.fillRect(rect(), face);
        break;
    }
    if (m_snapping) {
        // The grid items snap to, as faint dots.
        painter.setPen(QColor(0, 0, 0, 70));
        const int step = Arrange::kGridSize;
        for (int y = step; y < height(); y += step)
            for (int x = step; x < width(); x += step)
                painter.drawPoint(x, y);
    }
}

// --- Undo steps ------------------------------------------------------------------------------

void DesignSurface::beginChange(const QObject* typingSource)
{
    if (typingSource != nullptr && typingSource == m_typingSource)
        return;
    m_typingSource = typingSource;
    takeUndoSnapshot();
}

void DesignSurface::beginNamedChange(const QString& what)
{
    m_changeName = what;
    const auto forget = qScopeGuard([this] { m_changeName.clear(); });
    beginChange();
}

void DesignSurface::endTyping(const QObject* typingSource)
{
    if (typingSource == m_typingSource)
        m_typingSource = nullptr;
}

// --- Placement -------------------------------------------------------------------------------

void DesignSurface::StartPlacement(int kind)
{
    guarded(kStartPlacementCallSite, [&] {
        ClearSelection();
        m_placingKind = kind;
        m_placingFromToolbox = true;
        // The pointer starts in the middle of the window picture, where the item most likely
        // goes.
        QWidget* picture = parentWidget() ? parentWidget() : this;
        const QPoint centre = picture->mapToGlobal(picture->rect().center());
        QCursor::setPos(centre);
        TItem sample;
        ItemCatalogue::fillDefaults(sample, kind, nextPageControlNumber());
        m_preview->start(sample, centre);
    });
}

void DesignSurface::cancelPlacement()
{
    if (!isPlacing())
        return;
    m_preview->finish();
    m_placingKind = -1;
    m_placingFromToolbox = false;
}

void DesignSurface::dropAt(const QPoint& globalPos)
{
    if (!isPlacing())
        return;
    // A release outside the window is taken as changing one's mind: an item dropped there
    // would lie out of sight.
    if (!rect().contains(mapFromGlobal(globalPos))) {
        cancelPlacement();
        return;
    }
    m_preview->finish();
    beginChange();
    CreateItem(true, globalPos);
    m_placingFromToolbox = false;
    m_placingKind = -1;
    afterPlacement();
}

int DesignSurface::nextPageControlNumber() const
{
    // The number of a new page control is one past the last registry slot; when an earlier
    // page control was deleted and the window rendered again, tabs with that number may still
    // exist, so the number also stays clear of every tab name in the window.
    const TWindow& window = const_cast<DesignSurface*>(this)->currentWindow();
    int number = window.PageControlCount + 1;
    for (const TItem& item : window.ArrItems) {
        if (item.ItemType != kItemPageControl)
            continue;
        const QStringList entries = item.Caption.split(QStringLiteral("||||"));
        for (const QString& entry : entries) {
            int n = 0;
            int tab = 0;
            if (ItemCatalogue::parseTabName(entry, n, tab))
                number = std::max(number, n + 1);
        }
    }
    return number;
}

DesignSurface::Parent DesignSurface::hitContainer(const QPoint& globalPos, int newKind) const
{
    Parent hit{const_cast<DesignSurface*>(this), QString::fromLatin1(kSurfaceName), -1, -1};
    const QPoint pointer = mapFromGlobal(globalPos);
    const TWindow& window = const_cast<DesignSurface*>(this)->currentWindow();
    // Page controls first, then panels, then group boxes: a later hit wins.
    for (const int pass : {int(kItemPageControl), int(kItemPanel), int(kItemGroupBox)}) {
        if (pass == kItemPageControl &&
            (newKind == kItemPageControl || newKind == kItemFlashPlayer))
            continue;
        for (int index = 0; index <= window.ItemsCount(); ++index) {
            const TItem& item = window.ArrItems[size_t(index)];
            if (item.ItemType != pass)
                continue;
            QWidget* control = mainControl(item.Name);
            // Where the container really is on the surface: inside another container, or
            // docked by its alignment, its stored position says less than its control.
            if (!control || !control->isVisibleTo(const_cast<DesignSurface*>(this)))
                continue;
            const QRect bounds(control->mapTo(const_cast<DesignSurface*>(this), QPoint(0, 0)),
                               control->size());
            const QRect inner = bounds.adjusted(kContainerMargin, kContainerMargin,
                                                -kContainerMargin, -kContainerMargin);
            if (!inner.contains(pointer))
                continue;
            hit.containerIndex = index;
            if (pass == kItemPageControl) {
                auto* tabs = qobject_cast<QTabWidget*>(control);
                const int tab = tabs && tabs->currentIndex() >= 0 ? tabs->currentIndex() : 0;
                QWidget* page = tabs ? tabs->widget(tab) : nullptr;
                hit.widget = page ? page : control;
                hit.name = page ? page->objectName() : item.Name;
                hit.tab = tab;
            } else {
                hit.widget = control;
                hit.name = item.Name;
                hit.tab = -1;
            }
        }
    }
    return hit;
}

int DesignSurface::CreateItem(bool selectAfter, const QPoint& globalPos)
{
    int created = -1;
    guarded(kCreateItemCallSite, [&] {
        TWindow& window = currentWindow();
        const QString name = DefaultItemName(window);
        const int pageControlNumber = nextPageControlNumber();
        TItem fresh;
        fresh.ItemType = m_placingKind;
        fresh.Visual = m_placingFromToolbox;
        fresh.Name = name;
        fresh.Font.Size = 8;
        window.ArrItems.push_back(std::move(fresh));
        created = window.ItemsCount();

        if (!m_placingFromToolbox)
            return;
        m_preview->finish();
        m_dropTab = -1;
        const Parent parent = hitContainer(globalPos, m_placingKind);
        if (parent.containerIndex >= 0) {
            TItem& container = window.ArrItems[size_t(parent.containerIndex)];
            if (container.ItemType == kItemPageControl) {
                m_dropTab = parent.tab;
                const size_t slot = size_t(std::max(container.ParentIndex, 0));
                if (window.ArrPageControls.size() <= slot)
                    window.ArrPageControls.resize(slot + 1);
                TMyPageControl& entry = window.ArrPageControls[slot];
                ++entry.Children;
                entry.ArrChildren.append(name);
            } else {
                const size_t slot = size_t(std::max(container.ParentIndex, 0));
                if (window.ArrPanels.size() <= slot)
                    window.ArrPanels.resize(slot + 1);
                TMyPanel& entry = window.ArrPanels[slot];
                ++entry.Children;
                entry.ArrChildren.append(name);
            }
        }

        TItem& item = window.ArrItems[size_t(created)];
        item.PackageName = QString::fromLatin1(kStandardPackage);
        item.ParentName = parent.name;
        item.PageControlIndex = m_dropTab;
        ItemCatalogue::fillDefaults(item, m_placingKind, pageControlNumber);
        // The item lies where the preview lay, relative to the container it landed in.
        const QPoint previewTopLeft =
            PlacementPreview::topLeftFor(globalPos, QSize(item.Width, item.Height));
        const QPoint local = snappedPosition(
            QRect(parent.widget->mapFromGlobal(previewTopLeft), QSize(item.Width, item.Height)),
            parent.widget, {name}, QGuiApplication::queryKeyboardModifiers(), false);
        item.X = local.x();
        item.Y = local.y();
        buildControls(window, created, parent.widget, true);
        if (m_dropTab >= 0) {
            if (auto* tabs = qobject_cast<QTabWidget*>(
                    mainControl(window.ArrItems[size_t(parent.containerIndex)].Name)))
                tabs->setCurrentIndex(m_dropTab);
        }
        refreshTree();
        if (selectAfter) {
            if (QWidget* control = selectableControl(name)) {
                pointerDown(control, control->mapToGlobal(QPoint(0, 0)));
                pointerUp();
            }
        }
    });
    return created;
}

int DesignSurface::createNonVisualItem(int kind, const QString& caption)
{
    const int savedKind = m_placingKind;
    const bool savedFromToolbox = m_placingFromToolbox;
    m_placingKind = kind;
    m_placingFromToolbox = false;
    const int index = CreateItem(false, QPoint());
    if (index >= 0) {
        TItem& item = currentWindow().ArrItems[size_t(index)];
        item.Caption = caption;
        item.ParentName = QString::fromLatin1(kSurfaceName);
        item.PackageName = QString::fromLatin1(kStandardPackage);
    }
    m_placingKind = savedKind;
    m_placingFromToolbox = savedFromToolbox;
    refreshTree();
    return index;
}

} // namespace kivo

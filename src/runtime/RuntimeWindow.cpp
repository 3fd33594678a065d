#include "runtime/RuntimeWindow.h"

#include "database/PasswordMarker.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "model/ColorText.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace kivo {

namespace {

// Window border types of TWindow::BorderType.
enum TBorderType : int {
    kBorderNone = 0,
    kBorderTool = 1,
    kBorderSizeableTool = 2,
    kBorderCloseOnly = 3,
    kBorderAllButtons = 4,
};

// Window states of TWindow::WindowState and styles of TWindow::WindowStyle.
enum TWindowState : int { kStateNormal = 0, kStateMaximized = 1, kStateMinimized = 2 };
constexpr int kStyleAlwaysOnTop = 1;

// A damaged document must not ask for a window no screen can hold; a window without a size
// gets the size of a new one.
constexpr int kLargestSide = 4096;
constexpr QSize kNewWindowSize(463, 240);

QSize sensibleSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return kNewWindowSize;
    return {std::min(width, kLargestSide), std::min(height, kLargestSide)};
}

void addMenuEntries(QWidget* menu, const std::vector<TMenuEntry>& entries, QWidget* owner,
                    QHash<QString, QAction*>& byName)
{
    for (const TMenuEntry& entry : entries) {
        if (entry.Caption == QLatin1String("-")) {
            auto* separator = new QAction(owner);
            separator->setSeparator(true);
            menu->addAction(separator);
            continue;
        }
        if (!entry.SubEntries.empty()) {
            auto* sub = new QMenu(entry.Caption, owner);
            sub->setObjectName(entry.Name);
            sub->setEnabled(entry.Enabled);
            addMenuEntries(sub, entry.SubEntries, owner, byName);
            menu->addAction(sub->menuAction());
            if (!byName.contains(entry.Name))
                byName.insert(entry.Name, sub->menuAction());
            continue;
        }
        auto* action = new QAction(entry.Caption, owner);
        action->setObjectName(entry.Name);
        action->setEnabled(entry.Enabled);
        if (entry.ShortCut != 0)
            action->setShortcut(
                QKeySequence(ShortCutToText(entry.ShortCut), QKeySequence::PortableText));
        menu->addAction(action);
        if (!byName.contains(entry.Name))
            byName.insert(entry.Name, action);
    }
}

} // namespace

WindowSurface::WindowSurface(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(kSurfaceName));
}

void WindowSurface::setBackground(const QColor& color, const QPixmap& picture, bool stretch)
{
    m_color = color;
    m_picture = picture;
    m_stretch = stretch;
    update();
}

void WindowSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    if (m_picture.isNull())
        return;
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), m_picture);
    } else {
        painter.drawPixmap(0, 0, m_picture);
    }
}

RuntimeWindow::RuntimeWindow(const TWindow& window, QWidget* parent)
    : QMainWindow(parent), m_design(window), m_surface(new WindowSurface(this)),
      m_designedSize(sensibleSize(window.Width, window.Height))
{
    setObjectName(window.Name);
    setWindowTitle(window.Title);
    setCentralWidget(m_surface);

    const QColor buttonFace = toQColor(kClBtnFace);
    switch (window.BGType) {
    case kBGColor:
        m_surface->setBackground(toQColor(window.BGColor), {}, false);
        break;
    case kBGImage:
        m_surface->setBackground(toQColor(window.BGColor), {}, window.BGImageStretch);
        applyPictures(m_surface, {window.BGImage},
                      [surface = m_surface, color = toQColor(window.BGColor), path = window.BGImage,
                       stretch = window.BGImageStretch] {
                          surface->setBackground(color, loadItemPicture(path), stretch);
                      });
        break;
    default:
        m_surface->setBackground(buttonFace, {}, false);
        break;
    }

    if (window.UseMainMenu)
        buildMenu();
    applyBorder();
    // Until the window system tells us how large the frame is, the inside takes the whole
    // designed size.
    resize(withMenuBar(m_designedSize));
    move(window.X, window.Y);
    m_items = ItemWidgetFactory::buildWindow(m_design, m_surface);
    maskPasswordFields();
}

void RuntimeWindow::maskPasswordFields()
{
    // A text field whose designed text is the password marker (the login area of a generated
    // database application) is a password field: it starts empty and hides what is typed.
    for (const WindowItemWidgets::Placed& placed : m_items.placed) {
        const TItem& item = m_design.ArrItems[size_t(placed.index)];
        auto* edit = qobject_cast<QLineEdit*>(placed.widget);
        if (item.ItemType != kItemTextField || !edit ||
            item.Caption != QLatin1String(kPasswordCaption))
            continue;
        edit->clear();
        edit->setEchoMode(QLineEdit::Password);
    }
}

void RuntimeWindow::applyBorder()
{
    Qt::WindowFlags flags;
    switch (m_design.BorderType) {
    case kBorderNone:
        flags = Qt::Window | Qt::FramelessWindowHint;
        m_fixedSize = true;
        break;
    case kBorderTool:
    case kBorderSizeableTool:
        flags =
            Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        m_fixedSize = m_design.BorderType == kBorderTool;
        break;
    case kBorderCloseOnly:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        m_fixedSize = true;
        break;
    default:
        flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        break;
    }
    if (m_design.WindowStyle == kStyleAlwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
}

void RuntimeWindow::buildMenu()
{
    addMenuEntries(menuBar(), m_design.MainMenuLink.SubEntries, this, m_menuEntries);
}

void RuntimeWindow::showAsDesigned()
{
    // A window placed off every screen (a project made on a larger desktop) comes back onto
    // the main screen.
    const QRect frame(QPoint(m_design.X, m_design.Y), m_designedSize);
    if (!QGuiApplication::screenAt(frame.center()) && QGuiApplication::primaryScreen()) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QRect centred(QPoint(), m_designedSize.boundedTo(available.size()));
        centred.moveCenter(available.center());
        move(centred.topLeft());
    }
    if (m_fixedSize && m_design.WindowState == kStateNormal)
        setFixedSize(withMenuBar(m_designedSize));
    switch (m_design.WindowState) {
    case kStateMaximized:
        showMaximized();
        break;
    case kStateMinimized:
        showMinimized();
        break;
    default:
        show();
        break;
    }
    fitToFrame();
}

void RuntimeWindow::fitToFrame()
{
    if (!m_framePending || !windowHandle() || m_design.WindowState != kStateNormal)
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    m_framePending = false;
    // The designed size is the outer size, frame included.
    const QSize inside(std::max(m_designedSize.width() - frame.left() - frame.right(), 1),
                       std::max(m_designedSize.height() - frame.top() - frame.bottom(), 1));
    if (m_fixedSize)
        setFixedSize(withMenuBar(inside));
    else
        resize(withMenuBar(inside));
}

QSize RuntimeWindow::withMenuBar(const QSize& size) const
{
    // The designer shows the menu bar above the items, adding to the window's height, so the
    // items keep all of the room they were placed in and nothing at the bottom is cut off.
    if (!m_design.UseMainMenu || menuWidget() == nullptr)
        return size;
    // Measured once the bar has its style and font, which may change its height.
    menuWidget()->ensurePolished();
    return {size.width(), size.height() + menuWidget()->sizeHint().height()};
}

bool RuntimeWindow::event(QEvent* event)
{
    const bool result = QMainWindow::event(event);
    // The frame becomes known when the window manager has framed the window, which is reported
    // as a move or resize some time after the window was shown.
    if (m_framePending && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                           event->type() == QEvent::Show))
        fitToFrame();
    return result;
}

void RuntimeWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeRequest && !m_closeRequest()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

} // namespace kivo

/*
 * Paints a mock title bar, borders and buttons around the window being designed, using frame
 * pieces, and places an optional menu bar and the design surface inside. paintFrame stores the
 * border type and title, builds or hides the menu bar, grows the widget by the menu height and
 * positions the surface through surfaceRect. paintEvent then draws only from that stored state.
 * setIconFile loads the title-bar icon and falls back to the default icon. piece() builds each
 * frame piece once per number and keeps it in m_pieces for later paints.
 */
#include "designer/ui/WindowPicture.h"

#include "designer/ui/BinPictures.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "platform/Folders.h"

#include <QIcon>
#include <QMenuBar>
#include <QPainter>

namespace kivo {

namespace {

// Frame measurements of the pieces (see the artwork generator): a normal title bar is 30
// pixels high, a tool window's 22; borders are 4 pixels wide.
constexpr int kTitleHeight = 30;
constexpr int kToolTitleHeight = 22;
constexpr int kBorder = 4;
constexpr int kButtonWidth = 40;
constexpr int kToolButtonWidth = 30;
constexpr int kIconLeft = 8;
constexpr int kTitleLeft = 32;
constexpr int kIconTop = 5;
constexpr int kIconSize = 16;

enum Piece : int {
    kBackground = 35,
    kTitleLeftPiece = 61,
    kTitleMiddle = 62,
    kTitleRight = 63,
    kCloseButton = 64,
    kMaximiseButton = 65,
    kMinimiseButton = 66,
    kLeftBorder = 67,
    kRightBorder = 68,
    kBottomBorder = 69,
    kBottomCorner = 70,
};

// Both tool-window border types take the narrower title bar and buttons and the smaller title
// font.
bool isToolWindow(int borderType)
{
    return borderType == kBorderToolWindow || borderType == kBorderToolWindowSizeable;
}

// Gives 0 for no border, 22 for either tool type and 30 otherwise. surfaceRect and paintEvent both
// use it, so the surface starts where the painted title bar ends.
int titleHeight(int borderType)
{
    if (borderType == kBorderNone)
        return 0;
    return isToolWindow(borderType) ? kToolTitleHeight : kTitleHeight;
}

} // namespace

WindowPicture::WindowPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WindowPicture"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setIconFile(QString());
}

void WindowPicture::setIconFile(const QString& iconFile)
{
    const QString defaultIcon = Folders::dataFile(QStringLiteral("dicon.ico"));
    const QString file = iconFile.isEmpty() ? defaultIcon : iconFile;
    // An unchanged file returns early only while a pixmap is loaded, so a null icon is tried again
    // on the next call.
    if (file == m_iconFile && !m_icon.isNull())
        return;
    m_iconFile = file;
    m_icon = QIcon(file).pixmap(kIconSize, kIconSize);
    // A file that is gone or no icon shows the builder's icon, as the built program would.
    if (m_icon.isNull())
        m_icon = QIcon(defaultIcon).pixmap(kIconSize, kIconSize);
    update();
}

const QPixmap& WindowPicture::piece(int number)
{
    // Each piece is built on first use at the widget's device pixel ratio and then kept for every
    // later paint. The returned reference stays valid because std::map never moves its elements on
    // insert.
    auto found = m_pieces.find(number);
    if (found == m_pieces.end())
        found =
            m_pieces.emplace(number, QPixmap::fromImage(binPicture(number, devicePixelRatioF())))
                .first;
    return found->second;
}

QRect WindowPicture::surfaceRect(int borderType, const QSize& pictureSize, int menuHeight)
{
    // Without a border the surface fills the whole width, and only the menu bar is taken off the
    // top.
    if (borderType == kBorderNone)
        return {0, menuHeight, pictureSize.width(), std::max(pictureSize.height() - menuHeight, 0)};
    // Example: All Buttons, a 400×300 picture and a 20-pixel menu give title = 30 + 20 = 50, so
    // the surface is at (4, 50) and sized 392×246. Widths and heights clamp at 0 for pictures
    // smaller than the frame.
    const int title = titleHeight(borderType) + menuHeight;
    return {kBorder, title, std::max(pictureSize.width() - 2 * kBorder, 0),
            std::max(pictureSize.height() - title - kBorder, 0)};
}

void WindowPicture::paintFrame(int borderType, const QString& title, const QSize& size,
                               const TMenuEntry* menu)
{
    m_borderType = borderType;
    m_title = title;
    // Reset first so a window without a menu gets no menu space.
    m_menuHeight = 0;
    if (menu != nullptr) {
        if (m_menuBar == nullptr) {
            m_menuBar = new QMenuBar(this);
            m_menuBar->setObjectName(QStringLiteral("DesignMenuBar"));
            m_menuBar->setNativeMenuBar(false);
            // The bar only shows the menu; clicks belong to the designer.
            m_menuBar->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_menuBar->setFocusPolicy(Qt::NoFocus);
        }
        // Only top-level captions and their enabled states are shown, with no sub-entries.
        // Clearing first drops the entries of the previously shown window.
        m_menuBar->clear();
        for (const TMenuEntry& top : menu->SubEntries) {
            QAction* entry = m_menuBar->addAction(top.Caption);
            entry->setEnabled(top.Enabled);
        }
        m_menuHeight = m_menuBar->sizeHint().height();
        // This rect is taken with no menu height, so its top is just below the title bar; the bar
        // sits there across the inner width.
        const QRect inside = surfaceRect(borderType, size);
        m_menuBar->setGeometry(inside.left(), inside.top(), inside.width(), m_menuHeight);
        m_menuBar->show();
    } else if (m_menuBar != nullptr) {
        m_menuBar->hide();
    }
    // The picture grows by the menu height while the surface keeps the size passed in, because
    // surfaceRect now subtracts the menu as well.
    const QSize withMenu(size.width(), size.height() + m_menuHeight);
    resize(withMenu);
    // The surface is optional; until setSurface is called only the frame is sized.
    if (m_surface)
        m_surface->setGeometry(surfaceRect(borderType, withMenu, m_menuHeight));
    update();
}

void WindowPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QPixmap& background = piece(kBackground);
    // The top-left 5×5 pixels of the background piece are stretched over the whole widget, which
    // covers every pixel as WA_OpaquePaintEvent requires. A missing piece falls back to the
    // palette's window colour.
    if (!background.isNull())
        painter.drawPixmap(rect(), background, QRect(0, 0, 5, 5));
    else
        painter.fillRect(rect(), palette().color(QPalette::Window));
    if (m_borderType == kBorderNone)
        return;

    const int title = titleHeight(m_borderType);
    const bool tool = isToolWindow(m_borderType);
    const int button = tool ? kToolButtonWidth : kButtonWidth;
    // The title bar: its corners at their own width, the middle stretched between them.
    painter.drawPixmap(QRect(0, 0, 32, title), piece(kTitleLeftPiece));
    // The middle piece runs from x 32 to w − 8, between the 32-pixel left piece and the 8-pixel
    // right piece.
    painter.drawPixmap(QRect(32, 0, std::max(w - 40, 0), title), piece(kTitleMiddle));
    painter.drawPixmap(QRect(w - 8, 0, 8, title), piece(kTitleRight));
    // Buttons stack leftwards from w − 8. At w = 400 with 40-pixel buttons, close spans 352–392,
    // maximise 312–352 and minimise 272–312.
    painter.drawPixmap(QRect(w - 8 - button, 0, button, title), piece(kCloseButton));
    if (m_borderType == kBorderAllButtons) {
        painter.drawPixmap(QRect(w - 8 - 2 * button, 0, button, title), piece(kMaximiseButton));
        painter.drawPixmap(QRect(w - 8 - 3 * button, 0, button, title), piece(kMinimiseButton));
    }
    // Borders, stretched along the sides, and the bottom corners.
    painter.drawPixmap(QRect(0, title, kBorder, std::max(h - title - kBorder, 0)),
                       piece(kLeftBorder));
    painter.drawPixmap(QRect(w - kBorder, title, kBorder, std::max(h - title - kBorder, 0)),
                       piece(kRightBorder));
    painter.drawPixmap(QRect(kBorder, h - kBorder, std::max(w - 2 * kBorder, 0), kBorder),
                       piece(kBottomBorder));
    painter.drawPixmap(QRect(0, h - kBorder, kBorder, kBorder), piece(kBottomCorner));
    painter.drawPixmap(QRect(w - kBorder, h - kBorder, kBorder, kBorder), piece(kBottomCorner));

    // Icon and title.
    const int iconTop = tool ? (title - kIconSize) / 2 : kIconTop + 2;
    painter.drawPixmap(QRect(kIconLeft, iconTop, kIconSize, kIconSize), m_icon);
    QFont font(installedFontFamily(QStringLiteral("Tahoma")));
    font.setPointSize(tool ? 8 : 10);
    painter.setFont(font);
    painter.setPen(QColor(0x1f, 0x29, 0x37));
    // The title stops 4 pixels short of the leftmost button. At w = 400 with all buttons, 400 − 8
    // − 120 − 4 = 268, which leaves 236 pixels of text from x 32.
    const int textRight = w - 8 - button * (m_borderType == kBorderAllButtons ? 3 : 1) - 4;
    painter.drawText(QRect(kTitleLeft, 2, std::max(textRight - kTitleLeft, 0), title - 2),
                     Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

} // namespace kivo

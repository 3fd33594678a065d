#include "itemwidgets/ItemWidgetPlaceholder.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kivo {

namespace {

// The near-black of the players' panels (red, green and blue 1).
const QColor kPlayerBackground(1, 1, 1);
// The player's picture sits centred in its panel at this size.
constexpr QSize kPlayerPictureSize(81, 73);
constexpr int kAddressBarHeight = 22;

} // namespace

ItemPlaceholder::ItemPlaceholder(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {}

void ItemPlaceholder::setSource(const QString& source)
{
    m_source = source;
    setToolTip(source);
    update();
}

void ItemPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_kind == Kind::WebPage)
        paintWebPage(painter);
    else
        paintPlayerScreen(painter);
}

void ItemPlaceholder::paintWebPage(QPainter& painter)
{
    painter.fillRect(rect(), Qt::white);
    // The bar is never taller than the widget, so a very short item shows only the bar.
    const QRect bar(0, 0, width(), std::min(kAddressBarHeight, height()));
    painter.fillRect(bar, QColor(0xee, 0xf1, 0xf5));
    painter.setPen(QColor(0xc9, 0xd1, 0xdc));
    painter.drawLine(bar.bottomLeft(), bar.bottomRight());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    painter.setPen(QColor(0x1f, 0x29, 0x37));
    painter.setFont(font());
    const QRect addressRect = bar.adjusted(6, 0, -6, 0);
    // A source made only of spaces also counts as empty.
    const QString address = m_source.trimmed().isEmpty() ? QStringLiteral("about:blank") : m_source;
    painter.drawText(
        addressRect, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(address, Qt::ElideRight, addressRect.width()));

    // A globe in the middle of the page says "a web page goes here".
    const QRect page = rect().adjusted(0, bar.height(), 0, 0);
    // The globe is at most 40 pixels across: the smaller of page width, page height and 48, less
    // 8. It is left out below 8, for example on a page 15 high.
    const int diameter = std::min({page.width(), page.height(), 48}) - 8;
    if (diameter < 8)
        return;
    const QRectF globe(page.center().x() - diameter / 2.0, page.center().y() - diameter / 2.0,
                       diameter, diameter);
    painter.setPen(QPen(QColor(0xa8, 0xb8, 0xd8), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(globe);
    // The inner ellipse, 40 percent as wide as the globe, draws its meridians.
    painter.drawEllipse(globe.adjusted(diameter * 0.3, 0, -diameter * 0.3, 0));
    painter.drawLine(QPointF(globe.left(), globe.center().y()),
                     QPointF(globe.right(), globe.center().y()));
    painter.drawLine(QPointF(globe.center().x(), globe.top()),
                     QPointF(globe.center().x(), globe.bottom()));
}

void ItemPlaceholder::paintPlayerScreen(QPainter& painter)
{
    painter.fillRect(rect(), kPlayerBackground);
    // The picture is shrunk to the widget when the widget is smaller, and is skipped when either
    // side is under 8.
    const QSize size = kPlayerPictureSize.boundedTo(this->size());
    const QRect picture(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    if (picture.width() < 8 || picture.height() < 8)
        return;
    painter.setPen(QPen(QColor(0x5a, 0x62, 0x70), 2));
    painter.setBrush(QColor(0x24, 0x28, 0x30));
    painter.drawRoundedRect(QRectF(picture).adjusted(1, 1, -1, -1), 8, 8);

    if (m_kind == Kind::Movie) {
        // Film perforations along both edges of a movie.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x5a, 0x62, 0x70));
        // Holes of 6 by 5 are spaced every 11 pixels, starting 8 below the top and stopping so
        // that each hole ends before the last 4 pixels.
        for (int y = picture.top() + 8; y + 5 < picture.bottom() - 4; y += 11) {
            painter.drawRect(picture.left() + 6, y, 6, 5);
            painter.drawRect(picture.right() - 11, y, 6, 5);
        }
    }
    const QPointF centre = QRectF(picture).center();
    // The triangle's half-height is 22 percent of the picture's shorter side, and its tip points
    // right.
    const qreal arm = std::min(picture.width(), picture.height()) * 0.22;
    QPainterPath play;
    play.moveTo(centre.x() - arm * 0.7, centre.y() - arm);
    play.lineTo(centre.x() + arm, centre.y());
    play.lineTo(centre.x() - arm * 0.7, centre.y() + arm);
    play.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xdd, 0xe3, 0xec));
    painter.drawPath(play);
}

} // namespace kivo

/*
 * Draws the 20 x 20 toolbox symbols that ToolboxArt places on each element picture.
 * drawToolboxSymbol picks one drawing function by ToolboxSymbol and wraps the call in
 * save/restore, so the pen, brush, font and clip each function sets stay inside that call. A
 * caller moves the painter's origin to the symbol's top-left corner first, because every function
 * draws in its own 0..20 coordinates. Several symbols share the small helpers below: field,
 * textStroke, triangle, chevronDown, landscape and grid.
 */
#include "ToolboxIcons.h"

#include "ArtPainting.h"
#include "ArtPalette.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>

// Strokes of one pixel sit on half-pixel coordinates so that they cover whole pixels; the
// symbols stay crisp at their real size instead of being drawn large and scaled down.
namespace kivo::art {

namespace {

// The outlined white box behind field-like symbols. Callers pass half-pixel edges such as 1.5 so
// the hair pen covers whole pixels. The default radius is 2.
void field(QPainter& p, const QRectF& rect, qreal radius = 2.0)
{
    p.setPen(hairPen(kMuted));
    p.setBrush(kPaper);
    p.drawRoundedRect(rect, radius, radius);
}

// A line of "text": two whole pixel rows, y - 1 and y.
void textStroke(QPainter& p, int x1, int x2, int y, const QColor& colour = kLine)
{
    // Fills two whole rows, so textStroke(p, 4, 9, 11) covers x 4..8 on rows 10 and 11. x2 is
    // exclusive.
    p.fillRect(QRect(x1, y - 1, x2 - x1, 2), colour);
}

// Takes any number of points despite its name; drawFlash passes six for its bolt. It turns the pen
// off and leaves it off for the rest of the symbol.
void triangle(QPainter& p, std::initializer_list<QPointF> points, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

void chevronDown(QPainter& p, QPointF centre, qreal half, const QColor& colour, qreal width)
{
    p.setPen(hairPen(colour, width));
    p.setBrush(Qt::NoBrush);
    // A V whose arms reach `half` to each side. With half 2 at (15.5, 10) the points are (13.5,
    // 9), (15.5, 11) and (17.5, 9).
    p.drawPolyline(QPolygonF({centre + QPointF(-half, -half / 2), centre + QPointF(0, half / 2),
                              centre + QPointF(half, -half / 2)}));
}

// A sky, sun and two hills scaled to any frame. The whole drawing is clipped to the frame, and
// save/restore keeps that clip from reaching the caller's later strokes.
void landscape(QPainter& p, const QRectF& frame)
{
    p.save();
    QPainterPath clip;
    clip.addRect(frame);
    p.setClipPath(clip);
    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    sky.setColorAt(0, QColor(0x9f, 0xd2, 0xfb));
    sky.setColorAt(1, QColor(0xe6, 0xf4, 0xff));
    p.fillRect(frame, sky);
    const qreal w = frame.width();
    const qreal h = frame.height();
    // Maps fractions of the frame to points. Values such as -0.05 and 1.05 push the hill corners
    // past the edges, and the clip cuts them off cleanly.
    auto at = [&](qreal fx, qreal fy) { return frame.topLeft() + QPointF(fx * w, fy * h); };
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    const qreal sun = h * 0.16;
    p.drawEllipse(at(0.74, 0.3), sun, sun);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF(
        {at(-0.05, 1.05), at(0.33, 0.42), at(0.62, 0.8), at(0.72, 0.62), at(1.05, 1.05)}));
    p.setBrush(kGreenDark);
    p.drawPolygon(QPolygonF({at(0.3, 1.05), at(0.72, 0.62), at(1.05, 0.95), at(1.05, 1.05)}));
    p.restore();
}

void drawButton(QPainter& p)
{
    QLinearGradient fill(0, 5, 0, 15);
    fill.setColorAt(0, kAccentLight);
    fill.setColorAt(1, kAccent);
    p.setPen(hairPen(kAccentDark));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 4.5, 17, 11), 3, 3);
    // The paper-coloured stroke on rows 10 and 11 stands for the button's caption.
    textStroke(p, 6, 14, 11, kPaper);
}

void drawImage(QPainter& p)
{
    const QRectF frame(2, 3.5, 16, 13);
    landscape(p, frame);
    p.setPen(hairPen(QColor(0x5b, 0x6b, 0x82)));
    p.setBrush(Qt::NoBrush);
    // The outline starts half a pixel left of the picture frame at x 2, so the hair pen lies over
    // the picture's left edge.
    p.drawRoundedRect(QRectF(1.5, 3.5, 17, 13), 1.5, 1.5);
}

void drawLabel(QPainter& p)
{
    p.setPen(kInk);
    p.setFont(uiFont(13, QFont::Bold));
    p.drawText(QRectF(0, 1, 20, 18), Qt::AlignCenter, QStringLiteral("Aa"));
    // The accent underline fills rows 17 and 18, below the "Aa" text.
    textStroke(p, 3, 17, 18, kAccent);
}

void drawTextField(QPainter& p)
{
    field(p, QRectF(1.5, 4.5, 17, 11));
    textStroke(p, 4, 9, 11, kInkSoft);
    // A one-pixel text caret at x 11, rows 7 to 13, just after the text stroke.
    p.fillRect(QRect(11, 7, 1, 7), kAccent);
}

void drawTextBox(QPainter& p)
{
    field(p, QRectF(1.5, 2.5, 17, 15));
    textStroke(p, 4, 12, 6, kInkSoft);
    textStroke(p, 4, 12, 10, kLine);
    textStroke(p, 4, 10, 14, kLine);
    // A two-pixel accent strip near the right edge, like a scroll bar beside the three lines of
    // text.
    p.fillRect(QRect(14, 5, 2, 6), kAccentSoft);
}

void drawCheckBox(QPainter& p)
{
    QLinearGradient fill(0, 3, 0, 17);
    fill.setColorAt(0, kAccentLight);
    fill.setColorAt(1, kAccent);
    p.setPen(hairPen(kAccentDark));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(3.5, 3.5, 13, 13), 3, 3);
    p.setPen(hairPen(kPaper, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(6.8, 10.2), QPointF(9.2, 12.6), QPointF(13.4, 7.6)}));
}

void drawRadioButton(QPainter& p)
{
    p.setPen(hairPen(kAccent, 1.4));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(10, 10), 6.8, 6.8);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(10, 10), 3.4, 3.4);
}

void drawCheckBoxList(QPainter& p)
{
    field(p, QRectF(1.5, 1.5, 17, 17));
    const int rows[] = {6, 10, 14};
    for (int i = 0; i < 3; ++i) {
        if (i != 1) {
            // Rows 0 and 2 get a filled 4 x 4 mark, for example y 4..7 for row 0. Row 1 gets an
            // empty outlined box and a shorter text line.
            p.fillRect(QRect(4, rows[i] - 2, 4, 4), kAccent);
        } else {
            p.setPen(hairPen(kMuted));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, rows[i] - 1.5, 3, 3));
        }
        textStroke(p, 10, i == 1 ? 14 : 16, rows[i], kInkSoft);
    }
}

void drawDropDownList(QPainter& p)
{
    field(p, QRectF(1.5, 4.5, 17, 11));
    // Tinted button area x 13..17 with a separator column at x 12. The chevron is centred inside
    // it.
    p.fillRect(QRect(13, 5, 5, 10), kAccentTint);
    p.fillRect(QRect(12, 5, 1, 10), kLine);
    chevronDown(p, QPointF(15.5, 10), 2, kAccent, 1.3);
    textStroke(p, 4, 9, 11, kInkSoft);
}

void drawNumberField(QPainter& p)
{
    field(p, QRectF(1.5, 4.5, 17, 12));
    p.setPen(hairPen(kLine));
    p.drawLine(QPointF(12.5, 5), QPointF(12.5, 16));
    // The vertical line splits off the spin area. The horizontal line divides it into the up and
    // down arrows. The "12" is centred in the part on the left, x 2 to 12.5.
    p.drawLine(QPointF(12.5, 10.5), QPointF(18, 10.5));
    triangle(p, {QPointF(13.6, 9), QPointF(15.3, 6.8), QPointF(17, 9)}, kAccent);
    triangle(p, {QPointF(13.6, 12), QPointF(15.3, 14.2), QPointF(17, 12)}, kAccent);
    p.setPen(kInk);
    p.setFont(uiFont(8, QFont::Bold));
    p.drawText(QRectF(2, 5, 10.5, 11), Qt::AlignCenter, QStringLiteral("12"));
}

void drawListBox(QPainter& p)
{
    field(p, QRectF(1.5, 1.5, 17, 17));
    textStroke(p, 4, 13, 6, kInkSoft);
    // The selected row is a 4 px accent band, y 8..11. Its paper-coloured text stroke on rows 9
    // and 10 sits inside the band.
    p.fillRect(QRect(2, 8, 16, 4), kAccent);
    textStroke(p, 4, 12, 10, kPaper);
    textStroke(p, 4, 14, 15, kInkSoft);
}

void drawPageControl(QPainter& p)
{
    p.setPen(hairPen(kMuted));
    p.setBrush(kAccentTint);
    // The back tab is drawn first. The body path drawn after it covers its lower part, so it looks
    // as if it stands behind the front tab.
    p.drawRoundedRect(QRectF(8.5, 3.5, 7, 6), 1.5, 1.5);
    QPainterPath body;
    // One outline for the front tab and the page: up the left side, around the rounded tab top,
    // down to y 7.5, then across and around the page.
    body.moveTo(1.5, 17.5);
    body.lineTo(1.5, 5);
    body.quadTo(1.5, 3.5, 3, 3.5);
    body.lineTo(7, 3.5);
    body.quadTo(8.5, 3.5, 8.5, 5);
    body.lineTo(8.5, 7.5);
    body.lineTo(18.5, 7.5);
    body.lineTo(18.5, 17.5);
    body.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRect(QRectF(2, 4, 6, 1.5));
    textStroke(p, 4, 12, 12, kLine);
    textStroke(p, 4, 15, 15, kLine);
}

void drawPanel(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc9, 0xd1, 0xdc));
    // A darker rounded rectangle offset to the lower right, painted before the panel so it shows
    // as a shadow.
    p.drawRoundedRect(QRectF(3, 5, 16, 13), 2.5, 2.5);
    QLinearGradient fill(0, 3, 0, 16);
    fill.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    fill.setColorAt(1, QColor(0xdd, 0xe4, 0xee));
    p.setPen(hairPen(kMuted));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 3.5, 15.5, 12.5), 2.5, 2.5);
}

void drawCalendar(QPainter& p)
{
    field(p, QRectF(2.5, 3.5, 15, 14), 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    QPainterPath band;
    band.addRoundedRect(QRectF(2.5, 3.5, 15, 5), 2, 2);
    band.addRect(QRectF(2.5, 6, 15, 2.5));
    // A rounded rectangle joined with a plain one gives round top corners and square bottom
    // corners. simplified() merges the two into one shape so they fill as a single band.
    p.drawPath(band.simplified());
    p.setPen(hairPen(kInkSoft, 1.4));
    p.drawLine(QPointF(6.5, 2), QPointF(6.5, 5));
    p.drawLine(QPointF(13.5, 2), QPointF(13.5, 5));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            p.setBrush(row == 1 && col == 2 ? kRed : kMuted);
            // A 4 x 3 grid of day dots at x 4.5 + 3·col and y 10 + 2.5·row. The dot at row 1,
            // column 2 is red, like a marked date.
            p.drawRect(QRectF(4.5 + col * 3, 10 + row * 2.5, 1.6, 1.6));
        }
    }
}

void drawWebBrowser(QPainter& p)
{
    // Centred on a pixel middle so the one-pixel meridian and equator stay sharp.
    const QPointF c(10.5, 10.5);
    QLinearGradient fill(0, 2, 0, 18);
    fill.setColorAt(0, QColor(0x6e, 0xd3, 0xd0));
    fill.setColorAt(1, kTeal);
    p.setPen(hairPen(QColor(0x0b, 0x7a, 0x79), 1.0));
    p.setBrush(fill);
    p.drawEllipse(c, 7.5, 7.5);
    p.setPen(hairPen(kPaper, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 3.3, 7.5);
    p.drawLine(QPointF(10.5, 3), QPointF(10.5, 18));
    p.drawLine(QPointF(3, 10.5), QPointF(18, 10.5));
    // The two extra lines at y 6.5 and 14.5 are latitude lines, made shorter so they stay inside
    // the globe.
    p.drawLine(QPointF(4.5, 6.5), QPointF(16.5, 6.5));
    p.drawLine(QPointF(4.5, 14.5), QPointF(16.5, 14.5));
}

void drawMediaPlayer(QPainter& p)
{
    QLinearGradient fill(0, 3, 0, 17);
    fill.setColorAt(0, QColor(0x3a, 0x45, 0x58));
    fill.setColorAt(1, QColor(0x22, 0x2a, 0x37));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 3, 18, 14), 3, 3);
    triangle(p, {QPointF(8, 6.5), QPointF(8, 13.5), QPointF(13.8, 10)}, kPaper);
    p.setBrush(kAccentLight);
    // A short progress bar, x 3..9, along the bottom of the screen.
    p.drawRect(QRectF(3, 15, 7, 1));
}

void drawFlash(QPainter& p)
{
    QLinearGradient fill(2, 2, 18, 18);
    fill.setColorAt(0, QColor(0xf9, 0x73, 0x16));
    fill.setColorAt(1, QColor(0xdc, 0x26, 0x26));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, 16, 16), 4, 4);
    triangle(p,
             {QPointF(11.5, 3.8), QPointF(6, 11), QPointF(9.6, 11), QPointF(8.4, 16.2),
              QPointF(14, 8.6), QPointF(10.4, 8.6)},
             kPaper);
}

void drawImageButton(QPainter& p)
{
    p.setPen(hairPen(kAccentDark));
    p.setBrush(kAccent);
    // Draws the accent button first, then a small landscape clipped inside it.
    p.drawRoundedRect(QRectF(1.5, 3.5, 17, 13), 3, 3);
    landscape(p, QRectF(4, 6, 12, 8));
}

void drawTrackBar(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    p.drawRoundedRect(QRectF(2, 8.5, 16, 3), 1.5, 1.5);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(2, 8.5, 8, 3), 1.5, 1.5);
    p.setPen(hairPen(kMuted, 1.0));
    for (int i = 0; i < 5; ++i) {
        const qreal x = 2.5 + i * 3.75;
        // Five tick marks from x 2.5 to 17.5 at 3.75 px steps, below the groove.
        p.drawLine(QPointF(x, 15.5), QPointF(x, 17));
    }
    p.setPen(hairPen(kAccentDark, 1.2));
    p.setBrush(kPaper);
    // The knob is centred at x 10, where the accent part of the groove ends.
    p.drawEllipse(QPointF(10, 10), 3.6, 3.6);
}

void grid(QPainter& p, const QRectF& rect, int cols, int rows, const QColor& header)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(rect);
    // Column and row lines are rounded to whole pixels plus 0.5 so each stays one pixel wide. For
    // drawTextGrid (17 wide, 3 columns) the lines fall at x 7.5 and 13.5. For its 4 rows of 3.75
    // they fall at y 6.5, 10.5 and 14.5.
    const qreal cw = rect.width() / cols;
    const qreal rh = rect.height() / rows;
    p.setBrush(header);
    // The first row gets the header colour, before the lines and the outer outline are drawn over
    // it.
    p.drawRect(QRectF(rect.left(), rect.top(), rect.width(), rh));
    p.setPen(hairPen(kLine, 1.0));
    for (int c = 1; c < cols; ++c) {
        const qreal x = qRound(rect.left() + c * cw) + 0.5;
        p.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    }
    for (int r = 1; r < rows; ++r) {
        const qreal y = qRound(rect.top() + r * rh) + 0.5;
        p.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    }
    p.setPen(hairPen(kMuted));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
}

void drawTextGrid(QPainter& p)
{
    grid(p, QRectF(1.5, 2.5, 17, 15), 3, 4, kAccentSoft);
}

void drawDateSelector(QPainter& p)
{
    field(p, QRectF(1.5, 4.5, 17, 11));
    textStroke(p, 4, 9, 11, kInkSoft);
    p.setPen(hairPen(kInkSoft));
    p.setBrush(kPaper);
    p.drawRect(QRectF(11.5, 6.5, 5, 7));
    p.fillRect(QRect(11, 6, 6, 3), kRed);
}

void drawDbGrid(QPainter& p)
{
    grid(p, QRectF(1.5, 1.5, 14, 12), 3, 3, kAccentSoft);
    // A small database drum in front of the grid.
    const QRectF body(10.5, 11.5, 8, 6.5);
    QLinearGradient fill(body.left(), 0, body.right(), 0);
    fill.setColorAt(0, QColor(0x3f, 0xc0, 0x83));
    fill.setColorAt(1, kGreenDark);
    QPainterPath drum;
    drum.moveTo(body.left(), body.top());
    drum.lineTo(body.left(), body.bottom());
    // Path of the drum's side: down the left edge, along the lower half of a 3 px-high ellipse
    // (from 180° through the bottom), then up the right edge. The lid ellipse drawn next covers
    // the open top.
    drum.arcTo(QRectF(body.left(), body.bottom() - 1.5, body.width(), 3), 180, 180);
    drum.lineTo(body.right(), body.top());
    drum.closeSubpath();
    p.setPen(hairPen(kPaper, 1.0));
    p.setBrush(fill);
    p.drawPath(drum);
    p.setBrush(QColor(0x8a, 0xdd, 0xb4));
    p.drawEllipse(QRectF(body.left(), body.top() - 1.5, body.width(), 3));
}

void drawDbNavigator(QPainter& p)
{
    p.setPen(hairPen(kAccentDark));
    p.setBrush(kAccentTint);
    p.drawRoundedRect(QRectF(0.5, 5.5, 19, 9), 2, 2);
    p.setPen(hairPen(kLine));
    p.drawLine(QPointF(10, 6), QPointF(10, 14));
    // The arrows point outward with a bar at their tips, one pair on each side of the divider at x
    // 10.
    triangle(p, {QPointF(8, 7.5), QPointF(8, 12.5), QPointF(4.5, 10)}, kAccent);
    p.fillRect(QRectF(3, 7.5, 1.3, 5), kAccent);
    triangle(p, {QPointF(12, 7.5), QPointF(12, 12.5), QPointF(15.5, 10)}, kAccent);
    p.fillRect(QRectF(15.7, 7.5, 1.3, 5), kAccent);
}

void drawGroupBox(QPainter& p)
{
    p.save();
    QRegion open(0, 0, 20, 20);
    // Cuts a gap, x 4..13 and y 3..7, out of the outline's top edge at y 5.5. The accent caption
    // stroke, drawn after the clip is restored, fills that gap.
    open -= QRegion(4, 3, 10, 5);
    p.setClipRegion(open);
    p.setPen(hairPen(kMuted));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 5.5, 17, 12), 2, 2);
    p.restore();
    textStroke(p, 5, 13, 6, kAccent);
    textStroke(p, 5, 14, 10, kLine);
    textStroke(p, 5, 11, 14, kLine);
}

} // namespace

void drawToolboxSymbol(QPainter& painter, ToolboxSymbol symbol)
{
    painter.save();
    // Each case calls one drawing function. A value that matches no case draws nothing, and the
    // painter is still restored.
    switch (symbol) {
    case ToolboxSymbol::Button:
        drawButton(painter);
        break;
    case ToolboxSymbol::Image:
        drawImage(painter);
        break;
    case ToolboxSymbol::Label:
        drawLabel(painter);
        break;
    case ToolboxSymbol::TextField:
        drawTextField(painter);
        break;
    case ToolboxSymbol::TextBox:
        drawTextBox(painter);
        break;
    case ToolboxSymbol::CheckBox:
        drawCheckBox(painter);
        break;
    case ToolboxSymbol::RadioButton:
        drawRadioButton(painter);
        break;
    case ToolboxSymbol::CheckBoxList:
        drawCheckBoxList(painter);
        break;
    case ToolboxSymbol::DropDownList:
        drawDropDownList(painter);
        break;
    case ToolboxSymbol::NumberField:
        drawNumberField(painter);
        break;
    case ToolboxSymbol::ListBox:
        drawListBox(painter);
        break;
    case ToolboxSymbol::PageControl:
        drawPageControl(painter);
        break;
    case ToolboxSymbol::Panel:
        drawPanel(painter);
        break;
    case ToolboxSymbol::Calendar:
        drawCalendar(painter);
        break;
    case ToolboxSymbol::WebBrowser:
        drawWebBrowser(painter);
        break;
    case ToolboxSymbol::MediaPlayer:
        drawMediaPlayer(painter);
        break;
    case ToolboxSymbol::Flash:
        drawFlash(painter);
        break;
    case ToolboxSymbol::ImageButton:
        drawImageButton(painter);
        break;
    case ToolboxSymbol::TrackBar:
        drawTrackBar(painter);
        break;
    case ToolboxSymbol::TextGrid:
        drawTextGrid(painter);
        break;
    case ToolboxSymbol::DateSelector:
        drawDateSelector(painter);
        break;
    case ToolboxSymbol::DbGrid:
        drawDbGrid(painter);
        break;
    case ToolboxSymbol::DbNavigator:
        drawDbNavigator(painter);
        break;
    case ToolboxSymbol::GroupBox:
        drawGroupBox(painter);
        break;
    }
    painter.restore();
}

} // namespace kivo::art

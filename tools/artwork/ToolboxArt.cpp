// The toolbox pictures, "bin/<n>.png" beside the builder. The designer loads them without
// transparency, so every picture is opaque. Each one is also written as "bin/<n>@2x.png", the
// same layout drawn with twice the pixels for dense screens. Numbers the designer relies on:
//
//   n        size       role
//   0        200 x 22   category header, open: accent bar, down chevron at x 9..19; the
//                       designer writes the category name in white at (27, 3)
//   1        200 x 22   category header, closed: the same with a right chevron
//   2        10 x 6     scroll thumb top cap (rounded end of the pill)
//   3        10 x 8     scroll thumb middle, stretched to the thumb's height
//   4        10 x 6     scroll thumb bottom cap
//            The thumb is a 6 px pill in the middle of a 10 px column; the caps' corners are
//            drawn on the track colour #eef1f5, which the track behind the thumb should use.
//   5..26,   200 x 26   toolbox elements, highlight / normal pairs (table kElements below):
//   42..57,             20 x 20 symbol at (7, 3), label at x = 32, 12 px (9 pt) text;
//   81, 82,             the highlight picture has a tinted background and an accent bar
//   89..96              at its left edge
//   35       32 x 32    window background; all pixels (so also the top-left 5 x 5 that the
//                       designer stretches) are the program window colour #f3f4f7
//   61       32 x 30    title bar, left corner; the designer draws the window icon at x 8 and
//                       the title at x 32, so this piece is plain apart from the edges
//   62       8 x 30     title bar middle, stretched horizontally between 61 and 63
//   63       8 x 30     title bar, right corner
//   64       40 x 30    close button
//   65       40 x 30    maximise button
//   66       40 x 30    minimise button
//            The buttons are full title-bar height and sit at y 0, flush left of piece 63:
//            close at W - 48, maximise at W - 88, minimise at W - 128 (W = picture width).
//   67       4 x 8      left border, stretched vertically from y 30 to the bottom border
//   68       4 x 8      right border, the same on the right
//   69       8 x 4      bottom border, stretched horizontally between the corners
//   70       4 x 4      bottom corner; symmetric, drawn at both bottom corners
//            Every frame piece has a 2 px accent line at its top (title bar pieces only) and
//            a 1 px line where it meets the window surface, which starts at (4, 30).
//   85       200 x 22   project tree switch tab with "Toolbox" active (left tab, x 0..80)
//   86       200 x 22   the same with "Project" active (right tab, x 81..160)
//   others   16 x 16    neutral placeholder square, so that every number exists
#include "ToolboxArt.h"

#include "ArtPainting.h"
#include "ArtPalette.h"
#include "ToolboxIcons.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainterPath>

#include <array>

namespace kivo::art {

namespace {

struct Element
{
    int highlight;
    int normal;
    const char* label;
    ToolboxSymbol symbol;
};

constexpr std::array kElements{
    Element{5, 6, "Button", ToolboxSymbol::Button},
    Element{7, 8, "Image", ToolboxSymbol::Image},
    Element{9, 10, "Label", ToolboxSymbol::Label},
    Element{11, 12, "Text Field", ToolboxSymbol::TextField},
    Element{13, 14, "Text Box", ToolboxSymbol::TextBox},
    Element{15, 16, "Check Box", ToolboxSymbol::CheckBox},
    Element{17, 18, "Radio Button", ToolboxSymbol::RadioButton},
    Element{19, 20, "Check Box List", ToolboxSymbol::CheckBoxList},
    Element{21, 22, "Drop Down List", ToolboxSymbol::DropDownList},
    Element{23, 24, "Number Field", ToolboxSymbol::NumberField},
    Element{25, 26, "List Box", ToolboxSymbol::ListBox},
    Element{42, 43, "Page Control", ToolboxSymbol::PageControl},
    Element{44, 45, "Panel", ToolboxSymbol::Panel},
    Element{46, 47, "Calendar", ToolboxSymbol::Calendar},
    Element{48, 49, "Web Browser", ToolboxSymbol::WebBrowser},
    Element{50, 51, "Media Player", ToolboxSymbol::MediaPlayer},
    Element{52, 53, "Flash", ToolboxSymbol::Flash},
    Element{54, 55, "Image Button", ToolboxSymbol::ImageButton},
    Element{56, 57, "Track Bar", ToolboxSymbol::TrackBar},
    Element{81, 82, "Text Grid", ToolboxSymbol::TextGrid},
    Element{89, 90, "Date Selector", ToolboxSymbol::DateSelector},
    Element{91, 92, "DB Grid", ToolboxSymbol::DbGrid},
    Element{93, 94, "DB Navigator", ToolboxSymbol::DbNavigator},
    Element{95, 96, "Group Box", ToolboxSymbol::GroupBox},
};

constexpr int kSymbolX = 7;
constexpr int kLabelX = 32;

QImage element(const Element& e, bool highlighted, int scale)
{
    QImage image =
        makeCanvas(kElementWidth, kElementHeight, highlighted ? kAccentTint : kPaper, scale);
    QPainter p(&image);
    prepare(p);
    if (highlighted) {
        p.fillRect(QRect(0, 0, 3, kElementHeight), kAccent);
    }
    p.fillRect(QRect(0, kElementHeight - 1, kElementWidth, 1),
               highlighted ? kAccentSoft : kLineSoft);
    p.translate(kSymbolX, (kElementHeight - 1 - kSymbolSize) / 2);
    drawToolboxSymbol(p, e.symbol);
    p.resetTransform();
    p.setFont(uiFont(12));
    p.setPen(highlighted ? kAccentDark : kInk);
    p.drawText(QRect(kLabelX, 0, kElementWidth - kLabelX, kElementHeight - 1),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(e.label));
    return image;
}

QImage header(bool open, int scale)
{
    QImage image = makeCanvas(kHeaderWidth, kHeaderHeight, Qt::transparent, scale);
    QPainter p(&image);
    prepare(p);
    QLinearGradient fill(0, 0, 0, kHeaderHeight);
    fill.setColorAt(0, QColor(0x3c, 0x6d, 0xdc));
    fill.setColorAt(1, QColor(0x2e, 0x5a, 0xc6));
    p.fillRect(QRect(0, 0, kHeaderWidth, kHeaderHeight), fill);
    p.fillRect(QRect(0, 0, kHeaderWidth, 1), QColor(0x5c, 0x88, 0xea));
    p.fillRect(QRect(0, kHeaderHeight - 1, kHeaderWidth, 1), kAccentDark);
    p.setPen(hairPen(kPaper, 1.8));
    p.setBrush(Qt::NoBrush);
    const QPointF c(14, 11);
    if (open) {
        p.drawPolyline(QPolygonF({c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)}));
    } else {
        p.drawPolyline(QPolygonF({c + QPointF(-2, -4), c + QPointF(2, 0), c + QPointF(-2, 4)}));
    }
    return image;
}

// The thumb is a pill 6 px wide; the caps hold its rounded ends.
constexpr QRectF kPill(2, 0, 6, 0);

QImage thumbCap(bool top, int scale)
{
    QImage image = makeCanvas(10, 6, kTrack, scale);
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kThumb);
    const QRectF pill(kPill.left(), top ? 1 : -7, kPill.width(), 12);
    p.drawRoundedRect(pill, 3, 3);
    return image;
}

QImage thumbMiddle(int scale)
{
    QImage image = makeCanvas(10, 8, kTrack, scale);
    QPainter p(&image);
    p.fillRect(QRectF(kPill.left(), 0, kPill.width(), 8), kThumb);
    return image;
}

// Title bar pieces share one look: frame colour, a thin accent line at the top and a line
// along the bottom where the window surface starts. `lineFrom`/`lineTo` limit that bottom
// line so that it joins the border lines at the corners.
QImage titlePiece(int width, int lineFrom, int lineTo, int scale)
{
    QImage image = makeCanvas(width, kTitleBarHeight, kFrame, scale);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, width, 2), kAccent);
    p.fillRect(QRect(lineFrom, kTitleBarHeight - 1, lineTo - lineFrom, 1), kFrameLine);
    return image;
}

enum class Caption { Close, Maximise, Minimise };

// A one-pixel outline built from filled sides: a stroked, non-antialiased rectangle lands
// half a pixel off once the painter scales, which would move the square in "@2x" pictures.
void frameSquare(QPainter& p, const QRect& outer, const QColor& colour)
{
    p.fillRect(QRect(outer.left(), outer.top(), outer.width(), 1), colour);
    p.fillRect(QRect(outer.left(), outer.bottom(), outer.width(), 1), colour);
    p.fillRect(QRect(outer.left(), outer.top(), 1, outer.height()), colour);
    p.fillRect(QRect(outer.right(), outer.top(), 1, outer.height()), colour);
}

QImage captionButton(Caption kind, int scale)
{
    QImage image = titlePiece(40, 0, 40, scale);
    QPainter p(&image);
    prepare(p);
    p.setPen(hairPen(kInkSoft, 1.1));
    p.setBrush(Qt::NoBrush);
    const QPointF c(20, 15.5);
    switch (kind) {
    case Caption::Close:
        p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        p.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
        break;
    case Caption::Maximise:
        frameSquare(p, QRect(15, 11, 10, 10), kInkSoft);
        break;
    case Caption::Minimise:
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(15, 15, 10, 1), kInkSoft);
        break;
    }
    return image;
}

QImage border(int width, int height, QRect line, int scale)
{
    QImage image = makeCanvas(width, height, kFrame, scale);
    QPainter p(&image);
    p.fillRect(line, kFrameLine);
    return image;
}

QImage switchTab(bool toolboxActive, int scale)
{
    QImage image = makeCanvas(kHeaderWidth, kHeaderHeight, kFrame, scale);
    QPainter p(&image);
    prepare(p);
    p.fillRect(QRect(0, kHeaderHeight - 1, kHeaderWidth, 1), kFrameLine);
    // The designer switches at x 80/81, so each tab owns exactly one side of that line.
    const QRect tabs[] = {QRect(0, 0, 81, kHeaderHeight), QRect(81, 0, 80, kHeaderHeight)};
    const QString names[] = {QStringLiteral("Toolbox"), QStringLiteral("Project")};
    for (int i = 0; i < 2; ++i) {
        const bool active = (i == 0) == toolboxActive;
        const QRectF shape = QRectF(tabs[i]).adjusted(2.5, 3.5, -1.5, 2);
        if (active) {
            p.setPen(hairPen(kFrameLine));
            p.setBrush(kPaper);
            p.drawRoundedRect(shape, 4, 4);
            p.fillRect(QRectF(shape.left() + 3, 3, shape.width() - 6, 2), kAccent);
            // Open the tab into the content below it.
            p.fillRect(QRectF(shape.left() + 0.5, kHeaderHeight - 1, shape.width() - 1, 1), kPaper);
        }
        p.setFont(uiFont(12, active ? QFont::DemiBold : QFont::Normal));
        p.setPen(active ? kInk : kInkSoft);
        p.drawText(tabs[i].adjusted(2, 4, -1, 0), Qt::AlignCenter, names[i]);
    }
    return image;
}

QImage placeholder(int scale)
{
    QImage image = makeCanvas(16, 16, kPaper, scale);
    QPainter p(&image);
    prepare(p);
    p.setPen(hairPen(kLine));
    p.setBrush(kLineSoft);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    return image;
}

} // namespace

QImage toolboxPicture(int number, int scale)
{
    for (const Element& e : kElements) {
        if (number == e.normal || number == e.highlight) {
            return element(e, number == e.highlight, scale);
        }
    }
    switch (number) {
    case 0:
        return header(true, scale);
    case 1:
        return header(false, scale);
    case 2:
        return thumbCap(true, scale);
    case 3:
        return thumbMiddle(scale);
    case 4:
        return thumbCap(false, scale);
    case 35:
        return makeCanvas(32, 32, kWindow, scale);
    case 61:
        return titlePiece(32, kBorderWidth - 1, 32, scale);
    case 62:
        return titlePiece(8, 0, 8, scale);
    case 63:
        return titlePiece(8, 0, 8 - kBorderWidth + 1, scale);
    case 64:
        return captionButton(Caption::Close, scale);
    case 65:
        return captionButton(Caption::Maximise, scale);
    case 66:
        return captionButton(Caption::Minimise, scale);
    case 67:
        return border(kBorderWidth, 8, QRect(kBorderWidth - 1, 0, 1, 8), scale);
    case 68:
        return border(kBorderWidth, 8, QRect(0, 0, 1, 8), scale);
    case 69:
        return border(8, kBorderWidth, QRect(0, 0, 8, 1), scale);
    case 70:
        return makeCanvas(kBorderWidth, kBorderWidth, kFrame, scale);
    case 85:
        return switchTab(true, scale);
    case 86:
        return switchTab(false, scale);
    default:
        return placeholder(scale);
    }
}

bool writeToolboxPictures(const QString& binDir)
{
    const QDir dir(binDir);
    for (int n = 0; n < kToolboxPictureCount; ++n) {
        if (!saveOpaquePng(toolboxPicture(n, 1), dir.filePath(QStringLiteral("%1.png").arg(n))) ||
            !saveOpaquePng(toolboxPicture(n, 2),
                           dir.filePath(QStringLiteral("%1@2x.png").arg(n)))) {
            return false;
        }
    }
    return true;
}

} // namespace kivo::art

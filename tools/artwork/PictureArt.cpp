/*
 * Draws the default pictures a new program uses: a splash, a landscape for a new Image item, three
 * Image Button states, and a Track Bar with its thumb, each on its own canvas at scale 1.
 * writeDataPictures saves them. Only the splash keeps transparency, as a PNG; the rest are JPEGs
 * at one quality, so their backgrounds are filled with the window colour instead. The saves are
 * chained with &&, so the first failure stops the rest and returns false.
 */
#include "PictureArt.h"

#include "ArtPainting.h"
#include "ArtPalette.h"
#include "ProgramIconArt.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace kivo::art {

namespace {

constexpr int kJpegQuality = 95;

// Draws one cloud: the puff offsets and radii are in units, multiplied by scale and placed
// relative to at.
void cloud(QPainter& p, QPointF at, qreal scale)
{
    // Opaque puffs of one colour overlap without seams; a bluish copy below gives the cloud
    // its soft underside.
    const struct
    {
        QPointF centre;
        qreal rx;
        qreal ry;
    } puffs[] = {{{0, 1}, 7, 4.5}, {{7, -2.5}, 7, 6.5}, {{14, 0}, 6.5, 5}, {{20, 2}, 5, 3.5}};
    p.setPen(Qt::NoPen);
    // The bluish pass goes first and sits 1.2 units lower; the white pass then covers it except
    // along the bottom rim.
    for (const QColor& colour : {QColor(0xd6, 0xe6, 0xf5), QColor(0xff, 0xff, 0xff)}) {
        const QPointF shift = colour == Qt::white ? QPointF(0, 0) : QPointF(0, 1.2);
        p.setBrush(colour);
        for (const auto& puff : puffs) {
            p.drawEllipse(at + (puff.centre + shift) * scale, puff.rx * scale, puff.ry * scale);
        }
    }
}

} // namespace

QImage splashPicture()
{
    constexpr int kWidth = 480;
    constexpr int kHeight = 300;
    // The card sits 20 pixels in from the sides and 16 from the top, leaving a transparent margin
    // for the blurred shadow to fall into.
    const QRectF card(20, 16, 440, 260);
    constexpr qreal kRadius = 18;
    QImage image = makeCanvas(kWidth, kHeight);
    QPainter p(&image);
    prepare(p);
    // The shadow is offset 5 pixels down and drawn before the card, so the card covers all but its
    // soft lower edge.
    p.drawImage(
        0, 0,
        roundedShadow(image.size(), card.translated(0, 5), kRadius, QColor(15, 25, 50, 110), 7));

    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawPath(shape);

    // The coloured side panel with the program icon.
    p.save();
    // Clipping to the card's outline gives the side panel and its circles the card's rounded left
    // corners; restore then removes the clip.
    p.setClipPath(shape);
    const QRectF side(card.left(), card.top(), 168, card.height());
    QLinearGradient band(side.topLeft(), side.bottomRight());
    band.setColorAt(0, QColor(0x5f, 0x8e, 0xf2));
    band.setColorAt(1, QColor(0x24, 0x46, 0xa3));
    p.fillRect(side, band);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawEllipse(QPointF(side.left() + 20, side.bottom() - 10), 90, 90);
    p.drawEllipse(QPointF(side.right() - 10, side.top() + 20), 54, 54);
    p.restore();

    // The 256-pixel icon is scaled down to 104 pixels wide, and x sits 52 left of the panel's
    // centre, so the icon is centred across the panel.
    QImage icon = programIcon(256).scaledToWidth(104, Qt::SmoothTransformation);
    p.drawImage(QPointF(side.center().x() - 52, side.center().y() - 56), icon);

    // Text starts 28 pixels right of the panel, at x = 216, and is 224 pixels wide, ending 20
    // short of the card's right edge at 460.
    const qreal textLeft = side.right() + 28;
    const qreal textWidth = card.right() - textLeft - 20;
    p.setPen(kInk);
    p.setFont(uiFont(34, QFont::Bold));
    p.drawText(QRectF(textLeft, card.top() + 46, textWidth, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Kivo"));
    p.setPen(kAccent);
    p.setFont(uiFont(21, QFont::DemiBold));
    p.drawText(QRectF(textLeft, card.top() + 90, textWidth, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Software Builder"));
    p.fillRect(QRectF(textLeft, card.top() + 132, 40, 3), kOrange);
    p.setPen(kInkSoft);
    p.setFont(uiFont(13));
    // The explicit line break sets where the description splits; word wrap acts only if a line is
    // still too wide.
    p.drawText(QRectF(textLeft, card.top() + 146, textWidth, 44),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Draw windows, place items\nand build your own programs."));
    p.setPen(kMuted);
    p.setFont(uiFont(11));
    p.drawText(QRectF(textLeft, card.bottom() - 38, textWidth, 20),
               Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Design  \u00b7  Build  \u00b7  Run"));
    p.end();
    return image;
}

QImage landscapePicture()
{
    constexpr int kWidth = 145;
    constexpr int kHeight = 105;
    QImage image = makeCanvas(kWidth, kHeight, kPaper);
    QPainter p(&image);
    prepare(p);
    // The sky gradient spans the top 70 pixels; below that it keeps its last colour, which the
    // land then covers.
    QLinearGradient sky(0, 0, 0, 70);
    sky.setColorAt(0, QColor(0x5d, 0xad, 0xf0));
    sky.setColorAt(1, QColor(0xd8, 0xee, 0xff));
    p.fillRect(image.rect(), sky);

    // A translucent glow that fades to nothing surrounds a solid sun disc of radius 10.
    QRadialGradient glow(QPointF(108, 30), 26);
    glow.setColorAt(0, QColor(255, 236, 170, 200));
    glow.setColorAt(1, QColor(255, 236, 170, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(108, 30), 26, 26);
    p.setBrush(QColor(0xff, 0xd3, 0x5c));
    p.drawEllipse(QPointF(108, 30), 10, 10);
    cloud(p, QPointF(24, 24), 1.0);
    cloud(p, QPointF(70, 14), 0.7);

    // Far mountains with snow, then two layers of hills.
    QPainterPath far;
    // The land shapes run from x = -2 to 147, past both edges of the 145-pixel picture, so
    // antialiasing leaves no light seam at the borders.
    far.moveTo(-2, 72);
    far.lineTo(22, 44);
    far.lineTo(38, 58);
    far.lineTo(60, 34);
    far.lineTo(86, 62);
    far.lineTo(104, 48);
    far.lineTo(147, 74);
    far.lineTo(147, 105);
    far.lineTo(-2, 105);
    far.closeSubpath();
    QLinearGradient rock(0, 34, 0, 80);
    rock.setColorAt(0, QColor(0x7c, 0x8f, 0xb4));
    rock.setColorAt(1, QColor(0xa7, 0xb8, 0xd4));
    p.setBrush(rock);
    p.drawPath(far);
    p.setBrush(QColor(0xf4, 0xf7, 0xfc));
    // The snow caps start at the peaks (60, 34) and (22, 44) and end in ragged points that lie on
    // the slopes.
    p.drawPolygon(QPolygonF({QPointF(60, 34), QPointF(69.5, 44.2), QPointF(64, 42), QPointF(59, 46),
                             QPointF(54, 41), QPointF(50.4, 44.5)}));
    p.drawPolygon(QPolygonF({QPointF(22, 44), QPointF(28, 49.2), QPointF(24, 48), QPointF(19.5, 50),
                             QPointF(16.6, 50.3)}));

    QPainterPath hills;
    hills.moveTo(-2, 80);
    hills.cubicTo(30, 62, 60, 70, 80, 78);
    hills.cubicTo(100, 86, 125, 66, 147, 70);
    hills.lineTo(147, 105);
    hills.lineTo(-2, 105);
    hills.closeSubpath();
    QLinearGradient meadow(0, 62, 0, 105);
    meadow.setColorAt(0, QColor(0x7c, 0xcf, 0x7a));
    meadow.setColorAt(1, QColor(0x3f, 0xa3, 0x5b));
    p.setBrush(meadow);
    p.drawPath(hills);

    // The darkest and nearest hill is drawn last among the land layers, so it overlaps the meadow.
    QPainterPath front;
    front.moveTo(-2, 96);
    front.cubicTo(40, 82, 90, 86, 147, 99);
    front.lineTo(147, 105);
    front.lineTo(-2, 105);
    front.closeSubpath();
    p.setBrush(QColor(0x2f, 0x86, 0x4a));
    p.drawPath(front);

    // Two small trees give the picture a sense of scale.
    for (const QPointF base : {QPointF(30, 88), QPointF(38, 86)}) {
        p.setBrush(QColor(0x5a, 0x3e, 0x2b));
        p.drawRect(QRectF(base.x() - 0.8, base.y() - 3, 1.6, 4));
        p.setBrush(QColor(0x22, 0x6b, 0x3a));
        p.drawPolygon(
            QPolygonF({base + QPointF(-4, -2), base + QPointF(0, -13), base + QPointF(4, -2)}));
    }
    p.end();
    return image;
}

QImage imageButtonPicture(int state)
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 53;
    // 0 is mouse off, 1 mouse on and 2 mouse down; any other value draws like 0.
    const bool hover = state == 1;
    const bool down = state == 2;
    // JPEG has no transparency, so the window colour fills the corners.
    QImage image = makeCanvas(kWidth, kHeight, kWindow);
    QPainter p(&image);
    prepare(p);
    const QRectF body(5, 5, 110, 42);
    constexpr qreal kRadius = 11;
    // Only the raised states get a drop shadow, darker under the pointer; the pressed button sits
    // flat.
    if (!down) {
        p.drawImage(0, 0,
                    roundedShadow(image.size(), body.translated(0, 2), kRadius,
                                  QColor(20, 40, 90, hover ? 90 : 70), 2));
    }
    // The hover ring is a 3-pixel pen around a rectangle 1.5 pixels outside the body, with its
    // radius grown by the same amount so it stays concentric.
    if (hover) {
        p.setPen(QPen(QColor(0xbf, 0xd3, 0xfb), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body.adjusted(-1.5, -1.5, 1.5, 1.5), kRadius + 1.5, kRadius + 1.5);
    }
    QLinearGradient fill(0, body.top(), 0, body.bottom());
    if (down) {
        fill.setColorAt(0, QColor(0x22, 0x44, 0x9c));
        fill.setColorAt(1, QColor(0x2c, 0x56, 0xbc));
    } else if (hover) {
        fill.setColorAt(0, QColor(0x7a, 0xa3, 0xf7));
        fill.setColorAt(1, QColor(0x48, 0x7a, 0xea));
    } else {
        fill.setColorAt(0, QColor(0x5f, 0x8e, 0xf2));
        fill.setColorAt(1, kAccent);
    }
    p.setPen(QPen(down ? QColor(0x1b, 0x38, 0x82) : kAccentDark, 1));
    p.setBrush(fill);
    // Insetting by half a pixel puts the 1-pixel border on whole pixels.
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (down) {
        // A shadow along the inner top edge makes the button look pushed in.
        QPainterPath inner;
        inner.addRoundedRect(body.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
        p.save();
        p.setClipPath(inner);
        // The shade fades out over the top 8 pixels and stays inside the border because of the
        // clip.
        QLinearGradient shade(0, body.top(), 0, body.top() + 8);
        shade.setColorAt(0, QColor(0, 0, 30, 90));
        shade.setColorAt(1, QColor(0, 0, 30, 0));
        p.fillRect(body, shade);
        p.restore();
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        // The highlight runs between the corner arcs, 1.5 pixels below the top edge.
        p.drawLine(QPointF(body.left() + kRadius, body.top() + 1.5),
                   QPointF(body.right() - kRadius, body.top() + 1.5));
    }
    p.setFont(uiFont(17, QFont::DemiBold));
    // The label drops 1.5 pixels when pressed, following the pushed-in look.
    const QRectF label = body.translated(0, down ? 1.5 : 0);
    // A faint dark copy one pixel lower, drawn first, gives the white text a shadow.
    p.setPen(QColor(0, 0, 40, 60));
    p.drawText(label.translated(0, 1), Qt::AlignCenter, QStringLiteral("Button"));
    p.setPen(kPaper);
    p.drawText(label, Qt::AlignCenter, QStringLiteral("Button"));
    p.end();
    return image;
}

QImage trackPicture()
{
    constexpr int kWidth = 264;
    constexpr int kHeight = 17;
    QImage image = makeCanvas(kWidth, kHeight, kWindow);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(QColor(0xb4, 0xbf, 0xce), 1));
    p.setBrush(QColor(0xdc, 0xe2, 0xeb));
    p.drawRoundedRect(QRectF(5.5, 6.5, 253, 4), 2, 2);
    // Antialiasing is off so that each tick is a crisp column one pixel wide.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i <= 10; ++i) {
        // Eleven ticks spread over 251 pixels by integer division: i = 3 gives x = 6 + 75 = 81,
        // and i = 10 gives 257. Ticks 0, 5 and 10 are 3 pixels tall, the rest 2.
        const int x = 6 + (i * 251) / 10;
        p.fillRect(QRect(x, 13, 1, i % 5 == 0 ? 3 : 2), QColor(0xa3, 0xae, 0xbf));
    }
    p.end();
    return image;
}

QImage trackThumbPicture(bool pressed)
{
    QImage image = makeCanvas(11, 17, kWindow);
    QPainter p(&image);
    prepare(p);
    QLinearGradient fill(0, 0, 0, 17);
    if (pressed) {
        fill.setColorAt(0, QColor(0x22, 0x44, 0x9c));
        fill.setColorAt(1, QColor(0x2c, 0x56, 0xbc));
    } else {
        fill.setColorAt(0, QColor(0x7a, 0xa3, 0xf7));
        fill.setColorAt(1, QColor(0x48, 0x7a, 0xea));
    }
    p.setPen(QPen(pressed ? QColor(0x1b, 0x38, 0x82) : kAccentDark, 1));
    p.setBrush(fill);
    // A 10 x 16 rounded body, inset by half a pixel, fills the 11 x 17 canvas together with its
    // 1-pixel border.
    p.drawRoundedRect(QRectF(0.5, 0.5, 10, 16), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor grip = pressed ? QColor(0xa9, 0xc0, 0xf3) : kPaper;
    // Three grip lines on rows 6, 8 and 10, each five pixels wide from x = 3.
    for (int y : {6, 8, 10}) {
        p.fillRect(QRect(3, y, 5, 1), grip);
    }
    p.end();
    return image;
}

bool writeDataPictures(const QString& dataDir)
{
    const QDir dir(dataDir);
    auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    return saveAlphaPng(splashPicture(), path("splash.png")) &&
           saveJpeg(landscapePicture(), path("1.jpg"), kJpegQuality) &&
           saveJpeg(imageButtonPicture(0), path("a.jpg"), kJpegQuality) &&
           saveJpeg(imageButtonPicture(1), path("b.jpg"), kJpegQuality) &&
           saveJpeg(imageButtonPicture(2), path("c.jpg"), kJpegQuality) &&
           saveJpeg(trackThumbPicture(false), path("2.jpg"), kJpegQuality) &&
           saveJpeg(trackPicture(), path("3.jpg"), kJpegQuality) &&
           saveJpeg(trackThumbPicture(true), path("4.jpg"), kJpegQuality);
}

} // namespace kivo::art

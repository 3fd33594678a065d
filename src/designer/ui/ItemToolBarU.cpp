/*
 * Implements the toolbox column: a search box above a clipped MainPanel, inside which the taller
 * ToolsPanel strip of category headers and element pictures is moved up and down by a hand-drawn
 * thumb on a separate track. The constructor builds the search row, the panels and the track,
 * fills the categories from ItemCatalogue and then lays everything out. Every caller of
 * RebuildToolbarByVisibility here then calls UpdateTracker. The first stacks the visible widgets
 * and sets the strip's height; the second sizes the thumb from that height, places it and moves
 * the strip to match. Pointer input on the thumb, the track, the headers and the elements arrives
 * through eventFilter on those labels, and a completed click on an element emits
 * placementRequested with its kind. Pictures are loaded once per number and kept in m_pictures.
 */
#include "designer/ui/ItemToolBarU.h"

#include "designer/ItemCatalogue.h"
#include "designer/ToolboxMath.h"
#include "designer/ui/BinPictures.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "reporting/Guard.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

// Identifiers handed to guarded, one per kind of entry point; the search text and focus handlers
// share kSearchCallSite, and the wheel and the pointer filter share kThumbCallSite.
constexpr int kHeaderClickCallSite = 3501;
constexpr int kHoverCallSite = 3502;
constexpr int kElementClickCallSite = 3503;
constexpr int kSearchCallSite = 3504;
constexpr int kThumbCallSite = 3505;
constexpr int kClearCallSite = 3506;
constexpr int kRelayoutCallSite = 3507;

// Numbers of the toolbox's own chrome pictures, fetched through picture() just like the elements'
// numbers from the catalogue.
constexpr int kHeaderOpenPicture = 0;
constexpr int kHeaderClosedPicture = 1;
constexpr int kThumbTopPicture = 2;
constexpr int kThumbMiddlePicture = 3;
constexpr int kThumbBottomPicture = 4;

// Sizes of the shipped pictures, used when one of them is missing so that the column keeps its
// shape.
constexpr QSize kHeaderSize(200, 22);
// Fallback size of an element tile; real elements take their picture's logical size instead.
constexpr QSize kElementSize(200, 26);
// Full width of the strip and of the search box; placePanels narrows both when the widget is too
// slim, but the strip itself always keeps this width.
constexpr int kStripWidth = 200;
// Width shared by the track, its three groove pieces and the composed thumb.
constexpr int kTrackWidth = 10;
// Fallback height of a thumb cap; UpdateTracker reads the real cap heights from the pictures.
constexpr int kCapHeight = 6;

// Vertical layout above the strip: margin, search row, margin, so the strip area starts at 6 + 28
// + 6 = 40.
constexpr int kSearchMargin = 6;
constexpr int kSearchHeight = 28;
// Horizontal layout: strip, a 3-pixel gap, the 10-pixel track, then 3 pixels of margin, which
// gives the preferred width 200 + 3 + 10 + 3 = 216.
constexpr int kTrackGap = 3;
constexpr int kRightMargin = 3;

// Where the category name sits on its header picture, and how it is written.
constexpr QPoint kHeaderTextAt(27, 3);
// Passed through installedFontFamily before use, in composeHeader.
constexpr const char* kHeaderFamily = "Tahoma";
constexpr int kHeaderPoints = 9;

// One wheel notch moves the strip by about two elements.
constexpr int kWheelStripStep = 52;

// Catalogue category names: Basic is the only category that starts open, and Interactive is opened
// again after the search is cleared.
constexpr const char* kInteractive = "Interactive";
constexpr const char* kBasic = "Basic";

// Picture sizes count in design pixels: 96 per inch, like the pictures themselves.
int designPixels(int points)
{
    // Converts points at 72 per inch into 96-per-inch pixels; for example, 9 points gives 9 × 96 /
    // 72 = 12.0, which is 12 pixels.
    return roundHalfToEven(points * 96.0 / 72.0);
}

// Drawn at the screen's density rather than scaled from a picture, so that the glass and the
// cross stay sharp on every screen.
QPixmap searchGlyph(bool clear, qreal ratio)
{
    // The pixmap holds 14 × ratio device pixels but is painted in 14 logical units, so the
    // coordinates below sit in a 14-unit box at any density.
    constexpr int kGlyphSize = 14;
    QPixmap pixmap(QSize(kGlyphSize, kGlyphSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clear cross is darker and slightly heavier than the magnifying glass.
    QPen pen(QColor(clear ? 0x6b7280 : 0x8a94a3), clear ? 1.3 : 1.2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    if (clear) {
        painter.drawLine(QPointF(4.5, 4.5), QPointF(9.5, 9.5));
        painter.drawLine(QPointF(9.5, 4.5), QPointF(4.5, 9.5));
    } else {
        // A ring centred at 6,6 and a handle running diagonally to 11.5 keep the glass inside the
        // 14-unit box.
        painter.drawEllipse(QPointF(6, 6), 3.5, 3.5);
        painter.drawLine(QPointF(8.75, 8.75), QPointF(11.5, 11.5));
    }
    painter.end();
    return pixmap;
}

bool wholeNumber(qreal value)
{
    // True when the value is an integer up to floating-point noise; for example, 2.0 gives true,
    // and 1.5 gives false because it rounds to 2.
    return qFuzzyCompare(value, std::round(value));
}

} // namespace

// --- TItemCategory -------------------------------------------------------------------------

TItemCategory::TItemCategory(TItemToolBar* parentTB, QLabel* groupimage, const QPixmap& bmpOn,
                             const QString& groupname, const QPixmap& bmpOff)
    : parentTB(parentTB), groupimage(groupimage), bmp_on(bmpOn), bmp_off(bmpOff),
      groupname(groupname)
{}

// The label starts on the normal picture and is fixed to that picture's logical size, so a 400×52
// picture at ratio 2 gives a 200×26 label. The returned pointer stays valid as the vector grows,
// because only the unique_ptr moves.
TItemElement* TItemCategory::AddItemElement(QLabel* image, const QPixmap& bmpOn,
                                            const QString& itemname, const QPixmap& bmpOff,
                                            int itemType)
{
    auto element = std::make_unique<TItemElement>();
    element->image = image;
    element->bmp_on = bmpOn;
    element->bmp_off = bmpOff;
    element->itemname = itemname;
    element->itemType = itemType;
    image->setPixmap(bmpOff);
    image->setFixedSize(bmpOff.deviceIndependentSize().toSize());
    elements.push_back(std::move(element));
    return elements.back().get();
}

void TItemCategory::imgCategoryClick()
{
    // Order matters here: the strip must be restacked before UpdateTracker reads its new height.
    Setopened(!Fopened);
    parentTB->RebuildToolbarByVisibility();
    parentTB->UpdateTracker();
    // Closing a category shortens the strip under the thumb: one drag step puts both back in
    // step, exactly as if the thumb had been nudged.
    parentTB->scrollStep(1, parentTB->m_grabY);
}

// Changes only the flag and the header picture; elements appear or vanish only when the caller
// restacks the strip. The header is composed afresh on each call.
void TItemCategory::Setopened(bool value)
{
    Fopened = value;
    groupimage->setPixmap(parentTB->composeHeader(value ? bmp_on : bmp_off, groupname));
}

// A category with no elements, or none that pass the search, counts as not visible, and
// RebuildToolbarByVisibility hides its header as well.
bool TItemCategory::visible() const
{
    return std::any_of(elements.begin(), elements.end(),
                       [](const auto& element) { return element->visible; });
}

// --- TItemToolBar --------------------------------------------------------------------------

TItemToolBar::TItemToolBar(QWidget* parent) : QWidget(parent)
{
    // Build order matters: the search row, both panels and the track pieces must exist before
    // buildFromCatalogue and the layout calls at the end of the constructor use them.
    setObjectName(QStringLiteral("ItemToolBar"));
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(0xf3f4f7));
    setPalette(look);

    m_searchFrame = new QFrame(this);
    m_searchFrame->setObjectName(QStringLiteral("ToolboxSearch"));
    // The active rule applies once eventFilter sets the dynamic property and re-polishes the
    // frame.
    m_searchFrame->setStyleSheet(QStringLiteral(
        "#ToolboxSearch { background: #ffffff; border: 1px solid #c9d1dc; border-radius: 5px; }"
        "#ToolboxSearch[active=\"true\"] { border: 1px solid #3566d6; }"
        "#ToolboxSearch QLineEdit { border: none; background: transparent; padding: 0; }"
        "#ToolboxSearch QToolButton { border: none; background: transparent; }"
        "#ToolboxSearch QToolButton:hover { background: #eef1f5; border-radius: 9px; }"));
    auto* searchRow = new QHBoxLayout(m_searchFrame);
    searchRow->setContentsMargins(7, 0, 4, 0);
    searchRow->setSpacing(5);
    auto* glass = new QLabel(m_searchFrame);
    glass->setPixmap(searchGlyph(false, devicePixelRatioF()));
    searchRow->addWidget(glass);
    m_searchBox = new QLineEdit(QString::fromLatin1(kSearchPrompt), m_searchFrame);
    m_searchBox->setObjectName(QStringLiteral("ToolboxSearchBox"));
    m_searchBox->setFrame(false);
    // Taking the focus empties the box; a window that hands its first focus to the toolbox
    // would show an empty box instead of the prompt, so only a click enters it.
    m_searchBox->setFocusPolicy(Qt::ClickFocus);
    searchRow->addWidget(m_searchBox, 1);
    m_clearButton = new QToolButton(m_searchFrame);
    m_clearButton->setObjectName(QStringLiteral("ToolboxSearchClear"));
    m_clearButton->setIcon(QIcon(searchGlyph(true, devicePixelRatioF())));
    m_clearButton->setIconSize(QSize(14, 14));
    m_clearButton->setFixedSize(QSize(18, 18));
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setToolTip(QStringLiteral("Clear the search"));
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->hide();
    searchRow->addWidget(m_clearButton);
    // Recorded after the prompt is in the box and before textChanged is connected, so the initial
    // prompt never counts as an edit.
    m_previousSearch = m_searchBox->text();
    m_searchBox->installEventFilter(this);
    // textChanged also fires for setText from clearSearch and the focus handlers; searchTextEdited
    // drops any text that equals the previous one.
    connect(m_searchBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        guarded(kSearchCallSite, [&] { searchTextEdited(text); });
    });
    connect(m_clearButton, &QToolButton::clicked, this,
            [this] { guarded(kClearCallSite, [&] { clearSearch(); }); });
    showSearchLook();

    // MainPanel is the window onto the strip: ToolsPanel, its child, scrolls by moving to negative
    // y, and its parent clips it.
    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    MainPanel->setAutoFillBackground(true);
    QPalette stripLook = MainPanel->palette();
    stripLook.setColor(QPalette::Window, Qt::white);
    MainPanel->setPalette(stripLook);
    ToolsPanel = new QWidget(MainPanel);
    ToolsPanel->setObjectName(QStringLiteral("ToolsPanel"));

    m_track = new QWidget(this);
    m_track->setObjectName(QStringLiteral("ScrollTrack"));
    uScrollTop = new QLabel(m_track);
    uScrollMid = new QLabel(m_track);
    uScrollBot = new QLabel(m_track);
    ScrollerImg = new QLabel(m_track);
    ScrollerImg->setObjectName(QStringLiteral("ScrollerImg"));
    uScrollTop->setPixmap(picture(kThumbTopPicture, QSize(kTrackWidth, kCapHeight), QString()));
    uScrollBot->setPixmap(picture(kThumbBottomPicture, QSize(kTrackWidth, kCapHeight), QString()));
    // The middle piece stretches to whatever height UpdateTracker gives it.
    uScrollMid->setScaledContents(true);
    uScrollMid->setPixmap(picture(kThumbMiddlePicture, QSize(kTrackWidth, 8), QString()));
    // The three pictures are the thumb's: a pill on the track colour. The track itself shows
    // only that colour, so that the thumb stands out on it.
    for (QLabel* piece : {uScrollTop, uScrollMid, uScrollBot}) {
        // Each piece becomes a solid fill of its own top-left pixel's colour at the same size and
        // density. The thumb still gets the unaltered pictures, because picture() returns them
        // from its cache.
        QPixmap groove(piece->pixmap().size());
        groove.setDevicePixelRatio(piece->pixmap().devicePixelRatio());
        groove.fill(piece->pixmap().toImage().pixelColor(0, 0));
        piece->setPixmap(groove);
    }
    // The thumb is watched for dragging, and the groove's middle for clicks that jump the thumb.
    ScrollerImg->installEventFilter(this);
    uScrollMid->installEventFilter(this);

    // UpdateTracker comes last because it reads the panel heights that placePanels and
    // RebuildToolbarByVisibility set.
    buildFromCatalogue();
    placePanels();
    RebuildToolbarByVisibility();
    UpdateTracker();
}

TItemToolBar::~TItemToolBar() = default;

// Codes the catalogue cannot resolve are skipped, so a category can end up empty and then never
// shows its header.
void TItemToolBar::buildFromCatalogue()
{
    for (const TToolboxCategory& group : ItemCatalogue::categories()) {
        auto* header = new QLabel(ToolsPanel);
        header->setCursor(Qt::PointingHandCursor);
        // Every header shares the same two pictures; the category's name is painted on top in
        // composeHeader.
        TItemCategory* category =
            addGroup(header, picture(kHeaderOpenPicture, kHeaderSize, QString()), group.name,
                     picture(kHeaderClosedPicture, kHeaderSize, QString()));
        for (int code : group.kinds) {
            const TItemKind* kind = ItemCatalogue::kind(code);
            if (!kind)
                continue;
            auto* image = new QLabel(ToolsPanel);
            image->setCursor(Qt::PointingHandCursor);
            image->setToolTip(kind->toolboxLabel);
            image->installEventFilter(this);
            // If an element's picture is missing, its label is drawn on a plain tile, so the entry
            // still shows its name.
            category->AddItemElement(
                image, picture(kind->highlightPicture, kElementSize, kind->toolboxLabel),
                kind->toolboxLabel, picture(kind->normalPicture, kElementSize, kind->toolboxLabel),
                code);
        }
    }
}

TItemCategory* TItemToolBar::addGroup(QLabel* groupimage, const QPixmap& bmpOn, const QString& name,
                                      const QPixmap& bmpOff)
{
    auto category = std::make_unique<TItemCategory>(this, groupimage, bmpOn, name, bmpOff);
    // Header labels take the closed picture's logical size and are watched by this toolbar for
    // clicks.
    groupimage->setFixedSize(bmpOff.deviceIndependentSize().toSize());
    groupimage->installEventFilter(this);
    category->Setopened(name == QLatin1String(kBasic));
    Categories.push_back(std::move(category));
    return Categories.back().get();
}

// Caches by number, so fallbackSize and fallbackLabel matter only on the first request for a
// number; later requests get the cached pixmap whatever they pass.
QPixmap TItemToolBar::picture(int number, const QSize& fallbackSize, const QString& fallbackLabel)
{
    auto found = m_pictures.find(number);
    if (found != m_pictures.end())
        return found->second;
    // The pictures are plain opaque bitmaps; whatever transparency a file carries is dropped.
    const QImage image = binPicture(number, devicePixelRatioF());
    QPixmap result;
    if (!image.isNull()) {
        result = QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB888));
    } else {
        // A missing picture still leaves a usable entry rather than a hole in the column.
        result = QPixmap(fallbackSize);
        result.fill(QColor(0xeef1f5));
        if (!fallbackLabel.isEmpty()) {
            QPainter painter(&result);
            painter.setPen(QColor(0x1f2937));
            // The fallback text starts 32 pixels in and is vertically centred.
            painter.drawText(result.rect().adjusted(32, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             fallbackLabel);
        }
    }
    m_pictures.emplace(number, result);
    return result;
}

// For example, at screen ratio 1.5 over a picture of ratio 2, 1.5 / 2 = 0.75 is not whole, so
// smoothing is on; at ratio 2 over a 1× picture it is off. The name is clipped to the area right
// of and below 27,3, which is 173×19 on a 200×22 header.
QPixmap TItemToolBar::composeHeader(const QPixmap& base, const QString& name) const
{
    // Composed at the screen's density so that the name stays sharp where the picture itself is
    // scaled up.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    const QSize size = base.deviceIndependentSize().toSize();
    QPixmap result(size * ratio);
    result.setDevicePixelRatio(ratio);
    QPainter painter(&result);
    // Smoothing a picture that is doubled only blurs it; it helps where a pixel of the picture
    // falls between pixels of the screen.
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          !wholeNumber(ratio / base.devicePixelRatio()));
    painter.drawPixmap(QRect(QPoint(0, 0), size), base);
    QFont font(installedFontFamily(QString::fromLatin1(kHeaderFamily)));
    font.setPixelSize(designPixels(kHeaderPoints));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(kHeaderTextAt, QSize(size.width() - kHeaderTextAt.x(),
                                                size.height() - kHeaderTextAt.y())),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    painter.end();
    return result;
}

// Linear search that returns the first category with the name, or nullptr.
TItemCategory* TItemToolBar::category(const QString& groupname) const
{
    for (const auto& category : Categories)
        if (category->groupname == groupname)
            return category.get();
    return nullptr;
}

// Searches every category in order and returns the first element with that label, or nullptr.
TItemElement* TItemToolBar::element(const QString& itemname) const
{
    for (const auto& category : Categories)
        for (const auto& element : category->elements)
            if (element->itemname == itemname)
                return element.get();
    return nullptr;
}

// Stacks from y = 0 in catalogue order. For example, an open category with a 22-pixel header and
// three visible 26-pixel elements, followed by a closed category with a match, gives 22 + 78 + 22
// = 122.
void TItemToolBar::RebuildToolbarByVisibility()
{
    int y = 0;
    for (const auto& category : Categories) {
        const bool headerShown = category->visible();
        category->groupimage->setVisible(headerShown);
        if (headerShown) {
            category->groupimage->move(0, y);
            y += category->groupimage->height();
        }
        for (const auto& element : category->elements) {
            const bool shown = element->visible && category->opened();
            if (shown) {
                element->image->move(0, y);
                y += element->image->height();
            } else {
                // A hidden element gets no leave event; it must not come back highlighted.
                element->image->setPixmap(element->bmp_off);
            }
            element->image->setVisible(shown);
        }
    }
    // The strip keeps its full width even when MainPanel is narrower; the panel clips it.
    ToolsPanel->resize(kStripWidth, y);
}

// Matching is case-insensitive, with both sides upper-cased, and only the search text is trimmed;
// for example, "but" matches "Button". Text equal to the prompt in any case changes nothing. Empty
// text shows every element and opens nothing. A non-empty text opens each category with a match
// but never closes one; a category without a match stays hidden because its header follows
// visible().
void TItemToolBar::SetVisibilityByTextMatch(const QString& text)
{
    const QString wanted = text.toUpper().trimmed();
    if (wanted == QString::fromLatin1(kSearchPrompt).toUpper())
        return;
    for (const auto& category : Categories) {
        for (const auto& element : category->elements)
            element->visible = wanted.isEmpty() || element->itemname.toUpper().contains(wanted);
        if (!wanted.isEmpty() && category->visible())
            category->Setopened(true);
    }
}

// Resets every element to visible, so the next restack shows only the closed headers.
void TItemToolBar::CloseAllCategories()
{
    for (const auto& category : Categories) {
        for (const auto& element : category->elements)
            element->visible = true;
        category->Setopened(false);
    }
}

void TItemToolBar::UpdateTracker()
{
    // The visible area and the strip's height decide the thumb's size and whether it is shown at
    // all.
    const int visibleHeight = MainPanel->height();
    const int stripHeight = ToolsPanel->height();
    // The track runs the whole height of the visible area, so the thumb's share of it is the
    // visible share of the strip.
    const int topCap = qRound(uScrollTop->pixmap().deviceIndependentSize().height());
    const int bottomCap = qRound(uScrollBot->pixmap().deviceIndependentSize().height());
    // Clamped at zero so that a track shorter than its two caps gives an empty middle rather than
    // a negative height.
    const int middle = std::max(0, m_track->height() - topCap - bottomCap);
    uScrollTop->setGeometry(0, 0, kTrackWidth, topCap);
    uScrollMid->setGeometry(0, topCap, kTrackWidth, middle);
    uScrollBot->setGeometry(0, topCap + middle, kTrackWidth, bottomCap);

    m_thumbHeight =
        thumbHeight(uScrollTop->height(), middle, uScrollBot->height(), visibleHeight, stripHeight);
    const bool shown = thumbShown(m_thumbHeight, stripHeight);
    for (QWidget* piece : {static_cast<QWidget*>(ScrollerImg), static_cast<QWidget*>(uScrollTop),
                           static_cast<QWidget*>(uScrollMid), static_cast<QWidget*>(uScrollBot)})
        piece->setVisible(shown);
    if (!shown) {
        // Nothing to scroll: the strip belongs at the top, wherever the thumb was left.
        m_thumbTop = 0;
        ToolsPanel->move(0, 0);
        return;
    }

    // The thumb is composed afresh: the middle stretched over it all, the caps on its ends.
    const QPixmap top = picture(kThumbTopPicture, QSize(kTrackWidth, kCapHeight), QString());
    const QPixmap mid = picture(kThumbMiddlePicture, QSize(kTrackWidth, 8), QString());
    const QPixmap bottom = picture(kThumbBottomPicture, QSize(kTrackWidth, kCapHeight), QString());
    // Composed at the screen's density, so that pictures drawn for it keep their sharpness.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    // The middle picture is stretched over the whole thumb first, and the caps are then drawn over
    // its two ends; each is drawn from its full source rect, so drawing stays at the pictures'
    // density.
    QPixmap thumb(QSize(kTrackWidth, m_thumbHeight) * ratio);
    thumb.setDevicePixelRatio(ratio);
    thumb.fill(Qt::transparent);
    QPainter painter(&thumb);
    const QSizeF topSize = top.deviceIndependentSize();
    const QSizeF bottomSize = bottom.deviceIndependentSize();
    painter.drawPixmap(QRectF(0, 0, kTrackWidth, m_thumbHeight), mid, mid.rect());
    painter.drawPixmap(QRectF(QPointF(0, 0), topSize), top, top.rect());
    painter.drawPixmap(QRectF(QPointF(0, m_thumbHeight - bottomSize.height()), bottomSize), bottom,
                       bottom.rect());
    painter.end();
    ScrollerImg->setPixmap(thumb);
    // A strip that changed height keeps its thumb where it was, as far as the track allows.
    m_thumbTop = thumbTopAfterDrag(m_thumbTop, 0, 0, m_thumbHeight, 0, topCap + middle + bottomCap);
    // Raised so the thumb sits above the groove pieces, which are siblings on the same track.
    ScrollerImg->setGeometry(0, m_thumbTop, kTrackWidth, m_thumbHeight);
    ScrollerImg->raise();
    placeStripForThumb();
}

// A hidden thumb means the strip fits, so the strip is pinned to the top. Otherwise the thumb is
// limited to the range from the top piece's y to one past the bottom piece's last row, because
// QRect::bottom is inclusive.
void TItemToolBar::scrollStep(int pointerY, int grabY)
{
    if (!ScrollerImg->isVisibleTo(this)) {
        ToolsPanel->move(0, 0);
        return;
    }
    m_thumbTop = thumbTopAfterDrag(m_thumbTop, pointerY, grabY, m_thumbHeight, uScrollTop->y(),
                                   uScrollBot->geometry().bottom() + 1);
    ScrollerImg->move(0, m_thumbTop);
    placeStripForThumb();
}

// Derives the strip's offset only from the thumb's current place, so every thumb move must be
// followed by this call.
void TItemToolBar::placeStripForThumb()
{
    ToolsPanel->move(0,
                     stripTopForThumb(ToolsPanel->height(), MainPanel->height(), m_thumbTop,
                                      uScrollTop->height(), uScrollMid->height(), m_thumbHeight));
}

// For example, a width of 216 gives a 200-pixel strip, a width of 150 gives 134, and anything at
// or below 16 gives 0; the area below the 40-pixel search band takes the rest of the height.
void TItemToolBar::placePanels()
{
    const int stripWidth =
        std::clamp(width() - kTrackGap - kTrackWidth - kRightMargin, 0, kStripWidth);
    // The search box spans exactly the list under it, so that both end at one line.
    m_searchFrame->setGeometry(0, kSearchMargin, stripWidth, kSearchHeight);
    const int top = kSearchMargin + kSearchHeight + kSearchMargin;
    const int height = std::max(0, this->height() - top);
    MainPanel->setGeometry(0, top, stripWidth, height);
    m_track->setGeometry(stripWidth + kTrackGap, top, kTrackWidth, height);
}

QSize TItemToolBar::sizeHint() const
{
    // The preferred size is 216 × 480, enough for the full strip, the gap, the track and the
    // margin.
    return {kStripWidth + kTrackGap + kTrackWidth + kRightMargin, 480};
}

QSize TItemToolBar::minimumSizeHint() const
{
    // The minimum size keeps the full width but allows a height of just 120.
    return {kStripWidth + kTrackGap + kTrackWidth + kRightMargin, 120};
}

void TItemToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panels are placed first, because UpdateTracker reads the heights of MainPanel and the
    // track.
    placePanels();
    UpdateTracker();
}

void TItemToolBar::wheelEvent(QWheelEvent* event)
{
    guarded(kThumbCallSite, [&] {
        // hidden is how far the strip overflows the visible area, and room is how far the thumb
        // can travel; either being zero or less means there is nothing to scroll.
        const int hidden = ToolsPanel->height() - MainPanel->height();
        const int room = uScrollTop->height() + uScrollMid->height() - m_thumbHeight;
        if (!ScrollerImg->isVisibleTo(this) || hidden <= 0 || room <= 0)
            return;
        // The wheel moves the thumb, which moves the strip, so that both stay in step.
        const double notches = event->angleDelta().y() / 120.0;
        // Wheel distance in strip pixels, converted to thumb pixels. For example, one notch down
        // (delta −120) with room 100 and hidden 400 gives 52 × 100 / 400 = 13 pixels of thumb.
        const double thumbMove = -notches * kWheelStripStep * room / hidden;
        int step = roundHalfToEven(thumbMove);
        // A move that rounds to zero still moves by one pixel, so a notch is never lost on a long
        // strip.
        if (step == 0 && thumbMove != 0.0)
            step = thumbMove > 0 ? 1 : -1;
        // With a grab point of 0, a pointer at step moves the thumb by step.
        scrollStep(step, 0);
    });
    // Accepted even when nothing scrolled, so the wheel does not pass on to the parent.
    event->accept();
}

void TItemToolBar::relayout()
{
    // The categories stay open or closed as the user left them; only their places are
    // worked out again.
    guarded(kRelayoutCallSite, [&] {
        RebuildToolbarByVisibility();
        UpdateTracker();
    });
}

void TItemToolBar::relayoutAfterStartup()
{
    // Does exactly the same work as relayout, once the window has its final size.
    relayout();
}

// --- search --------------------------------------------------------------------------------

void TItemToolBar::searchTextEdited(const QString& text)
{
    // Also reached from the setText calls in clearSearch and the focus handlers; an unchanged text
    // stops here.
    if (text == m_previousSearch)
        return;
    m_previousSearch = text;
    showSearchLook();
    if (text.isEmpty()) {
        // Emptying the box is not a search: what was found stays until the box is cleared.
        m_clearButton->hide();
        return;
    }
    // The prompt itself goes on to SetVisibilityByTextMatch, which ignores it, so the strip is
    // only laid out again.
    m_clearButton->setVisible(text != QLatin1String(kSearchPrompt));
    SetVisibilityByTextMatch(text);
    RebuildToolbarByVisibility();
    UpdateTracker();
}

// setText fires searchTextEdited straight away with the prompt. The focus then leaves the box,
// which already holds the prompt. After everything is closed, clicking Interactive toggles it from
// closed to open and runs its own relayout and thumb step.
void TItemToolBar::clearSearch()
{
    m_clearButton->hide();
    m_searchBox->setText(QString::fromLatin1(kSearchPrompt));
    if (m_clearFocusTarget)
        m_clearFocusTarget->setFocus(Qt::OtherFocusReason);
    else
        m_searchBox->clearFocus();
    CloseAllCategories();
    RebuildToolbarByVisibility();
    UpdateTracker();
    if (TItemCategory* interactive = category(QString::fromLatin1(kInteractive)))
        interactive->imgCategoryClick();
}

void TItemToolBar::showSearchLook()
{
    // The prompt is text, not a placeholder, so it is dimmed by hand.
    const bool prompt = m_searchBox->text() == QLatin1String(kSearchPrompt);
    QPalette look = m_searchBox->palette();
    look.setColor(QPalette::Text, prompt ? QColor(0x8a94a3) : QColor(0x1f2937));
    m_searchBox->setPalette(look);
}

// --- pointer and focus ---------------------------------------------------------------------

bool TItemToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // The prompt leaves on focus-in and returns on focus-out only if the box is still empty;
    // returning false lets the line edit handle the focus change itself. Emptying the box on
    // focus-in reaches searchTextEdited as empty text, which keeps the current filter.
    if (watched == m_searchBox) {
        if (event->type() == QEvent::FocusIn) {
            guarded(kSearchCallSite, [&] {
                if (m_searchBox->text() == QLatin1String(kSearchPrompt))
                    m_searchBox->clear();
                m_searchFrame->setProperty("active", true);
                m_searchFrame->style()->polish(m_searchFrame);
            });
        } else if (event->type() == QEvent::FocusOut) {
            guarded(kSearchCallSite, [&] {
                if (m_searchBox->text().isEmpty())
                    m_searchBox->setText(QString::fromLatin1(kSearchPrompt));
                m_searchFrame->setProperty("active", false);
                m_searchFrame->style()->polish(m_searchFrame);
            });
        }
        return false;
    }
    // Every other watched label goes through handlePointer; events it does not consume fall back
    // to the base filter.
    bool handled = false;
    guarded(kThumbCallSite, [&] { handled = handlePointer(watched, event); });
    return handled || QWidget::eventFilter(watched, event);
}

bool TItemToolBar::handlePointer(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool isMouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                         type == QEvent::MouseMove;
    const auto* mouse = isMouse ? static_cast<const QMouseEvent*>(event) : nullptr;
    // button() is NoButton for moves, so a drag is tracked through m_dragging rather than through
    // the button.
    const bool leftButton = mouse && mouse->button() == Qt::LeftButton;

    if (watched == ScrollerImg) {
        if (event->type() == QEvent::MouseButtonPress && leftButton) {
            m_dragging = true;
            // The grab point is in thumb coordinates; later moves pass the pointer in the same
            // coordinates, so the thumb follows the pointer and keeps the grabbed spot under it.
            m_grabY = int(mouse->position().y());
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging) {
            scrollStep(int(mouse->position().y()), m_grabY);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && leftButton) {
            m_dragging = false;
            return true;
        }
        return false;
    }
    if (watched == uScrollMid) {
        if (event->type() == QEvent::MouseButtonPress && leftButton) {
            // The click is converted to track coordinates, and the thumb moves as a drag from its
            // top to that point would move it, within the track's limits. For example, with the
            // thumb top at 20, a click at 120 asks for a step of 100.
            const int clickY = uScrollMid->y() + int(mouse->position().y());
            scrollStep(clickY - m_thumbTop, 0);
            return true;
        }
        return false;
    }

    // A click counts only when the press and the release land on the same label and the release
    // falls inside it, so dragging off a header or an element cancels the click.
    for (const auto& category : Categories) {
        if (watched == category->groupimage) {
            if (event->type() == QEvent::MouseButtonPress && leftButton) {
                m_pressed = watched;
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease && leftButton) {
                const bool click = m_pressed == watched && category->groupimage->rect().contains(
                                                               mouse->position().toPoint());
                m_pressed = nullptr;
                if (click)
                    guarded(kHeaderClickCallSite, [&] { category->imgCategoryClick(); });
                return true;
            }
            return false;
        }
        for (const auto& element : category->elements) {
            if (watched != element->image)
                continue;
            switch (event->type()) {
            // Hover returns false, so the label still receives its own enter and leave events.
            case QEvent::Enter:
                guarded(kHoverCallSite, [&] { element->image->setPixmap(element->bmp_on); });
                return false;
            case QEvent::Leave:
                guarded(kHoverCallSite, [&] { element->image->setPixmap(element->bmp_off); });
                return false;
            case QEvent::MouseButtonPress:
                // Other buttons pass through untouched, and so does the release matching them.
                if (!leftButton)
                    return false;
                m_pressed = watched;
                return true;
            case QEvent::MouseButtonRelease: {
                if (!leftButton)
                    return false;
                const bool click = m_pressed == watched &&
                                   element->image->rect().contains(mouse->position().toPoint());
                m_pressed = nullptr;
                if (click) {
                    const int itemType = element->itemType;
                    guarded(kElementClickCallSite, [&] { Q_EMIT placementRequested(itemType); });
                }
                return true;
            }
            default:
                return false;
            }
        }
    }
    return false;
}

} // namespace kivo

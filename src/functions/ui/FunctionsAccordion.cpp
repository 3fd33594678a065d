/*
 * Draws an accordion of category headers in a scroll area. Each header toggles its category, and
 * opening a category lays out one EntryBand per sub-button beneath it. setCategories replaces the
 * headers. A header click runs toggle inside guarded, and toggle closes every category before
 * opening another, so the layout holds one open category at most. placeHeaders pushes the headers
 * after the open one down by its bands' height and resizes the content. A band click makes its
 * line the bold one, which is kept in m_boldLine across reopening, and emits entryChosen with the
 * line and the band's position. Header pictures are read from data files, with a plain fill when
 * they are missing, and cached.
 */
#include "functions/ui/FunctionsAccordion.h"

#include "platform/Folders.h"
#include "reporting/Guard.h"

#include <QEnterEvent>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kivo {

namespace {

// Fixed categories get a caption size in pixels; item categories get one in points.
const QColor kCaptionColour(0x00, 0x66, 0x97);
const QColor kEntryColour(0x4F, 0x4F, 0x4F);
const QColor kBandHover(0xFB, 0xFB, 0xFB);
constexpr int kFixedCaptionPixels = 17;
constexpr int kItemCaptionPoints = 13;
constexpr int kEntryPoints = 10;
constexpr int kCaptionLeft = 18;
constexpr int kEntryLeft = 20;
constexpr int kEntryTop = 12;
constexpr int kChevronRoom = 40; // the pictures draw their chevron at the right end

// Fallback picture: any ratio above 1 (1.25 as well as 2) paints at double size with device pixel
// ratio 2, so it still covers the header's logical size.
QImage plainHeader(bool open, qreal ratio)
{
    const int scale = ratio > 1.0 ? 2 : 1;
    QImage image(FunctionsAccordion::kHeaderWidth * scale,
                 FunctionsAccordion::kHeaderHeight * scale, QImage::Format_RGB32);
    image.fill(open ? QColor(0xE6, 0xEE, 0xF6) : QColor(0xF1, 0xF4, 0xF8));
    image.setDevicePixelRatio(scale);
    return image;
}

QImage loadedPicture(const QString& base, qreal ratio)
{
    if (ratio > 1.0) {
        QImage sharp(Folders::dataFile(base + QStringLiteral("@2x.png")));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QImage(Folders::dataFile(base + QStringLiteral(".png")));
}

} // namespace

QImage categoryHeaderPicture(bool open, qreal ratio)
{
    // Every header paints one of two pictures; reading them once keeps opening fast.
    static QHash<int, QImage> cache;
    // The key joins the open bit and the sharpness bit: closed at ratio 1 gives 0, open at ratio 2
    // gives 3. So at most four pictures are kept.
    const int key = (open ? 1 : 0) + (ratio > 1.0 ? 2 : 0);
    auto found = cache.find(key);
    if (found != cache.end())
        return *found;
    QImage picture = loadedPicture(
        open ? QStringLiteral("fnheader-open") : QStringLiteral("fnheader-closed"), ratio);
    // The plain fallback is cached too, so missing files are not looked for again.
    if (picture.isNull())
        picture = plainHeader(open, ratio);
    cache.insert(key, picture);
    return picture;
}

// --- header -----------------------------------------------------------------------------------

CategoryHeader::CategoryHeader(const QString& caption, bool fixed, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("categoryHeader"));
    setFixedSize(FunctionsAccordion::kHeaderWidth, FunctionsAccordion::kHeaderHeight);
    setCursor(Qt::PointingHandCursor);
    m_caption = new QLabel(caption, this);
    QFont font(QStringLiteral("Times New Roman"));
    // fixed is true for the first kFixedCategoryCount categories, as setCategories passes it.
    if (fixed)
        font.setPixelSize(kFixedCaptionPixels);
    else
        font.setPointSize(kItemCaptionPoints);
    m_caption->setFont(font);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, kCaptionColour);
    m_caption->setPalette(palette);
    m_caption->setCursor(Qt::PointingHandCursor);
    // The caption must not swallow clicks or hovering meant for the header.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The caption is centred vertically. Its width leaves kCaptionLeft on the left and
    // kChevronRoom on the right: the header width minus 58.
    const int captionHeight = m_caption->sizeHint().height();
    const int captionWidth = width() - kCaptionLeft - kChevronRoom;
    m_caption->setGeometry(kCaptionLeft, std::max(0, (height() - captionHeight) / 2), captionWidth,
                           captionHeight);
    // Long window and item names end in an ellipsis; the whole caption is in the tooltip.
    m_caption->setText(QFontMetrics(font).elidedText(caption, Qt::ElideRight, captionWidth));
    setToolTip(caption);
}

void CategoryHeader::setOpen(bool open)
{
    // A repaint is needed to switch between the open and the closed picture.
    m_open = open;
    update();
}

bool CategoryHeader::captionUnderlined() const
{
    return m_caption->font().underline();
}

void CategoryHeader::setUnderlined(bool underlined)
{
    QFont font = m_caption->font();
    font.setUnderline(underlined);
    m_caption->setFont(font);
}

void CategoryHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The cached picture is scaled to the header's rectangle.
    painter.drawImage(rect(), categoryHeaderPicture(m_open, devicePixelRatioF()));
}

void CategoryHeader::enterEvent(QEnterEvent*)
{
    setUnderlined(true);
}

void CategoryHeader::leaveEvent(QEvent*)
{
    setUnderlined(false);
}

void CategoryHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the header counts, so pressing and then dragging off it does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// --- band -------------------------------------------------------------------------------------

EntryBand::EntryBand(const QString& caption, int line, int position, QWidget* parent)
    : QFrame(parent), m_line(line), m_position(position)
{
    setObjectName(QStringLiteral("entryBand"));
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    fill(Qt::white);
    // The full caption is kept so that setBold can elide it again for the current width and
    // weight.
    m_text = caption;
    m_caption = new QLabel(caption, this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(kEntryPoints);
    m_caption->setFont(font);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, kEntryColour);
    m_caption->setPalette(palette);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label sits at a fixed offset; setBold later sizes it to the room left.
    m_caption->move(kEntryLeft - 2, kEntryTop);
    setToolTip(caption);
}

void EntryBand::fill(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    // The outline in the button-face colour.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Button));
    setPalette(palette);
}

void EntryBand::setBold(bool bold)
{
    QFont font = m_caption->font();
    font.setBold(bold);
    m_caption->setFont(font);
    // The room is the band width minus 30, so a width of 300 leaves 270. It depends on width(),
    // which is why open sets the geometry before calling setBold.
    const int room = width() - kEntryLeft - kEntryLeft / 2;
    m_caption->setText(QFontMetrics(font).elidedText(m_text, Qt::ElideRight, room));
    m_caption->resize(std::min(m_caption->sizeHint().width(), room),
                      m_caption->sizeHint().height());
}

bool EntryBand::isBold() const
{
    return m_caption->font().bold();
}

void EntryBand::enterEvent(QEnterEvent*)
{
    // Hovering swaps the background; leaving restores white.
    m_hovered = true;
    fill(kBandHover);
}

void EntryBand::leaveEvent(QEvent*)
{
    m_hovered = false;
    fill(Qt::white);
}

void EntryBand::mouseReleaseEvent(QMouseEvent* event)
{
    // As with the header, a release outside the band is ignored.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// --- accordion --------------------------------------------------------------------------------

FunctionsAccordion::FunctionsAccordion(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("FunctionsAccordion"));
    // The content is not resized by the scroll area; updateContentHeight sizes it by hand. The
    // fixed width is two margins, the header width and the scroll bar width.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("accordionContent"));
    m_content->resize(kLeft * 2 + kHeaderWidth, kTop);
    setWidget(m_content);
    setFixedWidth(kLeft * 2 + kHeaderWidth + verticalScrollBar()->sizeHint().width());
}

void FunctionsAccordion::setCategories(std::vector<TButtonItem> categories,
                                       const QStringList& captions)
{
    // The old categories are closed while their headers still exist, because close calls setOpen
    // on the header and deletes the bands.
    closeAll();
    for (CategoryHeader* header : m_headers)
        delete header;
    m_headers.clear();
    m_categories = std::move(categories);
    m_captions = captions;
    for (size_t k = 0; k < m_categories.size(); ++k) {
        auto* header = new CategoryHeader(m_categories[k].Caption,
                                          static_cast<int>(k) < kFixedCategoryCount, m_content);
        const int index = static_cast<int>(k);
        // The index is captured by value, so each header toggles its own category.
        connect(header, &CategoryHeader::clicked, this,
                [this, index] { guarded(kToggleCallSite, [&] { toggle(index); }); });
        header->show();
        m_headers.push_back(header);
    }
    placeHeaders();
}

CategoryHeader* FunctionsAccordion::header(int k) const
{
    // Returns null for an index out of range.
    return k >= 0 && static_cast<size_t>(k) < m_headers.size() ? m_headers[static_cast<size_t>(k)]
                                                               : nullptr;
}

int FunctionsAccordion::openCategory() const
{
    // Returns the first expanded category, or -1 when none is open.
    for (size_t k = 0; k < m_categories.size(); ++k)
        if (m_categories[k].Expanded_)
            return static_cast<int>(k);
    return -1;
}

void FunctionsAccordion::toggle(int k)
{
    if (k < 0 || static_cast<size_t>(k) >= m_categories.size())
        return;
    // Clicking the open category closes it. With category 2 open, clicking 5 closes 2 through
    // closeAll and then opens 5.
    if (m_categories[static_cast<size_t>(k)].Expanded_) {
        close(k);
        return;
    }
    closeAll();
    open(k);
}

void FunctionsAccordion::open(int k)
{
    if (k < 0 || static_cast<size_t>(k) >= m_categories.size())
        return;
    TButtonItem& category = m_categories[static_cast<size_t>(k)];
    if (category.Expanded_)
        return;
    category.Expanded_ = true;
    CategoryHeader* top = m_headers[static_cast<size_t>(k)];
    top->setOpen(true);
    // Hidden while the bands are made, so that forty rows appear in one paint.
    m_content->setUpdatesEnabled(false);
    // Bands stack directly under the header: the i-th band sits at the header's y plus
    // kHeaderHeight plus i band heights, inset by 2 pixels on the left.
    int y = top->y() + kHeaderHeight;
    for (size_t i = 0; i < category.ArrSubButtons.size(); ++i) {
        const int line = category.ArrSubButtons[i].ListBoxIndex;
        // ListBoxIndex selects the caption; QStringList::value gives an empty caption when the
        // index is out of range.
        auto* band = new EntryBand(m_captions.value(line), line, static_cast<int>(i), m_content);
        band->setGeometry(top->x() + 2, y, kHeaderWidth - 2, kBandHeight);
        // The chosen line stays bold when its category is reopened.
        band->setBold(line == m_boldLine);
        connect(band, &EntryBand::clicked, this, [this, band] {
            guarded(kChooseCallSite, [&] {
                setBoldLine(band->line());
                Q_EMIT entryChosen(band->line(), band->position());
            });
        });
        band->show();
        m_bands.push_back(band);
        y += kBandHeight;
    }
    // The content is made tall enough first, so that setValue can scroll the opened header to the
    // top.
    placeHeaders();
    m_content->setUpdatesEnabled(true);
    verticalScrollBar()->setValue(top->y());
}

void FunctionsAccordion::close(int k)
{
    if (k < 0 || static_cast<size_t>(k) >= m_categories.size())
        return;
    TButtonItem& category = m_categories[static_cast<size_t>(k)];
    if (!category.Expanded_)
        return;
    category.Expanded_ = false;
    m_headers[static_cast<size_t>(k)]->setOpen(false);
    // Every band is deleted, not only those of category k, since only the open category has bands.
    for (EntryBand* band : m_bands)
        delete band;
    m_bands.clear();
    placeHeaders();
}

void FunctionsAccordion::closeAll()
{
    for (size_t k = 0; k < m_categories.size(); ++k)
        close(static_cast<int>(k));
}

void FunctionsAccordion::placeHeaders()
{
    const int opened = openCategory();
    // With four entries open, each header after the open one moves down by four band heights from
    // its closedTop position.
    const int shift =
        opened >= 0
            ? static_cast<int>(m_categories[static_cast<size_t>(opened)].ArrSubButtons.size()) *
                  kBandHeight
            : 0;
    for (size_t k = 0; k < m_headers.size(); ++k) {
        const int index = static_cast<int>(k);
        m_headers[k]->move(kLeft, closedTop(index) + (opened >= 0 && index > opened ? shift : 0));
    }
    updateContentHeight();
}

void FunctionsAccordion::updateContentHeight()
{
    // The bottom is the lower of the last header and the last band, raised to leave a full
    // viewport below the opened header, plus a kTop margin.
    int bottom = kTop;
    if (!m_headers.empty())
        bottom = m_headers.back()->y() + kHeaderHeight;
    if (!m_bands.empty())
        bottom = std::max(bottom, m_bands.back()->y() + kBandHeight);
    // Room below the last header so that the opened header can scroll to the top.
    const int opened = openCategory();
    if (opened >= 0)
        bottom =
            std::max(bottom, m_headers[static_cast<size_t>(opened)]->y() + viewport()->height());
    m_content->resize(kLeft * 2 + kHeaderWidth, bottom + kTop);
}

void FunctionsAccordion::setBoldLine(int line)
{
    // The line is stored so that bands created later by open also come up bold.
    m_boldLine = line;
    for (EntryBand* band : m_bands)
        band->setBold(band->line() == line);
}

EntryBand* FunctionsAccordion::bandOfLine(int line) const
{
    // Returns null when the line's band is not shown because its category is closed.
    for (EntryBand* band : m_bands)
        if (band->line() == line)
            return band;
    return nullptr;
}

} // namespace kivo

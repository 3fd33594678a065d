/*
 * Lists the template programs in a folder and lets the user pick one in a modal dialog. readEntry
 * builds each TemplateEntry from a .kivo file and the .txt and .png files of the same base name;
 * listTemplates collects the entries in file name order. The dialog stores each entry on a
 * QListWidget item, keeping the path and description in custom roles, and TemplateRowDelegate
 * paints them. Each change to the search box runs applySearch, which hides the rows that don't
 * match, moves the current row onto a visible one, and updates the empty-result label and the Use
 * button. chosenPath reads only a visible current row, and choose returns it after an accepted
 * exec.
 */
#include "app/ui/TemplateGallery.h"

#include "designer/ui/DialogButtons.h"
#include "platform/Folders.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Custom item roles above Qt::UserRole: the path is read by chosenPath, and the description by the
// delegate and applySearch.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kDescriptionRole = Qt::UserRole + 2;
// The picture box is 176 by 110 pixels, and every row is padded by 8 on each side.
constexpr int kPictureWidth = 176;
constexpr int kPictureHeight = 110;
constexpr int kRowPadding = 8;
constexpr int kGalleryWidth = 640;
constexpr int kGalleryHeight = 560;

// A row of the gallery: the picture on the left, the name in bold and the description below.
class TemplateRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // As wide as the list makes it: the description wraps instead of scrolling sideways.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Each row is 110 + 2 × 8 = 126 pixels high; with uniform item sizes the list uses this
        // hint for every row.
        return {1, kPictureHeight + 2 * kRowPadding};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Starts from the item's own option so that the style draws the selection and hover state
        // for this index.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The frame and selection as the style draws them, without its own text and icon.
        base.text.clear();
        base.icon = QIcon();
        base.features &= ~QStyleOptionViewItem::HasDecoration;
        // Uses the widget's style through base.widget, which this code expects to be set for list
        // views.
        base.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

        painter->save();
        const QRect row =
            option.rect.adjusted(kRowPadding, kRowPadding, -kRowPadding, -kRowPadding);
        const QRect pictureBox(row.topLeft(), QSize(kPictureWidth, kPictureHeight));
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        // Scales the picture to fit the box while keeping its shape, then centres it. For a
        // 352×176 picture the result is 176×88, drawn 11 pixels below the box's top.
        if (!picture.isNull()) {
            const QPixmap scaled =
                picture.scaled(pictureBox.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            const QPoint at = pictureBox.center() - scaled.rect().center();
            painter->drawPixmap(at, scaled);
        }
        painter->setPen(option.palette.color(QPalette::Mid));
        // The frame is drawn even when there is no picture. It is shrunk by one pixel so the
        // 1-pixel pen stays inside the 176×110 box.
        painter->drawRect(pictureBox.adjusted(0, 0, -1, -1));

        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The text starts 176 + 16 pixels to the right of the row's inner left edge and 4 pixels
        // down.
        const QRect textBox = row.adjusted(kPictureWidth + 2 * kRowPadding, 4, 0, 0);
        QFont nameFont = option.font;
        nameFont.setBold(true);
        nameFont.setPointSizeF(nameFont.pointSizeF() * 1.15);
        painter->setFont(nameFont);
        const int nameHeight = QFontMetrics(nameFont).height();
        // Cuts the box down to one line of the name font, so the name sits on the first line.
        painter->drawText(textBox.adjusted(0, 0, 0, -(textBox.height() - nameHeight)),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->setFont(option.font);
        // The description begins 6 pixels below the name and wraps within the rest of the row.
        painter->drawText(textBox.adjusted(0, nameHeight + 6, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(kDescriptionRole).toString());
        painter->restore();
    }
};

TemplateEntry readEntry(const QFileInfo& project)
{
    TemplateEntry entry;
    entry.path = project.absoluteFilePath();
    entry.name = project.completeBaseName();
    // completeBaseName drops only the last suffix, so "a.b.kivo" gives the base ".../a.b" for both
    // side files.
    const QString base = project.absolutePath() + u'/' + project.completeBaseName();
    QFile text(base + QStringLiteral(".txt"));
    if (text.open(QIODevice::ReadOnly)) {
        // Blank lines are skipped, so the first non-blank line is the name and the next two
        // non-blank lines form the description.
        const QStringList lines =
            QString::fromUtf8(text.readAll()).split(u'\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            entry.name = lines.first().trimmed();
        // mid(1, 2) takes at most two lines; a text file with only a name leaves the description
        // empty.
        entry.description = lines.mid(1, 2).join(u'\n').trimmed();
    }
    // The picture is recorded only when the .png is a regular file; whether it can be read is
    // found out later by QPixmap.
    if (QFileInfo(base + QStringLiteral(".png")).isFile())
        entry.picture = base + QStringLiteral(".png");
    return entry;
}

} // namespace

QList<TemplateEntry> listTemplates(const QString& folder)
{
    QList<TemplateEntry> entries;
    // Only plain files matching *.kivo, sorted by name; a missing or empty folder gives an empty
    // list.
    const QFileInfoList projects =
        QDir(folder).entryInfoList({QStringLiteral("*.kivo")}, QDir::Files, QDir::Name);
    for (const QFileInfo& project : projects)
        entries.append(readEntry(project));
    return entries;
}

QString builtInTemplateFolder()
{
    return Folders::dataFile(QStringLiteral("templates"));
}

bool templateMatches(const TemplateEntry& entry, const QString& search)
{
    const QString haystack = entry.name + u' ' + entry.description;
    // Splits the search on runs of whitespace. An empty or all-blank search has no words, so the
    // loop never runs and the result is true. For "red clock", both "red" and "clock" must appear
    // somewhere.
    const QStringList words =
        search.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (!haystack.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

TemplateGallery::TemplateGallery(const QList<TemplateEntry>& entries, QWidget* parent,
                                 const QUrl& onlineList)
    : QDialog(parent), m_count(int(entries.size()))
{
    setObjectName(QStringLiteral("TemplateGallery"));
    setWindowTitle(QStringLiteral("Templates"));
    setModal(true);
    resize(kGalleryWidth, kGalleryHeight);
    // The default opener hands the link to the desktop; tests put their own in its place.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    layout->setSpacing(kDialogSpacing);
    layout->addWidget(new QLabel(
        QStringLiteral("Start from a program that already works: choose one, try it with Run "
                       "Program, then make it your own. The template itself stays as it is."),
        this));
    // itemAt(0) is the introduction label added just above.
    qobject_cast<QLabel*>(layout->itemAt(0)->widget())->setWordWrap(true);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("TemplateSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search templates"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("TemplateList"));
    m_list->setItemDelegate(new TemplateRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const TemplateEntry& entry : entries) {
        // The item text is the name, which applySearch matches against; the tooltip repeats the
        // description.
        auto* row = new QListWidgetItem(entry.name, m_list);
        row->setData(kPathRole, entry.path);
        row->setData(kDescriptionRole, entry.description);
        row->setToolTip(entry.description);
        // A file that cannot be read gives a null pixmap, and the delegate skips drawing it.
        if (!entry.picture.isEmpty())
            row->setData(Qt::DecorationRole, QPixmap(entry.picture));
    }
    layout->addWidget(m_list, 1);

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("TemplateNothingFound"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_use = buttons->addButton(QStringLiteral("&Use this template"), QDialogButtonBox::AcceptRole);
    m_use->setObjectName(QStringLiteral("UseTemplate"));
    m_use->setDefault(true);
    // A HelpRole button emits helpRequested rather than accepted or rejected, so following the
    // link keeps the dialog open.
    if (onlineList.isValid()) {
        QPushButton* online = buttons->addButton(QStringLiteral("More Templates &Online"),
                                                 QDialogButtonBox::HelpRole);
        connect(online, &QPushButton::clicked, this, [this, onlineList] {
            if (openUrl)
                openUrl(onlineList);
        });
    }
    // Accepts only while a visible template is current; otherwise the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!chosenPath().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_search, &QLineEdit::textChanged, this, [this] { applySearch(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { updateUseButton(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (!chosenPath().isEmpty())
            accept();
    });
    // Runs once with an empty search, so the first template starts out chosen and the empty-result
    // label is set.
    applySearch();
    m_search->setFocus();
}

QString TemplateGallery::chosenPath() const
{
    const QListWidgetItem* row = m_list->currentItem();
    // A current row hidden by the search counts as no choice.
    if (row == nullptr || row->isHidden())
        return {};
    return row->data(kPathRole).toString();
}

QStringList TemplateGallery::shownNames() const
{
    QStringList names;
    for (int r = 0; r < m_list->count(); ++r) {
        if (!m_list->item(r)->isHidden())
            names.append(m_list->item(r)->text());
    }
    return names;
}

void TemplateGallery::applySearch()
{
    const QString search = m_search->text();
    QListWidgetItem* firstShown = nullptr;
    for (int r = 0; r < m_list->count(); ++r) {
        QListWidgetItem* row = m_list->item(r);
        // Only the name and description take part in matching, so the path and picture stay empty
        // here.
        const TemplateEntry entry{QString(), row->text(), row->data(kDescriptionRole).toString(),
                                  QString()};
        const bool shown = templateMatches(entry, search);
        row->setHidden(!shown);
        if (shown && firstShown == nullptr)
            firstShown = row;
    }
    // The choice follows the search, so that Enter uses the first template found.
    if (m_list->currentItem() == nullptr || m_list->currentItem()->isHidden())
        m_list->setCurrentItem(firstShown);
    // An empty folder gets its own message naming the folder; a search without result repeats the
    // trimmed search text.
    if (m_count == 0) {
        m_empty->setText(
            QStringLiteral("No templates were found in \"%1\". Reinstalling the builder brings "
                           "them back.")
                .arg(QDir::toNativeSeparators(builtInTemplateFolder())));
    } else if (firstShown == nullptr) {
        m_empty->setText(QStringLiteral("No template matches \"%1\".").arg(search.trimmed()));
    } else {
        m_empty->clear();
    }
    // The label takes up space only while it has something to say.
    m_empty->setVisible(!m_empty->text().isEmpty());
    // Called here as well because currentRowChanged does not fire when the current row stays the
    // same.
    updateUseButton();
}

void TemplateGallery::updateUseButton()
{
    m_use->setEnabled(!chosenPath().isEmpty());
}

QString TemplateGallery::choose(QWidget* parent, const QUrl& onlineList)
{
    // The dialog lives on the stack for the modal exec; Cancel or closing the window gives an
    // empty path.
    TemplateGallery gallery(listTemplates(builtInTemplateFolder()), parent, onlineList);
    if (gallery.exec() != QDialog::Accepted)
        return {};
    return gallery.chosenPath();
}

} // namespace kivo

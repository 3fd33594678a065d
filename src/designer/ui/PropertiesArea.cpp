/*
 * Builds the properties column: three foldable sections (name and type, position and size, and a
 * panel picked by the shown item's kind or by the window) stacked in a scrolling column. refresh
 * copies the current item into the fields and picks the kind panel; when m_state.CurrentItemIndex
 * is negative it shows the current window instead. refresh runs once at construction and again on
 * every propertiesChanged signal from the surface. Edits flow the other way: the number fields and
 * arrows write through onValue, and the name field through onNameEdited and applyName, each
 * opening a change on the surface before the model is touched.
 */
#include "designer/ui/PropertiesArea.h"

#include "designer/ItemCatalogue.h"
#include "designer/ItemNames.h"
#include "designer/WindowList.h"
#include "designer/ui/ArrowButton.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/NumberField.h"
#include "designer/ui/panels/KindPanel.h"
#include "functions/ProjectReferences.h"
#include "reporting/Guard.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kValueCallSite = 3311;
constexpr int kNameCallSite = 3403;
constexpr int kSectionCallSite = 3650;

constexpr int kSectionButtonHeight = 30;
constexpr int kSideMargin = 10;

// A grey caption that spans both grid columns; the geometry block uses it for "Position" and
// "Size".
QLabel* blockTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #6b7280; padding-top: 4px;"));
    return label;
}

// A section's header: a chevron that points down while the section is open and right while it
// is folded, then the section's title. The chevron is drawn rather than taken from a picture so
// that it stays sharp at every screen density.
class SectionButton : public QAbstractButton
{
public:
    // Checked means open, so every section starts open. The toggled signal is only connected later
    // in addSection, so this setChecked does not reach setSectionExpanded.
    SectionButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setChecked(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(title);
        setFixedHeight(kSectionButtonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        // The left margin kTitleAt (26) keeps the title clear of the chevron, which paintEvent
        // draws between x 11 and 19.
        row->setContentsMargins(kTitleAt, 0, kSideMargin, 0);
        m_title = new QLabel(title, this);
        // The whole header is the button, the title included.
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = m_title->font();
        font.setBold(true);
        m_title->setFont(font);
        m_title->setStyleSheet(QStringLiteral("color: #1f2937;"));
        row->addWidget(m_title);
    }

    QLabel* title() const { return m_title; }

    // The width is the chevron column plus the title plus the right margin; for example, an 80 px
    // title gives 26 + 80 + 10 = 116 by 30.
    QSize sizeHint() const override
    {
        return {kTitleAt + m_title->sizeHint().width() + kSideMargin, kSectionButtonHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The hover shade depends on underMouse(), which is why enterEvent and leaveEvent ask for
        // a repaint.
        painter.fillRect(rect(), underMouse() ? QColor(0xe9edf3) : QColor(0xf3f5f8));
        painter.setPen(QPen(QColor(0xdde3ea), 1));
        // The y coordinate 0.5 puts the 1 px top rule exactly on the first pixel row, and the 1.5
        // inset does the same for the focus ring.
        painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
        if (hasFocus()) {
            painter.setPen(QPen(QColor(0x3566d6), 1));
            painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        }
        painter.setPen(QPen(QColor(0x4b5563), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The chevron is centred at x 15; open, its points are (11, h/2-2), (15, h/2+2) and (19,
        // h/2-2), and folded it is the same shape turned to point right.
        const QPointF centre(kSideMargin + 5.0, height() / 2.0);
        QPolygonF chevron;
        if (isChecked())
            chevron << centre + QPointF(-4, -2) << centre + QPointF(0, 2)
                    << centre + QPointF(4, -2);
        else
            chevron << centre + QPointF(-2, -4) << centre + QPointF(2, 0)
                    << centre + QPointF(-2, 4);
        painter.drawPolyline(chevron);
    }

    // Qt does not repaint a widget on its own when the mouse enters or leaves, so both events call
    // update() to switch the hover shade.
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }

    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    // The title starts 16 px past the side margin, which leaves the column the chevron is drawn
    // in.
    static constexpr int kTitleAt = kSideMargin + 16;
    QLabel* m_title = nullptr;
};

} // namespace

// m_services comes from standardPanelServices before the body runs; the body then replaces its
// takeUndoSnapshot hook.
PropertiesArea::PropertiesArea(TProject& project, TDesignerState& state, DesignViewport* viewport,
                               QWidget* parent)
    : QWidget(parent), m_project(project), m_state(state), m_viewport(viewport),
      m_services(standardPanelServices(this, state))
{
    setObjectName(QStringLiteral("PropertiesArea"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A long panel scrolls rather than squeezing its fields.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable scroll widget makes the content follow the viewport's width, and with no
    // horizontal bar only vertical scrolling remains.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("PropertiesContent"));
    scroll->setWidget(content);
    m_column = new QVBoxLayout(content);
    // No spacing between the sections: a folded block then takes exactly its own height away.
    m_column->setContentsMargins(0, 0, 0, 8);
    m_column->setSpacing(0);
    // The window panel's snapshots are the surface's: whoever keeps the undo history connects
    // there once.
    m_services.takeUndoSnapshot = [this] { m_viewport->surface()->beginChange(); };

    // Header block: name and type.
    auto* headerBlock = new QWidget(content);
    headerBlock->setObjectName(QStringLiteral("HeaderBlock"));
    auto* header = new QGridLayout(headerBlock);
    header->setContentsMargins(kSideMargin, 6, kSideMargin, 8);
    header->setHorizontalSpacing(8);
    header->setColumnMinimumWidth(0, KindPanel::kLabelWidth);
    m_name = new QLineEdit(headerBlock);
    m_name->setObjectName(QStringLiteral("Name"));
    // textEdited fires only for user typing, not for setText, so refresh and the reverts in
    // onNameEdited do not loop back into this handler.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { guarded(kNameCallSite, [&] { onNameEdited(text); }); });
    // Leaving the field or pressing Enter applies what it holds.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        guarded(kNameCallSite, [&] {
            applyName(m_name->text());
            m_viewport->surface()->endTyping(m_name);
        });
    });
    // Selecting the whole name after Enter makes the next keystroke replace the name instead of
    // extending it.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_name->selectAll(); });
    m_type = new QLabel(headerBlock);
    m_type->setObjectName(QStringLiteral("Type"));
    header->addWidget(new QLabel(QStringLiteral("Name"), headerBlock), 0, 0);
    header->addWidget(m_name, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Type"), headerBlock), 1, 0);
    header->addWidget(m_type, 1, 1);
    addSection(kHeaderSection, QStringLiteral("Name and Type"), headerBlock);

    // Position and size block.
    auto* geometryBlock = new QWidget(content);
    geometryBlock->setObjectName(QStringLiteral("GeometryBlock"));
    static const char* const kNames[4] = {"Left", "Top", "Width", "Height"};
    // These starting values last only until refresh, at the end of the constructor, writes the
    // real ones through showGeometry.
    static const int kInitial[4] = {150, 300, 463, 240};
    for (int i = 0; i < 4; ++i) {
        // Index i follows the Field values 0 to 3, so field(which), arrows(which) and
        // kNames[which] all refer to the same quantity.
        m_fields[size_t(i)] = new NumberField(kInitial[i], geometryBlock);
        m_fields[size_t(i)]->setObjectName(QString::fromLatin1(kNames[i]));
        m_fields[size_t(i)]->setFixedWidth(56);
        m_arrows[size_t(i)] = new ArrowButton(geometryBlock);
        m_arrows[size_t(i)]->setObjectName(QString::fromLatin1(kNames[i]) +
                                           QStringLiteral("Arrows"));
        const auto which = static_cast<Field>(i);
        connect(m_fields[size_t(i)], &NumberField::valueEdited, this,
                [this, which](int value) { onValue(which, value); });
        connect(m_fields[size_t(i)], &QLineEdit::editingFinished, this,
                [this, which] { m_viewport->surface()->endTyping(field(which)); });
        // endTyping runs both before and after setText, so an arrow click never joins the typing
        // around it. The step counts from edit->lastValid(), not from the text shown; for example,
        // lastValid 150 with delta +1 gives "151".
        connect(m_arrows[size_t(i)], &ArrowButton::stepped, this, [this, which](int delta) {
            // As if the user had typed the new number; every click is a step of its own.
            NumberField* edit = field(which);
            m_viewport->surface()->endTyping(edit);
            edit->setText(QString::number(edit->lastValid() + delta));
            m_viewport->surface()->endTyping(edit);
        });
    }
    auto* geometry = new QGridLayout(geometryBlock);
    geometry->setContentsMargins(kSideMargin, 2, kSideMargin, 8);
    geometry->setHorizontalSpacing(8);
    geometry->setColumnMinimumWidth(0, KindPanel::kLabelWidth);
    int row = 0;
    // row is captured by reference and advanced after each widget, so the rows are: Position
    // caption 0, Left 1, Top 2, Size caption 3, Width 4, Height 5.
    const auto addPair = [&](Field which) {
        geometry->addWidget(new QLabel(QString::fromLatin1(kNames[which]), geometryBlock), row, 0);
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(field(which));
        pair->addWidget(arrows(which));
        pair->addStretch(1);
        geometry->addLayout(pair, row++, 1);
    };
    geometry->addWidget(blockTitle(QStringLiteral("Position"), geometryBlock), row++, 0, 1, 2);
    addPair(kLeft);
    addPair(kTop);
    geometry->addWidget(blockTitle(QStringLiteral("Size"), geometryBlock), row++, 0, 1, 2);
    addPair(kWidth);
    addPair(kHeight);
    addSection(kGeometrySection, QStringLiteral("Position and Size"), geometryBlock);

    // The kind panel block: its section title is the panel's own title.
    m_panelHost = new QWidget(content);
    m_panelHost->setObjectName(QStringLiteral("KindPanel"));
    m_panelColumn = new QVBoxLayout(m_panelHost);
    m_panelColumn->setContentsMargins(kSideMargin, 4, kSideMargin, 0);
    // addSection always creates a SectionButton, so the cast holds. The kind section's title
    // starts empty, and refresh fills it in.
    QWidget* kindButton = addSection(kKindSection, QString(), m_panelHost);
    m_kindTitle = static_cast<SectionButton*>(kindButton)->title();
    m_kindTitle->setObjectName(QStringLiteral("KindPanelTitle"));
    // The trailing stretch keeps the sections packed at the top when blocks are folded away.
    m_column->addStretch(1);

    connect(m_viewport->surface(), &DesignSurface::propertiesChanged, this, [this] { refresh(); });
    connect(m_viewport, &DesignViewport::gripDragged, this,
            [this](int width, int height) { showDraggedWindowSize(width, height); });
    refresh();
}

TWindow& PropertiesArea::currentWindow()
{
    // A negative CurrentWindow is read as window 0.
    const int index = std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount());
    return m_project.ArrWindows[size_t(index)];
}

// Panels are cached in m_panels by kind. A new panel receives showGeometry as a callback, is added
// hidden to m_panelColumn, and showKindPanel alone decides when it appears. For item kinds
// ItemCatalogue::kind(kind) is dereferenced; refresh only passes kinds the catalogue returned.
KindPanel* PropertiesArea::panelFor(int kind)
{
    const auto found = m_panels.find(kind);
    if (found != m_panels.end())
        return found->second;
    // Panels are made when a kind is first shown and kept: most projects use a few kinds.
    KindPanel::Context context{m_project, m_state, m_viewport, m_services,
                               [this] { showGeometry(); }};
    auto* panel = new KindPanel(kind, context, m_panelHost);
    panel->setObjectName(kind == kItemWindow ? QStringLiteral("Window Attributes")
                                             : ItemCatalogue::kind(kind)->panelTitle);
    panel->hide();
    m_panelColumn->addWidget(panel);
    m_panels.emplace(kind, panel);
    return panel;
}

void PropertiesArea::refresh()
{
    // A non-negative CurrentItemIndex means an item is shown. An ItemType unknown to the catalogue
    // leaves the type and title empty and shows no panel.
    const bool itemShown = m_state.CurrentItemIndex >= 0;
    const TItem& item = m_state.CurrentItem;
    const TItemKind* kind = itemShown ? ItemCatalogue::kind(item.ItemType) : nullptr;
    if (itemShown) {
        m_name->setText(item.Name);
        m_type->setText(kind ? kind->typeName : QString());
        m_kindTitle->setText(kind ? kind->panelTitle : QString());
    } else {
        m_name->setText(currentWindow().Name);
        m_type->setText(QStringLiteral("Window"));
        m_kindTitle->setText(QStringLiteral("Window Attributes"));
    }
    // The kind button was created with an empty title, so its accessible name follows the title
    // set just above.
    sectionButton(kKindSection)->setAccessibleName(m_kindTitle->text());
    // Any rejected name edit later reverts the field to this text.
    m_lastAcceptedName = m_name->text();
    showGeometry();

    KindPanel* panel = nullptr;
    if (!itemShown)
        panel = panelFor(kItemWindow);
    else if (kind)
        panel = panelFor(item.ItemType);
    showKindPanel(panel);
}

// The previous panel is hidden only when it differs, so refreshing the same kind reloads it while
// it stays visible. m_shownPanel is recorded even while the section is folded, so that unfolding
// can load it.
void PropertiesArea::showKindPanel(KindPanel* panel)
{
    if (m_shownPanel && m_shownPanel != panel)
        m_shownPanel->hide();
    m_shownPanel = panel;
    if (!panel)
        return;
    // A folded section shows no panel; unfolding it loads the panel afresh.
    if (!sectionExpanded(kKindSection)) {
        panel->hide();
        return;
    }
    panel->load();
    panel->show();
}

KindPanel* PropertiesArea::kindPanel() const
{
    return sectionExpanded(kKindSection) ? m_shownPanel : nullptr;
}

QWidget* PropertiesArea::addSection(Section which, const QString& title, QWidget* block)
{
    // The button shares the block's parent, and the column receives the button first and then the
    // block.
    auto* button = new SectionButton(title, block->parentWidget());
    static const char* const kButtonNames[3] = {"HeaderSection", "GeometrySection", "KindSection"};
    button->setObjectName(QString::fromLatin1(kButtonNames[which]));
    m_sectionButtons[size_t(which)] = button;
    m_sectionBlocks[size_t(which)] = block;
    m_column->addWidget(button);
    m_column->addWidget(block);
    // Both user clicks and setChecked calls arrive here with the button already in its new state.
    connect(button, &QAbstractButton::toggled, this, [this, which](bool expanded) {
        guarded(kSectionCallSite, [&] { setSectionExpanded(which, expanded); });
    });
    return button;
}

bool PropertiesArea::sectionExpanded(Section which) const
{
    return sectionButton(which)->isChecked();
}

void PropertiesArea::setSectionExpanded(Section which, bool expanded)
{
    QAbstractButton* button = sectionButton(which);
    // A programmatic call whose state differs only flips the button; toggled then re-enters this
    // method with matching states, and that second call does the work. Without the early return
    // the block would be shown or hidden twice.
    if (button->isChecked() != expanded) {
        // The toggled signal comes back here with the button already in its new state.
        button->setChecked(expanded);
        return;
    }
    sectionBlock(which)->setVisible(expanded);
    if (which == kKindSection)
        showKindPanel(m_shownPanel);
}

void PropertiesArea::showGeometry()
{
    // This reads the same choice as refresh: the current item's bounds, or the current window's
    // when no item is selected.
    if (m_state.CurrentItemIndex >= 0) {
        const TItem& item = m_state.CurrentItem;
        field(kLeft)->setValueQuietly(item.X);
        field(kTop)->setValueQuietly(item.Y);
        field(kWidth)->setValueQuietly(item.Width);
        field(kHeight)->setValueQuietly(item.Height);
    } else {
        const TWindow& window = currentWindow();
        field(kLeft)->setValueQuietly(window.X);
        field(kTop)->setValueQuietly(window.Y);
        field(kWidth)->setValueQuietly(window.Width);
        field(kHeight)->setValueQuietly(window.Height);
    }
}

// This runs on every keystroke, for items only; windows are renamed through applyName when editing
// finishes. An accepted keystroke also moves m_lastAcceptedName forward, so if "Button" was
// accepted and typing makes it "Button2", a name another item already has, the field goes back to
// "Button".
void PropertiesArea::onNameEdited(const QString& name)
{
    // An emptied field is a name being retyped: items are found by their names, so an item
    // never goes without one.
    if (m_state.CurrentItemIndex < 0 || name.isEmpty())
        return;
    switch (checkItemName(currentWindow(), m_state.CurrentItemIndex, name)) {
    case NameCheck::Duplicate:
        m_name->setText(m_lastAcceptedName);
        m_services.showError(duplicateNameMessage(name));
        return;
    case NameCheck::BadCharacters:
        m_name->setText(m_lastAcceptedName);
        m_services.showError(QString::fromLatin1(kBadNameMessage));
        return;
    case NameCheck::Accepted:
        applyName(name);
        return;
    }
}

// A window takes its new name once the field is left or Enter pressed: every step naming it
// follows, which should not happen for each letter typed, nor for a half-typed name that
// another window happens to have.
void PropertiesArea::applyWindowName(const QString& name)
{
    const int index = std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount());
    // An unchanged name returns at once, which covers leaving the field without having typed
    // anything.
    if (name == currentWindow().Name)
        return;
    if (const QString problem = windowNameProblem(m_project, index, name); !problem.isEmpty()) {
        m_name->setText(currentWindow().Name);
        m_services.showError(problem);
        return;
    }
    // An item index of -1 makes the window itself the thing renamed.
    m_viewport->surface()->renameEverywhere(index, -1, name);
    m_lastAcceptedName = name;
}

void PropertiesArea::applyName(const QString& name)
{
    // For items this runs after each accepted keystroke and again when editing finishes. The
    // second call finds oldName equal to name and returns, leaving m_lastAcceptedName updated.
    if (m_state.CurrentItemIndex < 0) {
        applyWindowName(name);
        return;
    }
    TWindow& window = currentWindow();
    const int index = m_state.CurrentItemIndex;
    if (index < 0 || index > window.ItemsCount())
        return;
    if (name.isEmpty()) {
        m_name->setText(m_lastAcceptedName);
        return;
    }
    m_lastAcceptedName = name;
    const QString oldName = window.ArrItems[size_t(index)].Name;
    if (oldName == name)
        return;
    // Each letter typed carries the name to every step that names the item, so the program is
    // whole at every moment (a save between two letters included); the letters of one name are
    // one undo step.
    m_viewport->surface()->beginChange(m_name);
    renameItemEverywhere(m_project, std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount()),
                         index, name, &m_state);
    DesignSurface* surface = m_viewport->surface();
    // oldName was read before renameItemEverywhere, so the surface can still find controls under
    // the old name.
    surface->renameCurrentItemControls(oldName, name);
    surface->markChanged();
    surface->refreshTree();
}

void PropertiesArea::showDraggedWindowSize(int width, int height)
{
    // Text is set only when it differs; per the header, the new text is stored in the window as if
    // it had been typed.
    if (field(kWidth)->text() != QString::number(width))
        field(kWidth)->setText(QString::number(width));
    if (field(kHeight)->text() != QString::number(height))
        field(kHeight)->setText(QString::number(height));
}

void PropertiesArea::onValue(Field which, int value)
{
    guarded(kValueCallSite, [&] {
        const bool sizeField = which == kWidth || which == kHeight;
        const bool windowShown = m_state.CurrentItemIndex < 0;
        // A grip drag took its own snapshot when it began.
        if (!(sizeField && m_viewport->gripActive()))
            m_viewport->surface()->beginChange(field(which));
        // During a grip drag, Width and Height go to the window even when an item is selected;
        // Left and Top still go to the item.
        if (windowShown || (sizeField && m_viewport->gripActive())) {
            TWindow& window = currentWindow();
            // The targets are indexed by Field, so kLeft writes X and kHeight writes Height.
            int* const targets[4] = {&window.X, &window.Y, &window.Width, &window.Height};
            *targets[which] = value;
            if (sizeField)
                m_viewport->paintFrame();
            return;
        }
        TItem& item = m_state.CurrentItem;
        int* const targets[4] = {&item.X, &item.Y, &item.Width, &item.Height};
        *targets[which] = value;
        // After the item's bounds change, applyCurrentItemBounds is called and the surface is
        // marked changed; window edits repaint only the frame, and only when the size changed.
        m_viewport->surface()->applyCurrentItemBounds();
        m_viewport->surface()->markChanged();
    });
}

} // namespace kivo

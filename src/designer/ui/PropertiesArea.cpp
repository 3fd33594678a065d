#include "designer/ui/PropertiesArea.h"

#include "designer/ItemCatalogue.h"
#include "designer/ItemNames.h"
#include "designer/ui/ArrowButton.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/NumberField.h"
#include "designer/ui/panels/KindPanel.h"
#include "reporting/Guard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kValueCallSite = 3311;
constexpr int kNameCallSite = 3403;

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #1f2937; padding-top: 6px;"));
    return label;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #c9d1dc;"));
    return line;
}

} // namespace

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
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("PropertiesContent"));
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);
    QWidget* const self = content;
    // The window panel's snapshots are the surface's: whoever keeps the undo history connects
    // there once.
    m_services.takeUndoSnapshot = [this] { m_viewport->surface()->takeUndoSnapshot(); };

    // Header block: name and type.
    auto* header = new QGridLayout;
    header->setHorizontalSpacing(8);
    header->setColumnMinimumWidth(0, KindPanel::kLabelWidth);
    m_name = new QLineEdit(self);
    m_name->setObjectName(QStringLiteral("Name"));
    // The window's name is shown only; an item's name is edited here.
    m_name->setReadOnly(true);
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { guarded(kNameCallSite, [&] { onNameEdited(text); }); });
    // Leaving the field or pressing Enter applies what it holds.
    connect(m_name, &QLineEdit::editingFinished, this,
            [this] { guarded(kNameCallSite, [&] { applyName(m_name->text()); }); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_name->selectAll(); });
    m_type = new QLabel(self);
    m_type->setObjectName(QStringLiteral("Type"));
    header->addWidget(new QLabel(QStringLiteral("Name"), self), 0, 0);
    header->addWidget(m_name, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Type"), self), 1, 0);
    header->addWidget(m_type, 1, 1);
    column->addLayout(header);
    column->addWidget(separator(self));

    // Position and size block.
    static const char* const kNames[4] = {"Left", "Top", "Width", "Height"};
    static const int kInitial[4] = {150, 300, 463, 240};
    for (int i = 0; i < 4; ++i) {
        m_fields[size_t(i)] = new NumberField(kInitial[i], self);
        m_fields[size_t(i)]->setObjectName(QString::fromLatin1(kNames[i]));
        m_fields[size_t(i)]->setFixedWidth(56);
        m_arrows[size_t(i)] = new ArrowButton(self);
        m_arrows[size_t(i)]->setObjectName(QString::fromLatin1(kNames[i]) +
                                           QStringLiteral("Arrows"));
        const auto which = static_cast<Field>(i);
        connect(m_fields[size_t(i)], &NumberField::valueEdited, this,
                [this, which](int value) { onValue(which, value); });
        connect(m_arrows[size_t(i)], &ArrowButton::stepped, this, [this, which](int delta) {
            // As if the user had typed the new number.
            NumberField* edit = field(which);
            edit->setText(QString::number(edit->lastValid() + delta));
        });
    }
    for (const Field sizeField : {kWidth, kHeight}) {
        connect(field(sizeField), &NumberField::entered, this,
                [this] { m_viewport->surface()->takeUndoSnapshot(); });
    }
    const auto addPair = [this, self](QGridLayout* grid, int row, Field which) {
        grid->addWidget(new QLabel(QString::fromLatin1(kNames[which]), self), row, 0);
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(field(which));
        pair->addWidget(arrows(which));
        pair->addStretch(1);
        grid->addLayout(pair, row, 1);
    };
    column->addWidget(sectionTitle(QStringLiteral("Position"), self));
    auto* position = new QGridLayout;
    position->setHorizontalSpacing(8);
    position->setColumnMinimumWidth(0, KindPanel::kLabelWidth);
    addPair(position, 0, kLeft);
    addPair(position, 1, kTop);
    column->addLayout(position);
    column->addWidget(sectionTitle(QStringLiteral("Size"), self));
    auto* size = new QGridLayout;
    size->setHorizontalSpacing(8);
    size->setColumnMinimumWidth(0, KindPanel::kLabelWidth);
    addPair(size, 0, kWidth);
    addPair(size, 1, kHeight);
    column->addLayout(size);
    column->addWidget(separator(self));

    m_kindTitle = sectionTitle(QString(), self);
    m_kindTitle->setObjectName(QStringLiteral("KindPanelTitle"));
    column->addWidget(m_kindTitle);
    m_panelHost = new QWidget(self);
    m_panelHost->setObjectName(QStringLiteral("KindPanel"));
    m_panelColumn = new QVBoxLayout(m_panelHost);
    m_panelColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_panelHost);
    column->addStretch(1);

    connect(m_viewport->surface(), &DesignSurface::propertiesChanged, this, [this] { refresh(); });
    connect(m_viewport, &DesignViewport::gripDragged, this,
            [this](int width, int height) { showDraggedWindowSize(width, height); });
    refresh();
}

TWindow& PropertiesArea::currentWindow()
{
    const int index = std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount());
    return m_project.ArrWindows[size_t(index)];
}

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
    m_name->setReadOnly(!itemShown);
    m_lastAcceptedName = m_name->text();
    showGeometry();

    KindPanel* panel = nullptr;
    if (!itemShown)
        panel = panelFor(kItemWindow);
    else if (kind)
        panel = panelFor(item.ItemType);
    if (m_shownPanel && m_shownPanel != panel)
        m_shownPanel->hide();
    m_shownPanel = panel;
    if (panel) {
        panel->load();
        panel->show();
    }
}

void PropertiesArea::showGeometry()
{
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

void PropertiesArea::applyName(const QString& name)
{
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
    renameItem(window, index, name);
    m_state.CurrentItem.Name = name;
    DesignSurface* surface = m_viewport->surface();
    surface->renameCurrentItemControls(oldName, name);
    surface->markChanged();
    surface->refreshTree();
}

void PropertiesArea::showDraggedWindowSize(int width, int height)
{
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
        if (windowShown || (sizeField && m_viewport->gripActive())) {
            TWindow& window = currentWindow();
            int* const targets[4] = {&window.X, &window.Y, &window.Width, &window.Height};
            *targets[which] = value;
            if (sizeField)
                m_viewport->paintFrame();
            return;
        }
        TItem& item = m_state.CurrentItem;
        int* const targets[4] = {&item.X, &item.Y, &item.Width, &item.Height};
        *targets[which] = value;
        m_viewport->surface()->applyCurrentItemBounds();
    });
}

} // namespace kivo

#include "designer/ui/PropertiesArea.h"

#include "designer/ItemCatalogue.h"
#include "designer/ui/ArrowButton.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/NumberField.h"
#include "reporting/Guard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kValueCallSite = 3311;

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
    : QWidget(parent), m_project(project), m_state(state), m_viewport(viewport)
{
    setObjectName(QStringLiteral("PropertiesArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);

    // Header block: name and type.
    auto* header = new QGridLayout;
    header->setHorizontalSpacing(8);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Name"));
    // Renaming belongs to the item panels; here the name is shown only.
    m_name->setReadOnly(true);
    m_type = new QLabel(this);
    m_type->setObjectName(QStringLiteral("Type"));
    header->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    header->addWidget(m_name, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Type"), this), 1, 0);
    header->addWidget(m_type, 1, 1);
    column->addLayout(header);
    column->addWidget(separator(this));

    // Position and size block.
    static const char* const kNames[4] = {"Left", "Top", "Width", "Height"};
    static const int kInitial[4] = {150, 300, 463, 240};
    for (int i = 0; i < 4; ++i) {
        m_fields[size_t(i)] = new NumberField(kInitial[i], this);
        m_fields[size_t(i)]->setObjectName(QString::fromLatin1(kNames[i]));
        m_fields[size_t(i)]->setFixedWidth(56);
        m_arrows[size_t(i)] = new ArrowButton(this);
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
    const auto addPair = [this](QGridLayout* grid, int row, Field which) {
        grid->addWidget(new QLabel(QString::fromLatin1(kNames[which]), this), row, 0);
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(field(which));
        pair->addWidget(arrows(which));
        pair->addStretch(1);
        grid->addLayout(pair, row, 1);
    };
    column->addWidget(sectionTitle(QStringLiteral("Position"), this));
    auto* position = new QGridLayout;
    addPair(position, 0, kLeft);
    addPair(position, 1, kTop);
    column->addLayout(position);
    column->addWidget(sectionTitle(QStringLiteral("Size"), this));
    auto* size = new QGridLayout;
    addPair(size, 0, kWidth);
    addPair(size, 1, kHeight);
    column->addLayout(size);
    column->addWidget(separator(this));

    // The kind's own panel comes here with the property panels.
    m_kindTitle = sectionTitle(QString(), this);
    m_kindTitle->setObjectName(QStringLiteral("KindPanelTitle"));
    column->addWidget(m_kindTitle);
    auto* kindPanel = new QWidget(this);
    kindPanel->setObjectName(QStringLiteral("KindPanel"));
    column->addWidget(kindPanel, 1);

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

void PropertiesArea::refresh()
{
    if (m_state.CurrentItemIndex >= 0) {
        const TItem& item = m_state.CurrentItem;
        const TItemKind* kind = ItemCatalogue::kind(item.ItemType);
        m_name->setText(item.Name);
        m_type->setText(kind ? kind->typeName : QString());
        m_kindTitle->setText(kind ? kind->panelTitle : QString());
        field(kLeft)->setValueQuietly(item.X);
        field(kTop)->setValueQuietly(item.Y);
        field(kWidth)->setValueQuietly(item.Width);
        field(kHeight)->setValueQuietly(item.Height);
    } else {
        const TWindow& window = currentWindow();
        m_name->setText(window.Name);
        m_type->setText(QStringLiteral("Window"));
        m_kindTitle->setText(QStringLiteral("Window Attributes"));
        field(kLeft)->setValueQuietly(window.X);
        field(kTop)->setValueQuietly(window.Y);
        field(kWidth)->setValueQuietly(window.Width);
        field(kHeight)->setValueQuietly(window.Height);
    }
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

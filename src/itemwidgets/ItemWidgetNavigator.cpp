/*
 * Builds the DB Navigator's row of ten glyph buttons from one table. Each click is reported as a
 * signal carrying the button's place in that table, cast to ItemNavigator::Button.
 */
#include "itemwidgets/ItemWidgetNavigator.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <array>

namespace kivo {

namespace {

struct NavigatorButton
{
    const char16_t* glyph;
    const char* hint;
};

// The table's order must match the Button enum, because a button's index becomes both its Button
// value and its place in m_buttons.
constexpr std::array<NavigatorButton, 10> kNavigatorButtons{{
    {u"|\u25C0", "First record"},
    {u"\u25C0", "Prior record"},
    {u"\u25B6", "Next record"},
    {u"\u25B6|", "Last record"},
    {u"+", "Insert record"},
    {u"\u2212", "Delete record"},
    {u"\u25B2", "Edit record"},
    {u"\u2713", "Post edit"},
    {u"\u2715", "Cancel edit"},
    {u"\u21BB", "Refresh data"},
}};

} // namespace

ItemNavigator::ItemNavigator(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (size_t index = 0; index < kNavigatorButtons.size(); ++index) {
        const NavigatorButton& entry = kNavigatorButtons[index];
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf16(entry.glyph));
        button->setToolTip(tr(entry.hint));
        // Ignored size policies with equal stretch let the buttons share the item's width equally,
        // however narrow the item is.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this,
                [this, index] { Q_EMIT buttonClicked(Button(index)); });
        row->addWidget(button, 1);
        m_buttons.append(button);
    }
}

} // namespace kivo

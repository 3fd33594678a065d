#pragma once

#include <QString>
#include <QStyledItemDelegate>

class QLabel;

namespace kivo {

// A label, list line or grid cell may hold a text of many megabytes (a file loaded into it).
// No window shows more than a screenful of it, but laying out the whole text for its size and
// painting would take seconds and hundreds of megabytes. The widget therefore lays out only
// the part a screen could show, and keeps the whole text as the item's value.

// The part of text that is laid out: its first characters, each line cut where no screen
// reaches. Short texts are given back as they are.
QString shownPartOfText(const QString& text);

// Puts text into the label, showing its shown part and keeping all of it for labelText.
void setLabelShownText(QLabel* label, const QString& text);
// The label's whole text, as last given to setLabelShownText or setText.
QString labelText(const QLabel* label);

// Draws each line of a list or cell of a grid from its shown part; the line's text stays whole.
class LongTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace kivo

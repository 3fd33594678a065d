#include "itemwidgets/ItemWidgetLongText.h"

#include <QLabel>
#include <QVariant>

namespace kivo {

namespace {

// Well beyond what the largest screen shows, small enough to lay out in a few milliseconds.
constexpr qsizetype kShownCharacters = 64 * 1024;
constexpr qsizetype kShownLineLength = 4096;

// The whole text of a label whose shown part is cut; unset while the label shows all of it.
constexpr const char* kWholeTextProperty = "kivoWholeText";

} // namespace

QString shownPartOfText(const QString& text)
{
    if (text.size() <= kShownLineLength)
        return text;
    QString shown;
    qsizetype lineStart = 0;
    while (lineStart < text.size() && shown.size() < kShownCharacters) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        const bool lastLine = lineEnd < 0;
        if (lastLine)
            lineEnd = text.size();
        const qsizetype length = std::min(lineEnd - lineStart, kShownLineLength);
        shown += QStringView(text).mid(lineStart, length);
        if (!lastLine)
            shown += QLatin1Char('\n');
        lineStart = lineEnd + 1;
    }
    if (shown.size() > kShownCharacters)
        shown.truncate(kShownCharacters);
    return shown;
}

void setLabelShownText(QLabel* label, const QString& text)
{
    const QString shown = shownPartOfText(text);
    label->setProperty(kWholeTextProperty,
                       shown.size() == text.size() ? QVariant() : QVariant(text));
    label->setText(shown);
}

QString labelText(const QLabel* label)
{
    const QVariant whole = label->property(kWholeTextProperty);
    return whole.isValid() ? whole.toString() : label->text();
}

void LongTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > kShownLineLength)
        option->text = shownPartOfText(option->text);
}

} // namespace kivo

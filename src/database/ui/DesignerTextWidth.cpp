/*
 * Measures caption width with QFontMetrics in the font itemFont builds from a default TFont_ sized
 * in points.
 */
#include "database/ui/DesignerTextWidth.h"

#include "itemwidgets/ItemWidgetValues.h"

#include <QFontMetrics>

namespace kivo {

int designerTextWidth(const QString& text, int points)
{
    TFont_ font;
    font.Size = points;
    return QFontMetrics(itemFont(font)).horizontalAdvance(text);
}

} // namespace kivo

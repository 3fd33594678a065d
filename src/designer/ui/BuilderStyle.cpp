#include "designer/ui/BuilderStyle.h"

#include <QApplication>
#include <QProxyStyle>

namespace kivo {

namespace {

class BuilderStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void applyBuilderStyle()
{
    // The application owns the style and deletes it at its end.
    QApplication::setStyle(new BuilderStyle);
}

} // namespace kivo

#pragma once

#include <QPainter>
#include <QString>

// The 20 x 20 symbols shown at the left of each toolbox element.
namespace kivo::art {

enum class ToolboxSymbol {
    Button,
    Image,
    Label,
    TextField,
    TextBox,
    CheckBox,
    RadioButton,
    CheckBoxList,
    DropDownList,
    NumberField,
    ListBox,
    PageControl,
    Panel,
    Calendar,
    WebBrowser,
    MediaPlayer,
    Flash,
    ImageButton,
    TrackBar,
    TextGrid,
    DateSelector,
    DbGrid,
    DbNavigator,
    GroupBox,
};

inline constexpr int kSymbolSize = 20;

// Draws the symbol into the square (0, 0)-(20, 20) of the painter's current coordinates.
void drawToolboxSymbol(QPainter& painter, ToolboxSymbol symbol);

} // namespace kivo::art

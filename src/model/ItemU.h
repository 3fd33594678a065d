#pragma once

#include "model/ActionsU.h"
#include "model/Counting.h"
#include "model/OrderedMap.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace kivo {

class TagSource;
class TagWriter;

// Bits of TFont_::Style.
enum TFontStyleBit : int {
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeOut = 8,
};

struct TFont_ // NOLINT(readability-identifier-naming): the model's established name
{
    QString Name;
    int Size = 0;
    int Color = 0;
    int Style = 0;

    bool operator==(const TFont_&) const = default;
};

// Item type codes of TItem::ItemType.
enum TItemTypeCode : int {
    kItemWindow = 0,
    kItemButton = 1,
    kItemImage = 2,
    kItemLabel = 3,
    kItemRadioGroup = 4,
    kItemCheckBox = 5,
    kItemTextBox = 6,
    kItemDropDown = 7,
    kItemPageControl = 8,
    kItemCheckList = 9,
    kItemTextField = 10,
    kItemNumberSelector = 11,
    kItemCalendar = 12,
    kItemTextList = 13,
    kItemWebBrowser = 14,
    kItemMenuItem = 15,
    kItemMediaPlayer = 16,
    kItemFlashPlayer = 17,
    kItemImageButton = 18,
    kItemProgram = 19,
    kItemTrackBar = 20,
    kItemPanel = 21,
    kItemDataGrid = 22,
    kItemDateSelector = 23,
    kItemDBGrid = 24,
    kItemDBNavigator = 25,
    kItemGroupBox = 26,
    kItemTrayMenuEntry = 51,
    kItemTray = 52,
    kItemTimer = 101010,
};

// A grid of text cells, rows of columns, for the Data Grid content.
using TextGrid = std::vector<std::vector<QString>>;

// One item placed on a window, or one of the three program items.
class TItem
{
public:
    TItem() = default;

    int X = 0;
    int Y = 0;
    TFont_ Font;
    QString Hint;
    QString Name;
    int Index = 0;
    int Align = 0;
    int Width = 0;
    int Height = 0;
    int Volume = 0;
    bool Visual = false;
    QString Caption;
    QString Location;
    QString UnitName;
    QString ItemName;
    QString ClassName;
    int ItemType = 0;
    bool AutoPlay = false;
    QString ParentName;
    QString PackageName;
    int ParentIndex = 0; // design time only, never copied by Assign
    bool RepeatPlayBack = false;
    bool ScreenForAudio = false;
    QString MouseOnLocation;
    QString MouseOffLocation;
    QString MouseDownLocation;
    OrderedMap<int> PropsI;
    OrderedMap<QString> PropsS;
    OrderedMap<int> Events;
    int TextType = 0;
    int MaxLimit = 0;
    int MinLimit = 0;
    int PageControlIndex = 0; // design time only
    bool ReadOnly = false;
    std::vector<TKivoAction> Actions;
    int gridRows = 0; // design time only
    int gridCols = 0; // design time only
    QString GridContentXML;
    QStringList EventNames;

    // Index of the last action, -1 for none. The stored count always follows Actions.
    int ActionCount() const { return lastIndex(Actions); }
    void setActionCount(int last);

    // Adds an event value, remembering its name in EventNames the first time.
    void setEvent(const QString& name, int value);

    // Makes this item an independent deep copy of the source, keeping its own ParentIndex.
    void Assign(const TItem& source);

    // The three sibling elements of the item record.
    void ReadXML(TagSource& source);
    void WriteXML(TagWriter& out) const;

    // Between a grid of cells and GridContentXML.
    void GetContentFromGrid(const TextGrid& grid);
    void SetContentToGrid(TextGrid& grid) const;
};

} // namespace kivo

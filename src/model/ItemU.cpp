/*
 * Keeps one item's data in step with three sibling tag elements: the item record, its properties
 * and its events. WriteXML writes them in that order, and ReadXML reads them back from the same
 * source in that order. For the item kinds that carry them, ReadXML also extracts embedded picture
 * files, and it reads the actions through TKivoAction. Event names keep their first-seen order in
 * EventNames, which decides the order events are written in. The grid methods turn a table of text
 * cells into the GridContentXML string and back, capping the size rebuilt from a damaged string.
 */
#include "model/ItemU.h"

#include "model/GlobalFunctionsU.h"
#include "reporting/ErrorReport.h"

#include <algorithm>

namespace kivo {

namespace {

// Images and flash players store their Location as an embedded file. Writer and reader both ask
// here, so the two stay in step.
bool carriesLocationFile(int itemType)
{
    return itemType == kItemImage || itemType == kItemFlashPlayer;
}

// Image buttons and track bars embed their three mouse pictures; the same test gates both writing
// and extracting them.
bool carriesMousePictures(int itemType)
{
    return itemType == kItemImageButton || itemType == kItemTrackBar;
}

// Calls the visitor with name and content of each child element of a container, in order.
template <typename Visitor> void forEachChild(TagSource children, Visitor&& visit)
{
    // Stops at the first position with no element name, so an empty container calls the visitor
    // zero times. A malformed element is reported once and ends the walk, and the children after
    // it are not visited.
    while (true) {
        const QByteArray name = children.firstElementName();
        if (name.isEmpty())
            return;
        QByteArray value;
        try {
            value = children.take(name);
        } catch (const TagFormatError& error) {
            reportTagFormatError(error);
            return;
        }
        visit(name, value);
    }
}

// Converts only text that IsNumber accepts and toIntegerOrThrow converts. On any failure value
// keeps what it held and false comes back, so the caller's preset value stays in place.
bool toInteger(const QByteArray& text, int& value)
{
    if (!IsNumber(text))
        return false;
    try {
        value = toIntegerOrThrow(text);
        return true;
    } catch (const ConvertError&) {
        return false;
    }
}

// Rows or columns used when the count element is missing from GridContentXML altogether.
constexpr int kGridDefaultSize = 5;
// Upper bound on the cells, rows times columns, of a grid rebuilt from GridContentXML.
constexpr int kGridMaxCells = 1000000;

} // namespace

// last is the index of the last action, so 0 keeps one action and -1 keeps none; ActionCount()
// gives the same number back.
void TItem::setActionCount(int last)
{
    Actions.resize(countFromLast(last));
}

// Setting an existing name only changes its value. EventNames gets each name once, in the order
// first set, and WriteXML writes the events in that order.
void TItem::setEvent(const QString& name, int value)
{
    if (!Events.contains(name))
        EventNames.append(name);
    Events.insert(name, value);
}

void TItem::Assign(const TItem& source)
{
    if (this == &source)
        return;
    // ParentIndex is saved before the assignment and put back after it, so the item keeps its own
    // design-time parent position while every other member comes from the source.
    const int ownParentIndex = ParentIndex;
    *this = source;
    ParentIndex = ownParentIndex;
}

// Writes the record, then the properties, then the events; ReadXML expects the three siblings in
// this order. ActionCount is written as the last action index, not as a count.
void TItem::WriteXML(TagWriter& out) const
{
    WriteRaw(out, "<ComponentItem>");
    WriteTagInt(out, QStringLiteral("Type"), ItemType);
    WriteTag(out, QStringLiteral("Caption"), Caption);
    WriteTag(out, QStringLiteral("Hint"), Hint);
    WriteTag(out, QStringLiteral("Location"), Location);
    // Besides the path text written above, the file's content is embedded under a separate
    // element, which ReadXML extracts again.
    if (carriesLocationFile(ItemType))
        WriteTagFile(out, QStringLiteral("LocationFile"), Location);
    WriteTag(out, QStringLiteral("Name"), Name);
    WriteTag(out, QStringLiteral("ParentName"), ParentName);
    WriteTagInt(out, QStringLiteral("ActionCount"), ActionCount());
    WriteTagInt(out, QStringLiteral("X"), X);
    WriteTagInt(out, QStringLiteral("Y"), Y);
    WriteTagInt(out, QStringLiteral("Index"), Index);
    WriteTagInt(out, QStringLiteral("Width"), Width);
    WriteTagInt(out, QStringLiteral("Height"), Height);
    WriteTagInt(out, QStringLiteral("Align"), Align);
    WriteTag(out, QStringLiteral("ItemName"), ItemName);
    WriteTag(out, QStringLiteral("UnitName"), UnitName);
    WriteTag(out, QStringLiteral("ClassName"), ClassName);
    WriteTag(out, QStringLiteral("PackageName"), PackageName);
    WriteTag(out, QStringLiteral("FontName"), Font.Name);
    WriteTagInt(out, QStringLiteral("FontColor"), Font.Color);
    WriteTagInt(out, QStringLiteral("FontSize"), Font.Size);
    // Each style bit becomes its own boolean element, and ReadXML rebuilds Style from the four of
    // them.
    WriteTagBool(out, QStringLiteral("FontBold"), Font.Style & kFontBold);
    WriteTagBool(out, QStringLiteral("FontItalic"), Font.Style & kFontItalic);
    WriteTagBool(out, QStringLiteral("FontUnderline"), Font.Style & kFontUnderline);
    WriteTagBool(out, QStringLiteral("FontStrike"), Font.Style & kFontStrikeOut);
    WriteTagBool(out, QStringLiteral("Visual"), Visual);
    WriteTagInt(out, QStringLiteral("Volume"), Volume);
    WriteTagBool(out, QStringLiteral("RepeatPlayBack"), RepeatPlayBack);
    WriteTagBool(out, QStringLiteral("AutoPlay"), AutoPlay);
    WriteTagBool(out, QStringLiteral("ScreenForAudio"), ScreenForAudio);
    WriteTag(out, QStringLiteral("MouseOffLocation"), MouseOffLocation);
    WriteTag(out, QStringLiteral("MouseOnLocation"), MouseOnLocation);
    WriteTag(out, QStringLiteral("MouseDownLocation"), MouseDownLocation);
    if (carriesMousePictures(ItemType)) {
        WriteTagFile(out, QStringLiteral("MouseOffLocationFile"), MouseOffLocation);
        WriteTagFile(out, QStringLiteral("MouseOnLocationFile"), MouseOnLocation);
        WriteTagFile(out, QStringLiteral("MouseDownLocationFile"), MouseDownLocation);
    }
    WriteTagInt(out, QStringLiteral("TextType"), TextType);
    WriteTagInt(out, QStringLiteral("MinLimit"), MinLimit);
    WriteTagInt(out, QStringLiteral("MaxLimit"), MaxLimit);
    WriteTagBool(out, QStringLiteral("ReadOnly"), ReadOnly);
    // Each action writes its own record inside KivoActions. The reader bounds how many records it
    // reads by the ActionCount written above.
    WriteRaw(out, "<KivoActions>");
    for (const TKivoAction& action : Actions)
        action.WriteXML(out);
    WriteRaw(out, "</KivoActions>");
    WriteTag(out, QStringLiteral("GridContent"), GridContentXML);
    WriteRaw(out, "</ComponentItem>");

    WriteRaw(out, "<ComponentProperties>");
    // All integer properties come before all string properties. The reader decides a property's
    // kind by its value, not by this order.
    for (const auto& [key, value] : PropsI)
        WriteTagInt(out, key, value);
    for (const auto& [key, value] : PropsS)
        WriteTag(out, key, value);
    WriteRaw(out, "</ComponentProperties>");

    WriteRaw(out, "<ComponentEvents>");
    // Only as many events are written as both Events and EventNames hold, walked in EventNames
    // order; for example, 3 names and 2 values write the first two names.
    const qsizetype eventCount = std::min<qsizetype>(Events.size(), EventNames.size());
    for (qsizetype i = 0; i < eventCount; ++i)
        WriteTagInt(out, EventNames[i], Events.value(EventNames[i]));
    WriteRaw(out, "</ComponentEvents>");
}

void TItem::ReadXML(TagSource& source)
{
    // The record is taken out of source as one element; the properties and events are then read
    // from source too, after it.
    TagSource record = ReadTagSource(source, QStringLiteral("ComponentItem"));
    ItemType = ReadTagInt(record, QStringLiteral("Type"));
    Caption = ReadTag(record, QStringLiteral("Caption"));
    Hint = ReadTag(record, QStringLiteral("Hint"));
    Location = ReadTag(record, QStringLiteral("Location"));
    Name = ReadTag(record, QStringLiteral("Name"));
    ParentName = ReadTag(record, QStringLiteral("ParentName"));
    // Kept aside, because the action list can only be sized once the KivoActions container is
    // open.
    const int storedActionCount = ReadTagInt(record, QStringLiteral("ActionCount"));
    X = ReadTagInt(record, QStringLiteral("X"));
    Y = ReadTagInt(record, QStringLiteral("Y"));
    Index = ReadTagInt(record, QStringLiteral("Index"));
    Width = ReadTagInt(record, QStringLiteral("Width"));
    Height = ReadTagInt(record, QStringLiteral("Height"));
    Align = ReadTagInt(record, QStringLiteral("Align"));
    ItemName = ReadTag(record, QStringLiteral("ItemName"));
    UnitName = ReadTag(record, QStringLiteral("UnitName"));
    ClassName = ReadTag(record, QStringLiteral("ClassName"));
    PackageName = ReadTag(record, QStringLiteral("PackageName"));
    Font.Name = ReadTag(record, QStringLiteral("FontName"));
    Font.Color = ReadTagInt(record, QStringLiteral("FontColor"));
    Font.Size = ReadTagInt(record, QStringLiteral("FontSize"));
    // Style is rebuilt from zero, so bits from this item's previous content do not survive.
    Font.Style = 0;
    if (ReadTagBool(record, QStringLiteral("FontBold")))
        Font.Style |= kFontBold;
    if (ReadTagBool(record, QStringLiteral("FontItalic")))
        Font.Style |= kFontItalic;
    if (ReadTagBool(record, QStringLiteral("FontUnderline")))
        Font.Style |= kFontUnderline;
    if (ReadTagBool(record, QStringLiteral("FontStrike")))
        Font.Style |= kFontStrikeOut;
    Visual = ReadTagBool(record, QStringLiteral("Visual"));
    Volume = ReadTagInt(record, QStringLiteral("Volume"));
    RepeatPlayBack = ReadTagBool(record, QStringLiteral("RepeatPlayBack"));
    AutoPlay = ReadTagBool(record, QStringLiteral("AutoPlay"));
    ScreenForAudio = ReadTagBool(record, QStringLiteral("ScreenForAudio"));
    MouseOffLocation = ReadTag(record, QStringLiteral("MouseOffLocation"));
    MouseOnLocation = ReadTag(record, QStringLiteral("MouseOnLocation"));
    MouseDownLocation = ReadTag(record, QStringLiteral("MouseDownLocation"));

    // Embedded pictures and movies come back as private temporary files named like the
    // originals.
    auto extract = [&record](QString& path, const QString& element) {
        path = ExtractTagFile(record, element, path);
    };
    if (carriesLocationFile(ItemType))
        extract(Location, QStringLiteral("LocationFile"));
    if (carriesMousePictures(ItemType)) {
        extract(MouseOffLocation, QStringLiteral("MouseOffLocationFile"));
        extract(MouseOnLocation, QStringLiteral("MouseOnLocationFile"));
        extract(MouseDownLocation, QStringLiteral("MouseDownLocationFile"));
    }

    TextType = ReadTagInt(record, QStringLiteral("TextType"));
    MinLimit = ReadTagInt(record, QStringLiteral("MinLimit"));
    MaxLimit = ReadTagInt(record, QStringLiteral("MaxLimit"));
    ReadOnly = ReadTagBool(record, QStringLiteral("ReadOnly"));

    TagSource actions = ReadTagSource(record, QStringLiteral("KivoActions"));
    // The stored last index is weighed against the number of ActionItem openings actually present
    // in the container.
    const int lastAction = boundedLastIndex(storedActionCount, actions.countOpenings("ActionItem"));
    Actions.clear();
    // Reading is sequential: each TKivoAction::ReadXML takes the next action record from the same
    // container.
    Actions.reserve(static_cast<size_t>(lastAction + 1));
    for (int i = 0; i <= lastAction; ++i) {
        Actions.emplace_back();
        Actions.back().ReadXML(actions);
    }
    GridContentXML = ReadTag(record, QStringLiteral("GridContent"));

    // A property's kind is decided by its value: digits make an integer property.
    PropsI.clear();
    PropsS.clear();
    // Properties and events are read from source, not from the record, because they are siblings
    // that follow ComponentItem.
    forEachChild(ReadTagSource(source, QStringLiteral("ComponentProperties")),
                 [this](const QByteArray& name, const QByteArray& value) {
                     int number = 0;
                     // A string property whose text is a number comes back as an integer property;
                     // for example, the string "42" returns as the integer 42.
                     if (toInteger(value, number))
                         PropsI.insert(fromAnsi(name), number);
                     else
                         PropsS.insert(fromAnsi(name), fromAnsi(value));
                 });

    Events.clear();
    EventNames.clear();
    forEachChild(ReadTagSource(source, QStringLiteral("ComponentEvents")),
                 [this](const QByteArray& name, const QByteArray& value) {
                     int number = 0;
                     // An event whose value is not a number still keeps its name, with 1010 put in
                     // as its value.
                     if (!toInteger(value, number))
                         number = 1010;
                     // setEvent rebuilds EventNames in the order the elements appear.
                     setEvent(fromAnsi(name), number);
                 });
}

void TItem::GetContentFromGrid(const TextGrid& grid)
{
    // Ragged rows are padded: the column count is that of the widest row, and shorter rows write
    // empty cells. Rows of 2 and 4 cells store cols 4, with 4 cells in each row.
    const qsizetype rows = static_cast<qsizetype>(grid.size());
    qsizetype cols = 0;
    for (const auto& row : grid)
        cols = std::max<qsizetype>(cols, static_cast<qsizetype>(row.size()));
    QString text = QStringLiteral("<rows>%1</rows><cols>%2</cols>").arg(rows).arg(cols);
    for (const auto& row : grid) {
        text += QStringLiteral("<row>");
        for (qsizetype c = 0; c < cols; ++c) {
            QString cell = c < static_cast<qsizetype>(row.size()) ? row[c] : QString();
            // An angle bracket in a cell would open or close a tag inside the string, so each
            // becomes &le; or &ge;. The document reader looks for exactly these two sequences.
            cell.replace(QLatin1Char('<'), QStringLiteral("&le;"));
            cell.replace(QLatin1Char('>'), QStringLiteral("&ge;"));
            text += QStringLiteral("<cell>") + cell + QStringLiteral("</cell>");
        }
        text += QStringLiteral("</row>");
    }
    GridContentXML = text;
}

void TItem::SetContentToGrid(TextGrid& grid) const
{
    // GridContentXML is read as a tag source of its own: the counts first, then one row element
    // after another.
    TagSource content(toAnsi(GridContentXML));
    // A missing count gives the default size of 5, text that is not a number gives 0, and a
    // negative number is raised to 0.
    auto readCount = [&content](const char* name) {
        const QByteArray text = ReadTagBytes(content, QString::fromLatin1(name));
        if (text.isEmpty())
            return kGridDefaultSize;
        int value = 0;
        if (!toInteger(text, value))
            return 0;
        return std::max(value, 0);
    };
    int rows = readCount("rows");
    // Columns are capped first, so the row limit below divides by at most a million. For example,
    // rows 5000 and cols 1000 leave rows at 1000, a million cells in all.
    int cols = std::min(readCount("cols"), kGridMaxCells);
    // A damaged count must not make an absurdly large grid.
    if (cols > 0 && rows > kGridMaxCells / cols)
        rows = kGridMaxCells / cols;
    // The grid's previous content is replaced completely. Each row then takes the next row element
    // and fills its cells in order from it; with cols 0 the rows exist but hold no cells.
    grid.assign(static_cast<size_t>(rows), std::vector<QString>(static_cast<size_t>(cols)));
    for (auto& row : grid) {
        TagSource cells(ReadTagBytes(content, QStringLiteral("row")));
        for (auto& cell : row)
            cell = ReadTag(cells, QStringLiteral("cell"));
    }
}

} // namespace kivo

/*
 * Copies designer items through a data file and reads them back for a paste; the clipboard itself
 * only carries a marker text that names the last item index. encode() writes each item as a text
 * record of 29 CR LF lines starting with "---", then one file block per picture slot (a
 * little-endian 32-bit length followed by the bytes, or -1 for none), and finally a 4-byte trailer
 * holding the length of the block part. paste() reads the marker and decodes that many records. It
 * moves and renames each item, then walks the blocks in the same slot order and writes each
 * picture to a file of its own. Copy and paste both run inside guarded() with their own call
 * sites.
 */
#include "model/ClipboardFile.h"

#include <algorithm>

#include "model/ColorText.h"
#include "model/GlobalFunctionsU.h"
#include "reporting/Guard.h"

#include <QFile>
#include <QMimeData>
#include <QSaveFile>
#include <QtEndian>

#include <limits>

namespace kivo {

namespace {

using PictureField = QString TItem::*;

// One picture path of one item: its index in the items vector and a member pointer to the path
// field. Blocks carry no names, so a block is matched to its slot only by position.
struct PictureSlot
{
    size_t item = 0;
    PictureField field = nullptr;
};

// The order of the file blocks: every Image, then every Flash Player (their Location), then
// every Image Button, then every Track Bar (their three mouse pictures).
std::vector<PictureSlot> pictureSlots(const std::vector<TItem>& items)
{
    // The order depends only on each item's type and position, so encode() and paste() build the
    // same list from the same items. For example, items [Track Bar, Image] give the Image's
    // Location first and then the Track Bar's three pictures, four slots in all.
    std::vector<PictureSlot> order;
    for (const int type : {kItemImage, kItemFlashPlayer, kItemImageButton, kItemTrackBar}) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].ItemType != type)
                continue;
            if (type == kItemImage || type == kItemFlashPlayer) {
                order.push_back({i, &TItem::Location});
            } else {
                order.push_back({i, &TItem::MouseOffLocation});
                order.push_back({i, &TItem::MouseOnLocation});
                order.push_back({i, &TItem::MouseDownLocation});
            }
        }
    }
    return order;
}

QByteArray textValue(QString value)
{
    // A lone LF or CR would end the line early and shift every later line of the record, so
    // every kind of line break is carried; a paste gives CR LF back.
    const QString lineBreak = QString::fromLatin1(ClipboardFile::kLineBreak);
    // CR LF is replaced first; otherwise its CR and LF would each become a separate marker and one
    // break would paste back as two.
    value.replace(QStringLiteral("\r\n"), lineBreak);
    value.replace(QLatin1Char('\n'), lineBreak);
    value.replace(QLatin1Char('\r'), lineBreak);
    return toAnsi(value);
}

QString textFromLine(const QByteArray& line)
{
    QString value = fromAnsi(line);
    value.replace(QString::fromLatin1(ClipboardFile::kLineBreak), QStringLiteral("\r\n"));
    return value;
}

// Leading and trailing spaces are dropped before parsing; any other non-number throws ConvertError
// quoting the line.
int numberFromLine(const QByteArray& line)
{
    bool ok = false;
    const int value = line.trimmed().toInt(&ok);
    if (!ok)
        throw ConvertError("'" + line.toStdString() + "' is not a valid integer value");
    return value;
}

QByteArray flagText(bool value)
{
    return value ? QByteArrayLiteral("TRUE") : QByteArrayLiteral("FALSE");
}

void appendLittleEndian(QByteArray& out, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(bytes, 4);
}

qint32 littleEndianAt(const QByteArray& bytes, qsizetype at)
{
    // Any read that would pass the end throws, including a trailer read on a file shorter than 4
    // bytes.
    if (at < 0 || at + 4 > bytes.size())
        throw ConvertError("The clipboard data file is damaged");
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

void appendItemText(QByteArray& out, const TItem& item)
{
    const auto line = [&out](const QByteArray& value) {
        out += value;
        out += "\r\n";
    };
    const auto number = [](int value) { return QByteArray::number(value); };
    line("---");
    line(number(item.ItemType));
    line(textValue(item.Caption));
    line(textValue(item.Hint));
    line(textValue(item.Location));
    line(textValue(item.Name));
    line(textValue(item.ParentName));
    line(number(item.X));
    line(number(item.Y));
    line(number(item.Index));
    line(number(item.Width));
    line(number(item.Height));
    line(textValue(item.Font.Name));
    line(textValue(ColorToText(item.Font.Color)));
    line(number(item.Font.Size));
    line(flagText(item.Font.Style & kFontBold));
    line(flagText(item.Font.Style & kFontItalic));
    line(flagText(item.Font.Style & kFontUnderline));
    line(flagText(item.Font.Style & kFontStrikeOut));
    line(number(item.Volume));
    line(flagText(item.RepeatPlayBack));
    line(flagText(item.AutoPlay));
    line(flagText(item.ScreenForAudio));
    line(textValue(item.MouseOffLocation));
    line(textValue(item.MouseOnLocation));
    line(textValue(item.MouseDownLocation));
    line(number(item.TextType));
    line(number(item.MinLimit));
    line(number(item.MaxLimit));
}

void appendFileBlock(QByteArray& out, const QString& path)
{
    QFile file(path);
    // -1 stands for "no picture": an empty path, a file that cannot be opened, or one too large
    // for a 32-bit length. paste() turns it back into an empty path.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        appendLittleEndian(out, -1);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() > std::numeric_limits<qint32>::max()) {
        appendLittleEndian(out, -1);
        return;
    }
    appendLittleEndian(out, static_cast<qint32>(bytes.size()));
    out += bytes;
}

TItem itemFromLines(const QList<QByteArray>& lines, qsizetype first)
{
    // Line n of the record, counted from 1; with first = 29, at(2) is lines[30].
    const auto at = [&](int line) { return lines[first + line - 1]; };
    // Only the exact text "TRUE" is true; any other line reads as false without an error.
    const auto flag = [&](int line) { return at(line) == "TRUE"; };
    TItem item;
    item.ItemType = numberFromLine(at(2));
    item.Caption = textFromLine(at(3));
    item.Hint = textFromLine(at(4));
    item.Location = textFromLine(at(5));
    item.Name = textFromLine(at(6));
    item.ParentName = textFromLine(at(7));
    item.X = numberFromLine(at(8));
    item.Y = numberFromLine(at(9));
    item.Index = numberFromLine(at(10));
    item.Width = numberFromLine(at(11));
    item.Height = numberFromLine(at(12));
    item.Font.Name = textFromLine(at(13));
    bool colorOk = false;
    // A colour text that TextToColor() cannot read fails the whole paste instead of giving a
    // default colour.
    item.Font.Color = TextToColor(textFromLine(at(14)), &colorOk);
    if (!colorOk)
        throw ConvertError("'" + at(14).toStdString() + "' is not a valid colour");
    item.Font.Size = numberFromLine(at(15));
    item.Font.Style = (flag(16) ? kFontBold : 0) | (flag(17) ? kFontItalic : 0) |
                      (flag(18) ? kFontUnderline : 0) | (flag(19) ? kFontStrikeOut : 0);
    item.Volume = numberFromLine(at(20));
    item.RepeatPlayBack = flag(21);
    item.AutoPlay = flag(22);
    item.ScreenForAudio = flag(23);
    item.MouseOffLocation = textFromLine(at(24));
    item.MouseOnLocation = textFromLine(at(25));
    item.MouseDownLocation = textFromLine(at(26));
    item.TextType = numberFromLine(at(27));
    item.MinLimit = numberFromLine(at(28));
    item.MaxLimit = numberFromLine(at(29));
    // Only items placed on a window are ever copied, and those are visible items of the
    // standard package; without this a paste would hide the item in the built program and
    // switch the build to the large runtime.
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    return item;
}

// Where the block part starts, from the trailer.
qsizetype blockPartStart(const QByteArray& bytes)
{
    // For example, a 100-byte file whose trailer holds 30 has its blocks at bytes 66 to 95, and
    // the text part is bytes 0 to 65. A negative length, or one larger than what precedes the
    // trailer, throws.
    const qint32 blockLength = littleEndianAt(bytes, bytes.size() - 4);
    const qsizetype start = bytes.size() - 4 - blockLength;
    if (blockLength < 0 || start < 0)
        throw ConvertError("The clipboard data file is damaged");
    return start;
}

void writeDataFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write does not leave a half-written data file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError("Cannot create " + path.toStdString() + ": " +
                         file.errorString().toStdString());
    file.write(bytes);
    if (!file.commit())
        throw WriteError("Cannot write " + path.toStdString() + ": " +
                         file.errorString().toStdString());
}

} // namespace

QString ClipboardFile::defaultDataFile()
{
    return TempFolder() + QStringLiteral("data.pkd");
}

QString ClipboardFile::markerText(int itemCount)
{
    // The marker holds the last index, not the count: three items give the prefix followed by "2".
    // markerLastIndex() reverses this.
    return QString::fromLatin1(kMarkerPrefix) + QString::number(itemCount - 1);
}

std::optional<int> ClipboardFile::markerLastIndex(const QString& clipboardText)
{
    const QString prefix = QString::fromLatin1(kMarkerPrefix);
    if (!clipboardText.startsWith(prefix))
        return std::nullopt;
    const QString rest = clipboardText.mid(prefix.size());
    bool ok = false;
    // Comparing with QString::number() rejects forms such as "02" that toInt() accepts but
    // markerText() never writes.
    const int last = rest.toInt(&ok);
    // Digits only: another program's text that merely starts like ours is not ours.
    if (!ok || last < 0 || rest != QString::number(last))
        return std::nullopt;
    return last;
}

std::unique_ptr<QMimeData> ClipboardFile::markerMimeData(const QString& marker)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(marker);
    return data;
}

std::optional<TItem> ClipboardFile::selectedItem(const TProject& project,
                                                 const TDesignerState& state)
{
    if (state.CurrentWindow < 0 || state.CurrentWindow > project.WindowCount())
        return std::nullopt;
    const TWindow& window = project.ArrWindows[size_t(state.CurrentWindow)];
    if (state.CurrentItemIndex < 0 || state.CurrentItemIndex > window.ItemsCount())
        return std::nullopt;
    // While an item is being edited, the designer's working copy, with its unsaved changes, is
    // copied instead of the stored one.
    if (state.ItemBeingEdited)
        return state.CurrentItem;
    return window.ArrItems[size_t(state.CurrentItemIndex)];
}

QByteArray ClipboardFile::encode(const std::vector<TItem>& items)
{
    QByteArray out;
    for (const TItem& item : items)
        appendItemText(out, item);
    // The trailer measures only the bytes from here on, so that a reader can find where the text
    // records end.
    const qsizetype blocksStart = out.size();
    for (const PictureSlot& slot : pictureSlots(items))
        appendFileBlock(out, items[slot.item].*slot.field);
    appendLittleEndian(out, static_cast<qint32>(out.size() - blocksStart));
    return out;
}

QString ClipboardFile::copy(const TProject& project, const TDesignerState& state,
                            const QString& dataFile)
{
    const std::optional<TItem> item = selectedItem(project, state);
    if (!item)
        return {};
    return copyItems({*item}, dataFile);
}

QString ClipboardFile::copyItems(const std::vector<TItem>& items, const QString& dataFile)
{
    QString marker;
    if (items.empty())
        return marker;
    // The marker is set only after the file has been written, so a failed write never yields a
    // marker that points at a stale or partial file.
    guarded(kCopyCallSite, [&] {
        writeDataFile(dataFile, encode(items));
        marker = markerText(static_cast<int>(items.size()));
    });
    return marker;
}

std::vector<TItem> ClipboardFile::decodeItems(const QByteArray& bytes, int count)
{
    const QByteArray textPart = bytes.left(blockPartStart(bytes));
    // Lines are split on LF and a trailing CR is removed, so records read the same with either
    // line ending. Breaks inside text values were encoded by textValue() and never split a record.
    QList<QByteArray> lines = textPart.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    std::vector<TItem> items;
    // The loop stops after count items or when a whole record no longer fits. A file with fewer
    // records than the marker names gives fewer items without an error, but every record it reads
    // must start with "---".
    for (qsizetype first = 0; int(items.size()) < count && first + kLinesPerItem <= lines.size();
         first += kLinesPerItem) {
        if (lines[first] != "---")
            throw ConvertError("The clipboard data file is damaged");
        items.push_back(itemFromLines(lines, first));
    }
    return items;
}

std::vector<TItem> ClipboardFile::paste(const QString& clipboardText, const TWindow& window,
                                        const ItemNamer& namer, const QString& dataFile)
{
    const std::optional<int> last = markerLastIndex(clipboardText);
    if (!last)
        return {};
    std::vector<TItem> pasted;
    guarded(kPasteCallSite, [&] {
        QFile file(dataFile);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot open " + dataFile.toStdString() + ": " +
                                     file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        std::vector<TItem> items = decodeItems(bytes, *last + 1);

        // The namer sees the window with the items pasted before each one.
        TWindow names;
        // Only the names are copied. Each pasted item's name is added after it is chosen, so a
        // namer that avoids the names it sees also avoids the names it just gave.
        for (const TItem& existing : window.ArrItems) {
            names.ArrItems.emplace_back();
            names.ArrItems.back().Name = existing.Name;
        }
        for (TItem& item : items) {
            // The copy must be seen: clearly apart from the original and whole inside the
            // window (its left and top edges first, when it is larger than the window).
            item.X = std::max(0, std::min(item.X + kPasteOffset, window.Width - item.Width));
            // For example, in a window 300 wide, an item 100 wide at X 250 ends at X 200 whatever
            // the offset. An item 400 wide ends at X 0 rather than -100.
            item.Y = std::max(0, std::min(item.Y + kPasteOffset, window.Height - item.Height));
            // Without a namer, every pasted item gets an empty name.
            item.Name = namer ? namer(names) : QString();
            names.ArrItems.emplace_back();
            names.ArrItems.back().Name = item.Name;
        }

        qsizetype at = blockPartStart(bytes);
        // end stops before the trailer, so no block length can reach into it.
        const qsizetype end = bytes.size() - 4;
        // Blocks are read in the same slot order encode() wrote them, taken from the decoded item
        // types.
        for (const PictureSlot& slot : pictureSlots(items)) {
            QString& path = items[slot.item].*slot.field;
            const qint32 length = littleEndianAt(bytes, at);
            at += 4;
            // The item had no readable picture when it was copied, so the pasted item has none
            // either.
            if (length == -1) {
                path.clear();
                continue;
            }
            if (length < 0 || at + length > end)
                throw ConvertError("The clipboard data file is damaged");
            // Each paste gets its own copy, so editing or deleting one picture never touches
            // another item's.
            const QString copyPath = TempFileKeepingName(path);
            QFile copy(copyPath);
            // A short write or a failed flush is treated as a failed paste.
            if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                copy.write(bytes.constData() + at, length) != length || !copy.flush())
                throw WriteError("Cannot write " + copyPath.toStdString());
            path = copyPath;
            at += length;
        }
        // Items are handed out only after every picture has been written, so a failure part way
        // through leaves the result empty.
        pasted = std::move(items);
    });
    return pasted;
}

std::vector<TItem> ClipboardFile::paste(const QMimeData* clipboard, const TWindow& window,
                                        const ItemNamer& namer, const QString& dataFile)
{
    // A null clipboard, or one without text, pastes nothing.
    if (!clipboard || !clipboard->hasText())
        return {};
    return paste(clipboard->text(), window, namer, dataFile);
}

} // namespace kivo

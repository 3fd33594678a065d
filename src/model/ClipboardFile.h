#pragma once

#include "model/GlobalValuesU.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace kivo {

// Copy and paste of items between windows and runs of the builder. The items go into the file
// "data.pkd" in the temporary folder, with the picture files they use; the system clipboard
// only carries the marker "kivo-data-N" (N + 1 items in the file). The user interface puts the
// marker on QGuiApplication::clipboard() and hands its text or mime data back for a paste.
//
// The file: per item 29 text lines ended by CR LF (line breaks inside values written as
// "<<<<>>>>"), then the file blocks (a 32-bit little-endian length and the bytes, or -1 alone
// for a missing file), then the length of the block part as a 32-bit little-endian number.
class ClipboardFile
{
public:
    static constexpr int kCopyCallSite = 262;
    static constexpr int kPasteCallSite = 371;
    static constexpr const char* kMarkerPrefix = "kivo-data-";
    static constexpr const char* kLineBreak = "<<<<>>>>";
    static constexpr int kLinesPerItem = 29;
    // A pasted item lands this far right of and below the copied one, far enough to be seen
    // apart from it.
    static constexpr int kPasteOffset = 10;

    // "data.pkd" in the temporary folder.
    static QString defaultDataFile();

    // The marker for a file of itemCount items.
    static QString markerText(int itemCount);
    // N of a marker "kivo-data-N"; nothing for any other text (another program's clipboard).
    static std::optional<int> markerLastIndex(const QString& clipboardText);
    static std::unique_ptr<QMimeData> markerMimeData(const QString& marker);

    // The item Copy takes: none without a selection; the working copy while the selected item
    // is being edited, since that is what the user sees; the window's item otherwise.
    static std::optional<TItem> selectedItem(const TProject& project, const TDesignerState& state);

    // The whole file for these items.
    static QByteArray encode(const std::vector<TItem>& items);

    // Copy: writes the selected item into the data file and returns the marker to put on the
    // system clipboard. Empty when nothing is selected, or when the file could not be written
    // (reported), in which case the previous copy stays intact and the clipboard should not
    // change.
    static QString copy(const TProject& project, const TDesignerState& state,
                        const QString& dataFile = defaultDataFile());
    static QString copyItems(const std::vector<TItem>& items,
                             const QString& dataFile = defaultDataFile());

    // Gives a new item its name, seeing the window with the items pasted before it.
    using ItemNamer = std::function<QString(const TWindow& window)>;

    // Paste: the items of the data file as the designer should add them to the window, in
    // order: renamed, moved by the paste offset (kept whole inside the window) and with their
    // pictures copied to new files in the temporary folder. Empty when the clipboard text is no
    // marker of ours or the data file cannot be read (reported).
    static std::vector<TItem> paste(const QString& clipboardText, const TWindow& window,
                                    const ItemNamer& namer,
                                    const QString& dataFile = defaultDataFile());
    static std::vector<TItem> paste(const QMimeData* clipboard, const TWindow& window,
                                    const ItemNamer& namer,
                                    const QString& dataFile = defaultDataFile());

    // The items of file bytes as they were copied (names, positions and paths unchanged,
    // picture blocks not read). Raises ConvertError on a damaged text part.
    static std::vector<TItem> decodeItems(const QByteArray& bytes, int count);
};

} // namespace kivo

#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace kivo {

// A keyboard shortcut as a 16-bit code: the key in the low byte (virtual key numbering) with
// Shift 0x2000, Ctrl 0x4000 and Alt 0x8000. Zero means none.
using TShortCut = quint16;

// "Ctrl+S", "Shift+Ctrl+F5", ...; empty for none.
QString ShortCutToText(TShortCut shortcut);
// The inverse; 0 for an empty or unknown text.
TShortCut TextToShortCut(const QString& text);

// One entry of a window's main menu. The root entry is invisible and only holds sub-entries.
struct TMenuEntry
{
    QString Caption;
    QString Name;
    TShortCut ShortCut = 0;
    bool Enabled = true;
    std::vector<TMenuEntry> SubEntries;

    bool operator==(const TMenuEntry&) const = default;
};

} // namespace kivo

/*
 * Converts between the model's 32-bit colour values, their text form and QColor. ColorToText and
 * TextToColor use the same table of standard names, so a named value prints as its name and reads
 * back unchanged. Any other value round-trips through "$" and eight hex digits. toQColor resolves
 * system values through a second table of desktop defaults, indexed by the low byte.
 */
#include "model/ColorText.h"

namespace kivo {

namespace {

// Lookups compare value with the colour cast to unsigned, so system values with the top bit set
// match too.
struct NamedColor
{
    const char* name;
    quint32 value;
};

// The standard colour names, plain colours first, then the system colours.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
};

// Desktop defaults of the system colours, as 0xRRGGBB, by index.
constexpr quint32 kSystemColors[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

} // namespace

QString ColorToText(TColor color)
{
    const auto value = static_cast<quint32>(color);
    for (const NamedColor& named : kNamedColors) {
        if (named.value == value)
            return QString::fromLatin1(named.name);
    }
    // When no entry's value matches: 0x00ABCDEF gives "$00ABCDEF"; toUpper changes only the hex
    // digits.
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

TColor TextToColor(const QString& text, bool* ok)
{
    const QString trimmed = text.trimmed();
    // Every return goes through here, so *ok is set on each path and a failed parse gives black,
    // never a partial value.
    auto done = [ok](bool success, TColor color) {
        if (ok)
            *ok = success;
        return success ? color : kClBlack;
    };
    for (const NamedColor& named : kNamedColors) {
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return done(true, static_cast<TColor>(named.value));
    }
    bool converted = false;
    if (trimmed.startsWith(QLatin1Char('$'))) {
        // Hex is read as unsigned, so "$FF00000F" keeps its top byte; more than eight digits
        // overflow quint32 and fail.
        const quint32 value = trimmed.mid(1).toUInt(&converted, 16);
        return done(converted, static_cast<TColor>(value));
    }
    const qint64 value = trimmed.toLongLong(&converted, 10);
    // Both the signed form the model stores and the unsigned form are accepted: "-16777201" and
    // "4278190095" both give 0xFF00000F; anything outside INT32_MIN..UINT32_MAX fails.
    converted = converted && value >= INT32_MIN && value <= UINT32_MAX;
    return done(converted, static_cast<TColor>(static_cast<quint32>(value)));
}

QColor toQColor(TColor color)
{
    auto value = static_cast<quint32>(color);
    // With top byte 0xFF only the low byte counts, as an index into the defaults; an index past
    // the table's end falls back to 0xF0F0F0.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = value & 0xFF;
        const quint32 rgb = index < std::size(kSystemColors) ? kSystemColors[index] : 0xF0F0F0;
        return QColor::fromRgb(rgb);
    }
    if (color == kClNone || color == kClDefault)
        return QColor(0xF0, 0xF0, 0xF0);
    // Plain values: 0x0000FF gives red 255, green 0, blue 0; the top byte is dropped.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TColor fromQColor(const QColor& color)
{
    // Alpha is dropped and the top byte stays zero, so the result is never a system colour.
    return static_cast<TColor>(quint32(color.red()) | (quint32(color.green()) << 8) |
                               (quint32(color.blue()) << 16));
}

} // namespace kivo

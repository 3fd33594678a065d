/*
 * Converts between the 16-bit shortcut codes of menu entries and their text form, such as
 * "Shift+Ctrl+F5". keyName and keyFromName map only the key byte: letters and digits stand for
 * themselves, 0x70 to 0x87 are F1 to F24, and the table names the rest. The two public functions
 * add or strip the modifier bits around that key.
 */
#include "model/MenuTree.h"

#include <QStringList>

namespace kivo {

namespace {

constexpr TShortCut kShift = 0x2000;
constexpr TShortCut kCtrl = 0x4000;
constexpr TShortCut kAlt = 0x8000;

struct KeyName
{
    quint8 key;
    const char* name;
};

// Named keys of the shortcut text form; letters, digits and F-keys are computed.
constexpr KeyName kNamedKeys[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
};

QString keyName(quint8 key)
{
    // Virtual key codes of letters and digits equal their ASCII codes, so 0x53 gives "S".
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return QString(QLatin1Char(char(key)));
    // 0x70 is F1, so 0x74 gives "F5".
    if (key >= 0x70 && key <= 0x87)
        return QStringLiteral("F%1").arg(key - 0x70 + 1);
    for (const KeyName& named : kNamedKeys) {
        if (named.key == key)
            return QString::fromLatin1(named.name);
    }
    // An unnamed key makes ShortCutToText return empty text, whatever modifier bits are set.
    return {};
}

quint8 keyFromName(const QString& name)
{
    // Tried before the F-keys, so a lone "F" is the letter F; lower case is accepted.
    if (name.size() == 1) {
        const QChar c = name[0].toUpper();
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return static_cast<quint8>(c.toLatin1());
    }
    if (name.size() >= 2 && name[0].toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int number = name.mid(1).toInt(&ok);
        // Numbers outside 1 to 24, such as "F0", fall through to the table and end as 0.
        if (ok && number >= 1 && number <= 24)
            return static_cast<quint8>(0x70 + number - 1);
    }
    for (const KeyName& named : kNamedKeys) {
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.key;
    }
    // 0 means the name is unknown; TextToShortCut then returns 0 for the whole text.
    return 0;
}

} // namespace

QString ShortCutToText(TShortCut shortcut)
{
    const QString key = keyName(static_cast<quint8>(shortcut & 0xFF));
    if (key.isEmpty())
        return {};
    QString text;
    // Modifiers are always written in the order Shift, Ctrl, Alt, whatever order a text gave them
    // in.
    if (shortcut & kShift)
        text += QStringLiteral("Shift+");
    if (shortcut & kCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortcut & kAlt)
        text += QStringLiteral("Alt+");
    return text + key;
}

TShortCut TextToShortCut(const QString& text)
{
    QString rest = text.trimmed();
    TShortCut modifiers = 0;
    while (true) {
        // The search starts at position 1 so that a leading '+' is not taken as a separator.
        const qsizetype plus = rest.indexOf(QLatin1Char('+'), 1);
        if (plus < 0)
            break;
        const QString modifier = rest.left(plus).trimmed();
        if (modifier.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
            modifiers |= kShift;
        else if (modifier.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
            modifiers |= kCtrl;
        else if (modifier.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
            modifiers |= kAlt;
        else
            return 0;
        // Repeated modifiers only set the same bit again.
        rest = rest.mid(plus + 1);
    }
    const quint8 key = keyFromName(rest.trimmed());
    // Example: "ctrl+s" sets 0x4000 and finds key 0x53, giving 0x4053. A known modifier with an
    // unknown key still gives 0.
    return key == 0 ? 0 : static_cast<TShortCut>(modifiers | key);
}

} // namespace kivo

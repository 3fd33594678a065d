/*
 * Maps a step's value slots onto its named parameter keys and back, and packs a whole slot into
 * one text for e-mail attachments. readValueSlot and writeValueSlot share one key scheme. slotKey
 * names each key, keyOfParam moves three settings of item steps to spare keys, and
 * slotKeyIsShadowed keeps out keys the action uses for other things. encodeAttachment and
 * decodeAttachment form a separate pair: they keep the slot as Base64 JSON in a single text
 * instead of in the step's keys.
 */
#include "functions/ValueSlot.h"

#include "functions/ActionCatalogue.h"
#include "model/ActionsU.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <array>

namespace kivo {

// Slot 1 has no suffix, so the test rejects it along with numbers outside the range. For 2 .. 7
// the letter is 'a' plus slot - 1, e.g. slot 3 gives 'a' + 2, "c".
QString slotSuffix(int slot)
{
    if (slot <= kFirstSlot || slot > kLastSlot)
        return QString();
    return QString(QChar(u'a' + (slot - 1)));
}

// Keys come from a table built once on first use, indexed [slot][param], with row and column 0
// left empty so the numbers index it directly. Numbers outside 1 .. 7 or 1 .. 16 are built on each
// call; a slot out of range gets no suffix, so slotKey(9, 1) is "Param1".
QString slotKey(int slot, int paramNumber)
{
    // Every value read goes through here: the 112 keys of the seven slots are made once.
    static const auto keys = [] {
        std::array<std::array<QString, 17>, kLastSlot + 1> table;
        for (int s = kFirstSlot; s <= kLastSlot; ++s)
            for (int param = 1; param <= 16; ++param)
                table[static_cast<size_t>(s)][static_cast<size_t>(param)] =
                    QStringLiteral("Param") + QString::number(param) + slotSuffix(s);
        return table;
    }();
    if (slot >= kFirstSlot && slot <= kLastSlot && paramNumber >= 1 && paramNumber <= 16)
        return keys[static_cast<size_t>(slot)][static_cast<size_t>(paramNumber)];
    return QStringLiteral("Param") + QString::number(paramNumber) + slotSuffix(slot);
}

namespace {

// A given action wins; otherwise the step's integer ActionID is looked up. If the result is null,
// the helpers below treat every key as the slot's own, neither moved nor shadowed.
const ActionInfo* actionOf(const TKivoAction& step, const ActionInfo* info)
{
    return info ? info : findAction(step.ParamsI.value(QStringLiteral("ActionID")));
}

// Item steps keep the item they act on in keys 5, 9 and 10 of the first series, where a value
// keeps the text to start after, the text added at the beginning and whether copying runs to
// the end. For these steps the three settings live in the series' spare keys 13, 15 and 4,
// which no slot uses, so that a first value read from a file, a web address or the registry
// keeps them.
int keyOfParam(const ActionInfo* info, int slot, int param)
{
    // Only slot 1 of an action whose id writesTargetKeys accepts is moved. For such a step the
    // prefix text (key 9) is stored as "Param15" rather than "Param9". Every other key, and every
    // key of slots 2 .. 7, maps to itself.
    if (!info || slot != kFirstSlot || !writesTargetKeys(info->id))
        return param;
    switch (param) {
    case kSlotStartAfterText:
        return 13;
    case kSlotPrefixText:
        return 15;
    case kSlotCopyToEnd:
        return 4;
    default:
        return param;
    }
}

// Reads one slot of a step through the action's layout. It holds a reference to the step, so it
// must not outlive it. Texts and flags go through keyOfParam and the shadow test; integers are
// read straight through slotKey.
class SlotReader
{
public:
    SlotReader(const TKivoAction& step, int slot, const ActionInfo* info)
        : m_step(step), m_slot(slot), m_info(info)
    {}

    QString text(int param) const
    {
        return shadowed(param) ? QString() : m_step.ParamsS.value(key(param));
    }
    // A flag that the action uses for something else reads as `otherwise`.
    bool yes(int param, bool otherwise) const
    {
        // `otherwise` matters only for shadowed flags. A missing key reads as kFlagNo, i.e. false,
        // whatever `otherwise` is.
        if (shadowed(param))
            return otherwise;
        const int value = m_step.ParamsI.value(key(param), kFlagNo);
        // A stored -1 in Param10 gives true for copying to the end, but false for any other flag,
        // since only 0 (kFlagYes) means yes.
        if (param == kSlotCopyToEnd && value == -1)
            return true;
        return value == kFlagYes;
    }
    // Used here only for the source kind and the location-from-item number, keys that keyOfParam
    // never moves.
    int integer(int param) const { return m_step.ParamsI.value(slotKey(m_slot, param)); }

private:
    QString key(int param) const { return slotKey(m_slot, keyOfParam(m_info, m_slot, param)); }
    bool shadowed(int param) const
    {
        return m_info && slotKeyIsShadowed(*m_info, m_slot, keyOfParam(m_info, m_slot, param));
    }

    const TKivoAction& m_step;
    int m_slot;
    const ActionInfo* m_info;
};

} // namespace

TValueSlot readValueSlot(const TKivoAction& step, int slot, const ActionInfo* info)
{
    const SlotReader reader(step, slot, actionOf(step, info));
    TValueSlot result;
    result.source = reader.integer(kSlotSource);
    // A stored kind outside 0 .. 5, e.g. 9, is read as defined directly.
    if (result.source < kSourceDirect || result.source > kLastSourceKind)
        result.source = kSourceDirect;
    result.value = reader.text(kSlotValue);
    // Only the number 1 means taken from an item; 0 and any other number mean typed in.
    result.locationFromItem = reader.integer(kSlotLocationFromItem) == 1;
    result.location = reader.text(kSlotLocation);
    result.subTextOnly = reader.yes(kSlotSubTextOnly, false);
    result.startAtBeginning = reader.yes(kSlotStartAtBeginning, true);
    result.startAfterText = reader.text(kSlotStartAfterText);
    result.copyToEnd = reader.yes(kSlotCopyToEnd, true);
    result.stopAtText = reader.text(kSlotStopAtText);
    result.addPrefix = reader.yes(kSlotAddPrefix, false);
    result.prefixText = reader.text(kSlotPrefixText);
    result.addSuffix = reader.yes(kSlotAddSuffix, false);
    result.suffixText = reader.text(kSlotSuffixText);
    return result;
}

void writeValueSlot(TKivoAction& step, int slot, const TValueSlot& value, const ActionInfo* info)
{
    info = actionOf(step, info);
    auto keyOf = [&](int param) { return keyOfParam(info, slot, param); };
    // A key is written only if no action is known or the action does not shadow the key after
    // remapping. Skipped keys keep their old values.
    auto owned = [&](int param) { return !info || !slotKeyIsShadowed(*info, slot, keyOf(param)); };
    auto setText = [&](int param, const QString& text) {
        if (owned(param))
            step.ParamsS.insert(slotKey(slot, keyOf(param)), text);
    };
    auto setInt = [&](int param, int number) {
        if (owned(param))
            step.ParamsI.insert(slotKey(slot, keyOf(param)), number);
    };
    auto setFlag = [&](int param, bool yes) { setInt(param, yes ? kFlagYes : kFlagNo); };

    // The source kind is written first and for every kind, so a reader learns which of the
    // following keys apply.
    setInt(kSlotSource, value.source);
    // Direct, component and calculation sources live entirely in the value key. Returning here
    // leaves the location and copy settings of an earlier file, web or registry source in the
    // step.
    if (value.source == kSourceDirect || value.source == kSourceComponent ||
        value.source == kSourceCalculation) {
        setText(kSlotValue, value.value);
        return;
    }
    // Registry sources do not write the location-from-item number, so whatever it held stays.
    if (value.source != kSourceRegistry)
        setInt(kSlotLocationFromItem, value.locationFromItem ? 1 : 0);
    setText(kSlotLocation, value.location);
    setFlag(kSlotSubTextOnly, value.subTextOnly);
    setFlag(kSlotStartAtBeginning, value.startAtBeginning);
    setFlag(kSlotCopyToEnd, value.copyToEnd);
    setFlag(kSlotAddPrefix, value.addPrefix);
    setFlag(kSlotAddSuffix, value.addSuffix);
    setText(kSlotStartAfterText, value.startAfterText);
    setText(kSlotStopAtText, value.stopAtText);
    setText(kSlotPrefixText, value.prefixText);
    setText(kSlotSuffixText, value.suffixText);
}

QString encodeAttachment(const TValueSlot& source)
{
    // Only a typed path is stored in the clear. A typed path that itself starts with the marker is
    // encoded like the other sources, or decoding would take it for packed settings. The separator
    // is removed so the list cannot split the entry: "a||||b" becomes "ab".
    if (source.source == kSourceDirect && !source.value.startsWith(kAttachmentMarker))
        return QString(source.value).remove(QLatin1String(kRegistryValueSeparator));
    const QJsonObject json{{"source", source.source},
                           {"value", source.value},
                           {"locationFromItem", source.locationFromItem},
                           {"location", source.location},
                           {"subTextOnly", source.subTextOnly},
                           {"startAtBeginning", source.startAtBeginning},
                           {"startAfterText", source.startAfterText},
                           {"copyToEnd", source.copyToEnd},
                           {"stopAtText", source.stopAtText},
                           {"addPrefix", source.addPrefix},
                           {"prefixText", source.prefixText},
                           {"addSuffix", source.addSuffix},
                           {"suffixText", source.suffixText}};
    // Compact JSON then Base64 limits the text to letters, digits, '+', '/' and '=', none of which
    // is '|'.
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
    return kAttachmentMarker + QString::fromLatin1(bytes.toBase64());
}

TValueSlot decodeAttachment(const QString& stored)
{
    TValueSlot slot;
    // Text without the marker is a typed path; it comes back as a direct slot with every other
    // field at its default.
    if (!stored.startsWith(kAttachmentMarker)) {
        slot.value = stored;
        return slot;
    }
    const QByteArray bytes =
        QByteArray::fromBase64(stored.mid(kAttachmentMarker.size()).toLatin1());
    // Text that does not parse as a JSON object gives an empty object. Every field below then
    // takes its default, and the source reads as direct.
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    slot.source = json.value("source").toInt(kSourceDirect);
    if (slot.source < kSourceDirect || slot.source > kLastSourceKind)
        slot.source = kSourceDirect;
    slot.value = json.value("value").toString();
    slot.locationFromItem = json.value("locationFromItem").toBool();
    slot.location = json.value("location").toString();
    slot.subTextOnly = json.value("subTextOnly").toBool();
    // These defaults match TValueSlot's, so settings missing from the text read as copying from
    // the beginning to the end.
    slot.startAtBeginning = json.value("startAtBeginning").toBool(true);
    slot.startAfterText = json.value("startAfterText").toString();
    slot.copyToEnd = json.value("copyToEnd").toBool(true);
    slot.stopAtText = json.value("stopAtText").toString();
    slot.addPrefix = json.value("addPrefix").toBool();
    slot.prefixText = json.value("prefixText").toString();
    slot.addSuffix = json.value("addSuffix").toBool();
    slot.suffixText = json.value("suffixText").toString();
    return slot;
}

QString attachmentDisplayText(const TValueSlot& source)
{
    // Direct sources and unknown kinds show the value itself. Of the other kinds, only the
    // calculation line includes the value, as the formula.
    switch (source.source) {
    case kSourceComponent:
        return QStringLiteral("Will Get The File Name From A Component.");
    case kSourceFile:
        return QStringLiteral("Will Get The File Name From A File.");
    case kSourceInternet:
        return QStringLiteral("Will Get The File Name From The Internet.");
    case kSourceRegistry:
        return QStringLiteral("Will Get The File Name From The Registry.");
    case kSourceCalculation:
        return QStringLiteral("Will Calculate The File Name: %1").arg(source.value);
    default:
        return source.value;
    }
}

} // namespace kivo

#pragma once

#include <QString>

namespace kivo {

class TKivoAction;
struct ActionInfo;

// A value slot of a step is one series of sixteen keys: slot 1 uses Param1 .. Param16, slot 2
// Param1b .. Param16b and so on up to slot 7 ("g"). Odd keys are texts, even keys integers.
inline constexpr int kFirstSlot = 1;
inline constexpr int kLastSlot = 7;

// The keys of a series by number. Keys 4, 13 and 15 are not part of a slot.
enum TSlotParam : int {
    kSlotValue = 1,             // text: the directly defined value or the component reference
    kSlotSource = 2,            // integer: TSourceKind
    kSlotLocation = 3,          // text: file name, URL or registry location (or their item)
    kSlotStartAfterText = 5,    // text
    kSlotSubTextOnly = 6,       // flag: 0 only a part of the text is used
    kSlotStopAtText = 7,        // text
    kSlotStartAtBeginning = 8,  // flag: 0 copying starts at the beginning
    kSlotPrefixText = 9,        // text
    kSlotCopyToEnd = 10,        // flag: 0 copying runs to the end
    kSlotSuffixText = 11,       // text
    kSlotAddPrefix = 12,        // flag: 0 the prefix text is added
    kSlotAddSuffix = 14,        // flag: 0 the suffix text is added
    kSlotLocationFromItem = 16, // integer: 0 typed in, 1 taken from an item
};

// Where the built program gets a slot's value.
enum TSourceKind : int {
    kSourceDirect = 0,
    kSourceComponent = 1,
    kSourceFile = 2,
    kSourceInternet = 3,
    kSourceRegistry = 4,
    // A formula, kept in the value key ("=ROUND([[Main.Bill]] * 12.5%; 2)"). A reader that knows
    // only the kinds above takes the formula text as a value defined directly.
    kSourceCalculation = 5,
};
inline constexpr int kLastSourceKind = kSourceCalculation;

// Flags of a slot are 0 for yes and 1 for no.
inline constexpr int kFlagYes = 0;
inline constexpr int kFlagNo = 1;

// Separates the key path from the value name in a registry location.
inline constexpr const char* kRegistryValueSeparator = "||||";

// What starts an e-mail attachment's slot stored in one text (the rest is its settings).
inline constexpr QLatin1String kAttachmentMarker("kivo-slot:");

// "" for slot 1, "b" .. "g" for slots 2 .. 7; empty for numbers outside 1 .. 7.
QString slotSuffix(int slot);
// "Param<paramNumber><suffix>", e.g. slotKey(2, 1) is "Param1b".
QString slotKey(int slot, int paramNumber);

// The sixteen keys of a slot as values, flags already turned into booleans.
struct TValueSlot
{
    int source = kSourceDirect;
    QString value; // sources 0 and 1
    bool locationFromItem = false;
    QString location; // sources 2 .. 4
    bool subTextOnly = false;
    bool startAtBeginning = true;
    QString startAfterText;
    bool copyToEnd = true;
    QString stopAtText;
    bool addPrefix = false;
    QString prefixText;
    bool addSuffix = false;
    QString suffixText;

    bool operator==(const TValueSlot&) const = default;
};

// Reads slot `slot` of a step as the action `info` lays it out (nullptr: the action named by
// the step's ActionID). Keys the action uses for something else (the item an item action
// works on, a plain or database parameter in the same series) read as if the slot had left
// them alone: empty texts, whole text from beginning to end, nothing added. An unknown source
// kind reads as defined directly. A copy-to-the-end flag of -1 (what documents of general
// steps carried) reads as copying to the end.
TValueSlot readValueSlot(const TKivoAction& step, int slot, const ActionInfo* info = nullptr);

// Writes slot `slot`. Sources 0, 1 and 5 write only the source kind and the value and leave the
// other keys as they were; sources 2 .. 4 write all of them. Keys that the action uses for
// something else are never written, so setting a value cannot overwrite the item an edited
// step works on.
void writeValueSlot(TKivoAction& step, int slot, const TValueSlot& value,
                    const ActionInfo* info = nullptr);

// An attachment of "Email Data" carries a whole value source in one text of the attachment list,
// which separates its entries with "||||". A path typed in directly is stored as it is; any
// other source as "kivo-slot:" and the slot's keys in Base64, which never holds a "|".
QString encodeAttachment(const TValueSlot& source);
TValueSlot decodeAttachment(const QString& stored);
// The line the attachment list shows: the typed path, or where the file name will come from.
QString attachmentDisplayText(const TValueSlot& source);

} // namespace kivo

/*
 * Tests how one value slot of a step maps onto its parameter keys. slotKey names keys by series
 * and number. readValueSlot and writeValueSlot turn a TValueSlot into ParamsI and ParamsS entries
 * and back. encodeAttachment and decodeAttachment pack a whole slot into one attachment list
 * entry. The action info passed to read and write, or its absence, decides how keys shared with an
 * item step's target are handled. fileSlot supplies one slot with all file settings filled in,
 * used as the value that must round-trip.
 */
#include "functions/ValueSlot.h"
#include "FunctionsTestSupport.h"
#include "functions/ActionCatalogue.h"
#include "model/ActionsU.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(ValueSlotTest, KeysOfEachSeries)
{
    // Series 1 has no suffix, and later series take b, c and so on: slot 7, param 10 gives
    // Param10g.
    EXPECT_EQ(slotKey(1, 1), QStringLiteral("Param1"));
    EXPECT_EQ(slotKey(1, 16), QStringLiteral("Param16"));
    EXPECT_EQ(slotKey(2, 1), QStringLiteral("Param1b"));
    EXPECT_EQ(slotKey(7, 10), QStringLiteral("Param10g"));
    EXPECT_EQ(slotSuffix(4), QStringLiteral("d"));
    // Every key of every slot exists in a fresh action, with the right dictionary.
    const TKivoAction fresh;
    for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
        for (int param = 1; param <= 16; ++param) {
            const QString key = slotKey(slot, param);
            // Even-numbered keys are numbers in ParamsI and odd ones are text in ParamsS; for
            // example, Param2 holds the source kind and Param1 the value.
            if (param % 2 == 0)
                EXPECT_TRUE(fresh.ParamsI.contains(key)) << key.toStdString();
            else
                EXPECT_TRUE(fresh.ParamsS.contains(key)) << key.toStdString();
        }
    }
}

TEST(ValueSlotTest, FreshSlotReadsAsAnEmptyDirectValue)
{
    const TKivoAction fresh;
    const TValueSlot slot = readValueSlot(fresh, 1, findAction(kActionDisplayMessage));
    EXPECT_EQ(slot.source, kSourceDirect);
    EXPECT_TRUE(slot.value.isEmpty());
    EXPECT_TRUE(slot.copyToEnd); // the fresh -1 of Param10
}

TValueSlot fileSlot()
{
    // Sets every file setting, with startAtBeginning and copyToEnd false, so each stored flag gets
    // checked.
    TValueSlot slot;
    slot.source = kSourceFile;
    slot.locationFromItem = true;
    slot.location = "Main.FileName";
    slot.subTextOnly = true;
    slot.startAtBeginning = false;
    slot.startAfterText = "From:";
    slot.copyToEnd = false;
    slot.stopAtText = ";";
    slot.addPrefix = true;
    slot.prefixText = "<";
    slot.addSuffix = true;
    slot.suffixText = ">";
    return slot;
}

TEST(ValueSlotTest, FileSourceRoundTripsThroughTheKeysWithTheStoredFlags)
{
    TKivoAction step;
    const ActionInfo* rename = findAction(kActionRenameFile);
    writeValueSlot(step, 2, fileSlot(), rename);
    EXPECT_EQ(step.ParamsI.value("Param2b"), kSourceFile);
    // Param16 of the series stores locationFromItem.
    EXPECT_EQ(step.ParamsI.value("Param16b"), 1);
    EXPECT_EQ(step.ParamsS.value("Param3b"), QStringLiteral("Main.FileName"));
    EXPECT_EQ(step.ParamsI.value("Param6b"), 0);  // sub-text only: checked
    EXPECT_EQ(step.ParamsI.value("Param8b"), 1);  // start at beginning: unchecked
    EXPECT_EQ(step.ParamsI.value("Param10b"), 1); // copy to end: unchecked
    EXPECT_EQ(step.ParamsI.value("Param12b"), 0);
    EXPECT_EQ(step.ParamsI.value("Param14b"), 0);
    EXPECT_EQ(step.ParamsS.value("Param5b"), QStringLiteral("From:"));
    // Reading back with the same action info must give an equal slot.
    EXPECT_EQ(readValueSlot(step, 2, rename), fileSlot());
    // Slot 1 is untouched.
    const TKivoAction fresh;
    for (int param = 1; param <= 16; ++param) {
        const QString key = slotKey(1, param);
        EXPECT_EQ(step.ParamsI.value(key), fresh.ParamsI.value(key)) << param;
        EXPECT_EQ(step.ParamsS.value(key), fresh.ParamsS.value(key)) << param;
    }
}

TEST(ValueSlotTest, DirectAndComponentSourcesLeaveTheOtherKeys)
{
    TKivoAction step;
    const ActionInfo* message = findAction(kActionDisplayMessage);
    // Writes a file slot first and a component slot second. The second write changes only the
    // source and value, while the file settings stay in Param3 and Param5.
    writeValueSlot(step, 1, fileSlot(), message);
    TValueSlot direct;
    direct.source = kSourceComponent;
    direct.value = "Main.Name";
    writeValueSlot(step, 1, direct, message);
    EXPECT_EQ(step.ParamsI.value("Param2"), kSourceComponent);
    EXPECT_EQ(step.ParamsS.value("Param1"), QStringLiteral("Main.Name"));
    EXPECT_EQ(step.ParamsS.value("Param3"), QStringLiteral("Main.FileName"));
    EXPECT_EQ(step.ParamsS.value("Param5"), QStringLiteral("From:"));
}

TEST(ValueSlotTest, MinusOneCopyFlagOfGeneralStepsReadsAsCopyToTheEnd)
{
    // What documents of general steps carried in Param10: the target keys wrote -1 over it.
    TKivoAction step;
    step.ParamsI.insert("ActionID", kActionDisplayMessage);
    step.ParamsI.insert("Param2", kSourceFile);
    step.ParamsI.insert("Param6", kFlagYes);
    // -1 reads as copy to the end; only kFlagNo turns it off.
    step.ParamsI.insert("Param10", -1);
    step.ParamsS.insert("Param7", "END");
    EXPECT_TRUE(readValueSlot(step, 1).copyToEnd);
    step.ParamsI.insert("Param10", kFlagNo);
    EXPECT_FALSE(readValueSlot(step, 1).copyToEnd);
}

TEST(ValueSlotTest, ItemActionTargetKeysAreNeitherReadNorWrittenAsSlotKeysAndTheValueKeepsAll)
{
    TKivoAction step;
    step.ParamsI.insert("ActionID", kActionLabelText);
    // A label text step keeps its target label in Param5, its window in Param9 and a value in
    // Param10, all of which are also keys of series 1.
    step.ParamsS.insert("Param5", "Label1");
    step.ParamsS.insert("Param9", "Form1");
    step.ParamsI.insert("Param10", 1);

    // Read without action info, those target keys are not taken as start-after text, prefix or
    // copy flag.
    const TValueSlot read = readValueSlot(step, 1);
    EXPECT_TRUE(read.startAfterText.isEmpty());
    EXPECT_TRUE(read.prefixText.isEmpty());
    EXPECT_TRUE(read.copyToEnd);

    writeValueSlot(step, 1, fileSlot());
    EXPECT_EQ(step.ParamsS.value("Param5"), QStringLiteral("Label1"));
    EXPECT_EQ(step.ParamsS.value("Param9"), QStringLiteral("Form1"));
    EXPECT_EQ(step.ParamsI.value("Param10"), 1);
    // Param7, the stop-at text, is written as usual.
    EXPECT_EQ(step.ParamsS.value("Param7"), QStringLiteral(";")); // not a target key

    // The settings that share keys with the target are kept in the series' spare keys: the
    // whole value comes back, and the target is still there.
    EXPECT_EQ(readValueSlot(step, 1), fileSlot());
    TValueSlot other = fileSlot();
    other.startAfterText = "Name=";
    other.copyToEnd = true;
    other.prefixText = "[";
    writeValueSlot(step, 1, other);
    EXPECT_EQ(readValueSlot(step, 1), other);
    EXPECT_EQ(step.ParamsS.value("Param5"), QStringLiteral("Label1"));
    EXPECT_EQ(step.ParamsS.value("Param9"), QStringLiteral("Form1"));
    EXPECT_EQ(step.ParamsI.value("Param10"), 1);
    // They travel in the document like every other key of the step.
    EXPECT_EQ(step.ParamsS.value("Param13"), QStringLiteral("Name="));
    EXPECT_EQ(step.ParamsS.value("Param15"), QStringLiteral("["));
    EXPECT_EQ(step.ParamsI.value("Param4"), kFlagYes);
}

TEST(ValueSlotTest, UnknownSourceKindReadsAsDirect)
{
    TKivoAction step;
    // A source kind the code does not know reads as direct, and the value in Param1 is kept.
    step.ParamsI.insert("Param2", 9);
    step.ParamsS.insert("Param1", "kept");
    const TValueSlot read = readValueSlot(step, 1, findAction(kActionDisplayMessage));
    EXPECT_EQ(read.source, kSourceDirect);
    EXPECT_EQ(read.value, QStringLiteral("kept"));
}

struct AttachmentCase
{
    const char* name;
    TValueSlot source;
    const char* display;
};

void PrintTo(const AttachmentCase& c, std::ostream* out)
{
    *out << c.name;
}

TValueSlot sourceOf(int kind, const QString& value)
{
    // Kinds at or above kSourceFile get fileSlot's settings, so their extra fields are
    // round-tripped too.
    TValueSlot slot = kind >= kSourceFile ? fileSlot() : TValueSlot();
    slot.source = kind;
    slot.value = value;
    return slot;
}

class AttachmentTest : public ::testing::TestWithParam<AttachmentCase>
{};

TEST_P(AttachmentTest, KeepsItsWholeSourceInOneListEntry)
{
    const QString stored = encodeAttachment(GetParam().source);
    // The entry must not contain the list separator, or the attachment list would split it in two.
    EXPECT_FALSE(stored.contains(QLatin1String("||||")));
    EXPECT_EQ(decodeAttachment(stored), GetParam().source);
    EXPECT_EQ(attachmentDisplayText(GetParam().source), QString::fromLatin1(GetParam().display));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AttachmentTest,
    ::testing::Values(AttachmentCase{"Typed", sourceOf(kSourceDirect, "[My Documents]\\report.pdf"),
                                     "[My Documents]\\report.pdf"},
                      AttachmentCase{"Component", sourceOf(kSourceComponent, "Main.Path"),
                                     "Will Get The File Name From A Component."},
                      AttachmentCase{"File", sourceOf(kSourceFile, ""),
                                     "Will Get The File Name From A File."},
                      AttachmentCase{"Internet", sourceOf(kSourceInternet, ""),
                                     "Will Get The File Name From The Internet."},
                      AttachmentCase{"Registry", sourceOf(kSourceRegistry, ""),
                                     "Will Get The File Name From The Registry."}),
    [](const ::testing::TestParamInfo<AttachmentCase>& info) { return info.param.name; });

TEST(ValueSlotTest, TypedAttachmentIsStoredAsThePathItself)
{
    // A typed path is stored bare, with nothing added to it.
    EXPECT_EQ(encodeAttachment(sourceOf(kSourceDirect, "/tmp/a.txt")),
              QStringLiteral("/tmp/a.txt"));
    // A damaged entry reads as a typed path rather than failing.
    EXPECT_EQ(decodeAttachment("kivo-slot:@@@").source, kSourceDirect);
}

} // namespace
} // namespace kivo

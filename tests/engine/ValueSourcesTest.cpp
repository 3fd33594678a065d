/*
 * Tests how a step's value slot is turned into text: cutting part of a text and framing it with a
 * prefix and suffix, decoding text files, and filling [[Window.Item]] references. It also tests
 * ValueResolver, which reads a slot from a direct value, an item, the program title, a file or a
 * registry store. The Resolver fixture wires a project, a RecordingHost, settings, a stop flag and
 * a registry store backed by two INI files into a StepContext, and the resolver reads through that
 * context. Resolve failures surface as StepError, whose reason failureOf returns as plain text.
 */
#include "EngineTestSupport.h"

#include "engine/ComponentReference.h"
#include "engine/StepContext.h"
#include "engine/StepError.h"
#include "engine/ValueSources.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <functional>

namespace kivo::enginetest {
namespace {

// --- sub-text, prefix and suffix ----------------------------------------------------------

struct SubTextCase
{
    std::string name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const SubTextCase& c, std::ostream* out) { *out << c.name; }
    QString text;
    // Adjusts a slot that starts out taking the whole text; expected is what applySubText must
    // return.
    std::function<void(TValueSlot&)> set;
    QString expected;
};

class SubText : public testing::TestWithParam<SubTextCase>
{};

TEST_P(SubText, CutsAndFramesTheText)
{
    // The source is a file, a kind whose text the resolver cases below do cut; a direct value is
    // not cut there.
    TValueSlot slot; // whole text, nothing added
    slot.source = kSourceFile;
    GetParam().set(slot);
    EXPECT_EQ(applySubText(GetParam().text, slot), GetParam().expected);
}

// Turns sub-text on and starts just after the given text. If that text is missing, the cut begins
// at the start of the whole text.
void startAfter(TValueSlot& slot, const QString& text)
{
    slot.subTextOnly = true;
    slot.startAtBeginning = false;
    slot.startAfterText = text;
}

// Turns sub-text on and stops just before the given text. The search begins after the start point,
// so in a;name=Ann;age=3 starting after name= the stop is the second semicolon, which gives Ann.
void stopAt(TValueSlot& slot, const QString& text)
{
    slot.subTextOnly = true;
    slot.copyToEnd = false;
    slot.stopAtText = text;
}

// Searches are case sensitive, and a missing text leaves that end open. With subTextOnly off,
// start and stop are ignored. Prefix and suffix are added only when their flags are set, whatever
// text they hold.
INSTANTIATE_TEST_SUITE_P(
    Slots, SubText,
    testing::Values(
        SubTextCase{"WholeText", "name=Ann;age=3", [](TValueSlot&) {}, "name=Ann;age=3"},
        SubTextCase{"StartAfter", "name=Ann;age=3", [](TValueSlot& s) { startAfter(s, "name="); },
                    "Ann;age=3"},
        SubTextCase{"StopAt", "name=Ann;age=3", [](TValueSlot& s) { stopAt(s, ";"); }, "name=Ann"},
        SubTextCase{"StopIsSearchedAfterTheStart", "a;name=Ann;age=3",
                    [](TValueSlot& s) {
                        startAfter(s, "name=");
                        stopAt(s, ";");
                    },
                    "Ann"},
        SubTextCase{"StartTextMissingStartsAtTheBeginning", "name=Ann",
                    [](TValueSlot& s) { startAfter(s, "age="); }, "name=Ann"},
        SubTextCase{"StopTextMissingCopiesToTheEnd", "name=Ann",
                    [](TValueSlot& s) { stopAt(s, "#"); }, "name=Ann"},
        SubTextCase{"SearchIsCaseSensitive", "Name=Ann",
                    [](TValueSlot& s) { startAfter(s, "name="); }, "Name=Ann"},
        SubTextCase{"PlacesWithoutSubTextAreIgnored", "name=Ann",
                    [](TValueSlot& s) {
                        startAfter(s, "name=");
                        s.subTextOnly = false;
                    },
                    "name=Ann"},
        SubTextCase{"PrefixAndSuffixFrameThePart", "name=Ann;",
                    [](TValueSlot& s) {
                        startAfter(s, "=");
                        stopAt(s, ";");
                        s.addPrefix = s.addSuffix = true;
                        s.prefixText = "Dear ";
                        s.suffixText = "!";
                    },
                    "Dear Ann!"},
        SubTextCase{"UncheckedPrefixIsNotAdded", "Ann",
                    [](TValueSlot& s) { s.prefixText = "Dear "; }, "Ann"}),
    NameOf());

// --- text files ---------------------------------------------------------------------------

TEST(TextFiles, ReadAsUtf8OrWindows1252)
{
    // Valid UTF-8 is kept as it is and the trailing line break is removed.
    EXPECT_EQ(decodeTextFile("Gr\xC3\xBC\xC3\x9F"
                             "e\r\n"),
              QString::fromUtf8("Grüße"));
    // A leading UTF-8 byte order mark is dropped.
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBF"
                             "bom"),
              "bom");
    // Bytes that are not valid UTF-8 are read as Windows-1252 instead.
    EXPECT_EQ(decodeTextFile("Gr\xFC\xDF"
                             "e \x80"),
              QString::fromUtf8("Grüße €"));
    // Only the end is trimmed, so the CRLF between lines stays.
    EXPECT_EQ(decodeTextFile("one\r\ntwo\n\n"), "one\r\ntwo");
}

// --- references ---------------------------------------------------------------------------

struct ReferenceCase
{
    std::string name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }
    QString text;
    QString expected;
};

class References : public testing::TestWithParam<ReferenceCase>
{};

TEST_P(References, AreReplacedByTheItemsValues)
{
    // Answers lookups for the program title and two items on Main, and nullopt for anything else
    // so the reference stays as written. Tricky's value is itself a reference, to show that values
    // are not expanded a second time.
    const auto value = [](const ComponentReference& reference) -> std::optional<QString> {
        if (reference.programTitle)
            return QStringLiteral("Title");
        if (reference.window == "Main" && reference.item == "Name")
            return QStringLiteral("Ann");
        if (reference.window == "Main" && reference.item == "Tricky")
            return QStringLiteral("[[Main.Name]]");
        return std::nullopt;
    };
    EXPECT_EQ(substituteReferences(GetParam().text, value), GetParam().expected);
}

// In [[[Main.Name]]] the outer brackets survive, giving [Ann]. Text without a dot, with an empty
// window part, or an unclosed reference stays as typed.
INSTANTIATE_TEST_SUITE_P(
    Texts, References,
    testing::Values(ReferenceCase{"Known", "Hello [[Main.Name]]!", "Hello Ann!"},
                    ReferenceCase{"Twice", "[[Main.Name]][[Main.Name]]", "AnnAnn"},
                    ReferenceCase{"UnknownItemStays", "Hi [[Main.Nobody]]", "Hi [[Main.Nobody]]"},
                    ReferenceCase{"MalformedStays", "[[NoDot]] [[.x]]", "[[NoDot]] [[.x]]"},
                    ReferenceCase{"UnclosedStays", "[[Main.Name", "[[Main.Name"},
                    ReferenceCase{"ExtraBracketsKept", "[[[Main.Name]]]", "[Ann]"},
                    ReferenceCase{"ValuesAreNotExpandedAgain", "[[Main.Tricky]]", "[[Main.Name]]"},
                    ReferenceCase{"ProgramTitle", "[[ProgramForm]]", "Title"},
                    ReferenceCase{"NoReference", "plain text", "plain text"}),
    NameOf());

// --- resolving slots ----------------------------------------------------------------------

class Resolver : public testing::Test
{
protected:
    // Members initialise in declaration order, so project, host, settings and stop exist before
    // context is built from them, and values is built on context last. The registry store uses the
    // settings' user and system registry files.
    Resolver()
        : project(projectWith({"MainWindow", "Second"}, {{"MainWindow", "Name", kItemTextField},
                                                         {"MainWindow", "List", kItemTextList},
                                                         {"MainWindow", "Path", kItemTextField}})),
          settings(settingsIn(folder)), context{project,
                                                host,
                                                settings,
                                                stop,
                                                RegistryStore(settings.userRegistryFile,
                                                              settings.systemRegistryFile),
                                                "MainWindow"},
          values(context)
    {
        host.windows = {"MainWindow", "Second"};
        host.addItem("MainWindow", "Name", {"Ann", std::nullopt, {}, {}});
        // List has the text Pears and the number 2; the slot's use decides which of them is read.
        host.addItem("MainWindow", "List", {"Pears", QString("2"), {}, {}});
        // Path holds the full name of value.txt, for the case where a file is named by an item.
        host.addItem("MainWindow", "Path", {file("value.txt"), std::nullopt, {}, {}});
        // value.txt is UTF-8 with a CRLF ending, and ansi.txt is not valid UTF-8. fields.txt holds
        // name=Ann;age=3 for the sub-text cases.
        writeFile("value.txt", "Gr\xC3\xBC\xC3\x9F"
                               "e\r\n");
        writeFile("ansi.txt", "caf\xE9");
        writeFile("fields.txt", "name=Ann;age=3\n");
        // The user INI file backs the HKEY_CURRENT_USER cases. Greeting is a named value, and
        // setting the key path itself gives Kivo Test an unnamed value.
        QSettings user(settings.userRegistryFile, QSettings::IniFormat);
        user.setValue("Software/Kivo Test/Greeting", "Hello from the registry");
        user.setValue("Software/Kivo Test", "unnamed value");
        // The system file backs the HKEY_LOCAL_MACHINE case.
        QSettings system(settings.systemRegistryFile, QSettings::IniFormat);
        system.setValue("Software/Vendor/Edition", "Site");
    }

    QString file(const QString& name) const { return folder.filePath(name); }
    // ASSERT_TRUE returns only from this helper, so a failed open marks the test failed but the
    // caller carries on.
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Returns the StepError reason, or no failure when resolve succeeds, so each case compares a
    // single string.
    QString failureOf(const TKivoAction& action, int slot, SlotUse use)
    {
        try {
            values.resolve(action, slot, use);
        } catch (const StepError& error) {
            return error.reason();
        }
        return QStringLiteral("no failure");
    }

    QTemporaryDir folder;
    RecordingHost host;
    TProject project;
    EngineSettings settings;
    // Stop flag handed to the context; nothing here sets it.
    std::atomic<bool> stop{false};
    StepContext context;
    ValueResolver values;
};

struct SourceCase
{
    std::string name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }
    // Fills slot 2 of a step; the folder is the test's own.
    std::function<void(TKivoAction&, const QString& folder)> set;
    // Whether slot 2 is read as text, as a number or as a file name.
    SlotUse use;
    QString expected;
};

class Sources : public Resolver, public testing::WithParamInterface<SourceCase>
{};

// Rename File serves only as a step with a slot 2 to fill. Each case sets that slot and resolves
// it.
TEST_P(Sources, GiveTheValue)
{
    TKivoAction action = step(kActionRenameFile);
    GetParam().set(action, folder.path());
    EXPECT_EQ(values.resolve(action, 2, GetParam().use), GetParam().expected);
}

// Direct text has its references filled and unknown ones kept, and a number is trimmed. An item
// gives its text or its number depending on use, and files decode as decodeTextFile does. A
// registry path splits key from value name at ||||; with no name, the key's unnamed value is read.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Sources,
    testing::Values(
        SourceCase{"Direct", [](TKivoAction& a, const QString&) { setDirect(a, 2, "Hello"); },
                   SlotUse::Text, "Hello"},
        SourceCase{"DirectWithReference",
                   [](TKivoAction& a, const QString&) {
                       setDirect(a, 2, "Hi [[MainWindow.Name]], [[MainWindow.Gone]]");
                   },
                   SlotUse::Text, "Hi Ann, [[MainWindow.Gone]]"},
        SourceCase{"DirectNumber", [](TKivoAction& a, const QString&) { setDirect(a, 2, " 42 "); },
                   SlotUse::Number, "42"},
        SourceCase{
            "ComponentText",
            [](TKivoAction& a, const QString&) { setFromComponent(a, 2, "MainWindow.List"); },
            SlotUse::Text, "Pears"},
        SourceCase{
            "ComponentSelectedNumber",
            [](TKivoAction& a, const QString&) { setFromComponent(a, 2, "MainWindow.List"); },
            SlotUse::Number, "2"},
        SourceCase{"ProgramTitle",
                   [](TKivoAction& a, const QString&) { setFromComponent(a, 2, "ProgramForm"); },
                   SlotUse::Text, "My Program"},
        SourceCase{"FileUtf8",
                   [](TKivoAction& a, const QString& dir) {
                       setFromLocation(a, 2, 2, dir + "/value.txt");
                   },
                   SlotUse::Text, QString::fromUtf8("Grüße")},
        SourceCase{
            "FileWindows1252",
            [](TKivoAction& a, const QString& dir) { setFromLocation(a, 2, 2, dir + "/ansi.txt"); },
            SlotUse::Text, QString::fromUtf8("café")},
        SourceCase{"FileNamedByAnItem",
                   [](TKivoAction& a, const QString&) {
                       // The last argument makes MainWindow.Path the item whose text is the file's
                       // path.
                       setFromLocation(a, 2, 2, "MainWindow.Path", true);
                   },
                   SlotUse::Text, QString::fromUtf8("Grüße")},
        SourceCase{"FileSubTextWithPrefix",
                   [](TKivoAction& a, const QString& dir) {
                       TValueSlot slot = locationSlot(kSourceFile, dir + "/fields.txt");
                       startAfter(slot, "name=");
                       stopAt(slot, ";");
                       slot.addPrefix = true;
                       slot.prefixText = "Dear ";
                       writeValueSlot(a, 2, slot);
                   },
                   SlotUse::Text, "Dear Ann"},
        SourceCase{"DirectValueHasNoSubText",
                   [](TKivoAction& a, const QString& dir) {
                       TValueSlot slot = locationSlot(kSourceFile, dir + "/fields.txt");
                       startAfter(slot, "name=");
                       slot.addPrefix = true;
                       slot.prefixText = "Dear ";
                       writeValueSlot(a, 2, slot);
                       // Replaces the source with a direct value, so the start text and prefix
                       // still set on the slot are not applied.
                       setDirect(a, 2, "name=Bob");
                   },
                   SlotUse::Text, "name=Bob"},
        SourceCase{"RegistryNamedValue",
                   [](TKivoAction& a, const QString&) {
                       setFromLocation(a, 2, 4,
                                       "HKEY_CURRENT_USER\\Software\\Kivo Test||||Greeting");
                   },
                   SlotUse::Text, "Hello from the registry"},
        SourceCase{"RegistryUnnamedValue",
                   [](TKivoAction& a, const QString&) {
                       setFromLocation(a, 2, 4, "HKEY_CURRENT_USER\\Software\\Kivo Test");
                   },
                   SlotUse::Text, "unnamed value"},
        SourceCase{"RegistryOfTheMachine",
                   [](TKivoAction& a, const QString&) {
                       setFromLocation(a, 2, 4, "HKEY_LOCAL_MACHINE\\Software\\Vendor||||Edition");
                   },
                   SlotUse::Text, "Site"}),
    NameOf());

TEST_F(Resolver, SlotOneOfAnItemActionKeepsItsSubTextBesideItsTargetKeys)
{
    // Param5 and Param9 of an item action name its item and window; the first value's start
    // text and prefix live in keys of their own, so both survive and neither reads the other.
    TKivoAction action = itemStep(kActionLabelText, "MainWindow", "Label1", 0);
    TValueSlot slot = locationSlot(kSourceFile, file("fields.txt"));
    startAfter(slot, "name=");
    slot.addPrefix = true;
    slot.prefixText = "Dear ";
    writeValueSlot(action, 1, slot);
    EXPECT_EQ(action.ParamsS.value("Param5"), "Label1");
    EXPECT_EQ(action.ParamsS.value("Param9"), "MainWindow");
    // No stop text is set, so the part runs to the end of the file, less its trailing newline.
    EXPECT_EQ(values.resolve(action, 1, SlotUse::Text), "Dear Ann;age=3");
}

TEST_F(Resolver, FileNamesTakeBackslashesAndPlaceholders)
{
    // Points [Program Folder] at the test folder; the override is cleared at the end so later
    // tests see none.
    Folders::setBuilderFolderOverride(folder.path());
    TKivoAction action = step(kActionDeleteFile);
    setDirect(action, 1, "[Program Folder]\\sub\\out.txt");
    // [Program Folder] becomes the folder and backslashes become slashes.
    EXPECT_EQ(values.resolve(action, 1, SlotUse::FileName), folder.path() + "/sub/out.txt");
    setDirect(action, 1, folder.path() + "\\a\\b.txt");
    EXPECT_EQ(values.resolve(action, 1, SlotUse::FileName), folder.path() + "/a/b.txt");
    setDirect(action, 1, "~/notes.txt");
    // A leading ~ becomes the home folder.
    EXPECT_EQ(values.resolve(action, 1, SlotUse::FileName), QDir::homePath() + "/notes.txt");
    Folders::setBuilderFolderOverride({});
}

struct SourceFailure
{
    std::string name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const SourceFailure& c, std::ostream* out) { *out << c.name; }
    std::function<void(TKivoAction&, const QString& folder)> set;
    SlotUse use;
    QString reason;
};

class SourceFailures : public Resolver, public testing::WithParamInterface<SourceFailure>
{};

// Each case fills slot 2 and compares the reason that resolve throws.
TEST_P(SourceFailures, NameTheReason)
{
    TKivoAction action = step(kActionRenameFile);
    GetParam().set(action, folder.path());
    EXPECT_EQ(failureOf(action, 2, GetParam().use), GetParam().reason);
}

// Text in a number slot, an item with no number and a reference whose window, item or dot is
// missing each have their own reason, as do a missing file and a missing registry value.
// HKEY_CLASSES_ROOT has nothing behind it, so .txt there is reported as missing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SourceFailures,
    testing::Values(
        SourceFailure{"NumberSlotHoldingText",
                      [](TKivoAction& a, const QString&) { setDirect(a, 2, "twelve"); },
                      SlotUse::Number, "The value \"twelve\" is not a whole number."},
        SourceFailure{
            "ItemWithoutANumber",
            [](TKivoAction& a, const QString&) { setFromComponent(a, 2, "MainWindow.Name"); },
            SlotUse::Number, "The item MainWindow.Name holds no number."},
        SourceFailure{"UnknownWindow",
                      [](TKivoAction& a, const QString&) { setFromComponent(a, 2, "Nowhere.X"); },
                      SlotUse::Text, "The window Nowhere does not exist."},
        SourceFailure{
            "UnknownItem",
            [](TKivoAction& a, const QString&) { setFromComponent(a, 2, "Second.Ghost"); },
            SlotUse::Text, "The window Second has no item Ghost."},
        SourceFailure{"NotAReference",
                      [](TKivoAction& a, const QString&) { setFromComponent(a, 2, "NoDot"); },
                      SlotUse::Text, "\"NoDot\" does not name an item."},
        SourceFailure{"MissingFile",
                      [](TKivoAction& a, const QString&) {
                          setFromLocation(a, 2, 2, "/nonexistent/kivo/value.txt");
                      },
                      SlotUse::Text, "The file /nonexistent/kivo/value.txt does not exist."},
        SourceFailure{"MissingRegistryValue",
                      [](TKivoAction& a, const QString&) {
                          setFromLocation(a, 2, 4,
                                          "HKEY_CURRENT_USER\\Software\\Kivo Test||||Nope");
                      },
                      SlotUse::Text,
                      "The registry has no value at "
                      "HKEY_CURRENT_USER\\Software\\Kivo Test\\Nope."},
        SourceFailure{"EmptyRegistryRoot",
                      [](TKivoAction& a, const QString&) {
                          setFromLocation(a, 2, 4, "HKEY_CLASSES_ROOT\\.txt");
                      },
                      SlotUse::Text, "The registry has no value at HKEY_CLASSES_ROOT\\.txt."}),
    NameOf());

TEST_F(Resolver, ItemsNamedAloneAreLookedUpInTheEventsWindowFirst)
{
    // Both windows hold an item called Field, while Only exists on Second alone.
    project = projectWith({"MainWindow", "Second"}, {{"MainWindow", "Field", kItemTextField},
                                                     {"Second", "Field", kItemTextField},
                                                     {"Second", "Only", kItemTextField}});
    context.window = "Second";
    // With the event on Second, Second's own Field wins.
    EXPECT_EQ(values.windowOfItem("Field"), "Second");
    context.window = "MainWindow";
    EXPECT_EQ(values.windowOfItem("Field"), "MainWindow");
    // An item on one window only is found there even when the event runs on another window.
    EXPECT_EQ(values.windowOfItem("Only"), "Second");
    // A name that is on no window throws StepError.
    EXPECT_THROW(values.windowOfItem("Ghost"), StepError);
}

} // namespace
} // namespace kivo::enginetest

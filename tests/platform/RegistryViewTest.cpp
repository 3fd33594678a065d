/*
 * Checks RegistryView, which shows two INI files as registry-style roots: HKEY_CURRENT_USER reads
 * the user file and HKEY_LOCAL_MACHINE reads the system file. Backslash key paths map onto the
 * slash-separated QSettings groups written in SetUp. Each value of a key is listed with a shown
 * name, a shown value and a type text. RegistryLocation keeps a key path and an optional value
 * name in one string. Stores that cannot be read are reported per root rather than failing.
 */
#include "platform/RegistryView.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// A user store and a system store in a private folder.
class RegistryViewTest : public ::testing::Test
{
protected:
    // Each QSettings writes its file when it goes out of scope, before any test builds a view on
    // the files.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings user(userFile(), QSettings::IniFormat);
        user.setValue(QStringLiteral("Software/Microsoft K8 Data/p1"), QStringLiteral("/a.kivo"));
        user.setValue(QStringLiteral("Software/Acme/Shop/Color"), QStringLiteral("blue"));
        user.setValue(QStringLiteral("Software/Acme/Shop/Count"), 42);
        // Raw bytes, expected to be listed with type Binary.
        user.setValue(QStringLiteral("Software/Acme/Shop/Bytes"), QByteArray("\x01\xff", 2));
        // A value holding %...% is expected unquoted, as ExString rather than String.
        user.setValue(QStringLiteral("Software/Acme/Shop/Path"), QStringLiteral("%HOME%/x"));
        // Digits with a leading zero are stored as text and are expected as a quoted String, not
        // an Integer.
        user.setValue(QStringLiteral("Software/Acme/Shop/Zip"), QStringLiteral("007"));
        user.setValue(QStringLiteral("Software/Acme/Shop/Window/Left"), 10);
        // A QSize has no registry type, so the value is expected as Unknown.
        user.setValue(QStringLiteral("Software/Acme/Size"), QSize(3, 4));
        // The unnamed value of Software\Acme\Shop.
        user.setValue(QStringLiteral("Software/Acme/Shop"), QStringLiteral("main shop"));
        QSettings system(systemFile(), QSettings::IniFormat);
        system.setValue(QStringLiteral("Hardware/Vendor"), QStringLiteral("Kivo"));
    }

    QString userFile() const { return m_dir.filePath(QStringLiteral("user.ini")); }
    QString systemFile() const { return m_dir.filePath(QStringLiteral("system.ini")); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(RegistryViewTest, RootsComeInTheirFixedOrder)
{
    EXPECT_EQ(
        RegistryView::rootNames(),
        QStringList({"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                     "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"}));
}

TEST_F(RegistryViewTest, CurrentUserIsTheUserStoreAndLocalMachineTheSystemStore)
{
    RegistryView view(userFile(), systemFile());
    EXPECT_EQ(view.subKeys(QStringLiteral("HKEY_CURRENT_USER")), QStringList{"Software"});
    EXPECT_EQ(view.subKeys(QStringLiteral("HKEY_CURRENT_USER\\Software")),
              QStringList({"Acme", "Microsoft K8 Data"}));
    EXPECT_EQ(view.subKeys(QStringLiteral("HKEY_LOCAL_MACHINE")), QStringList{"Hardware"});
    EXPECT_TRUE(view.hasSubKeys(QStringLiteral("HKEY_CURRENT_USER\\Software\\Acme\\Shop")));
    // Window holds only values, so Shop has sub-keys but Window has none.
    EXPECT_FALSE(
        view.hasSubKeys(QStringLiteral("HKEY_CURRENT_USER\\Software\\Acme\\Shop\\Window")));
    // The other roots exist but hold nothing.
    EXPECT_TRUE(view.keyExists(QStringLiteral("HKEY_USERS")));
    EXPECT_TRUE(view.subKeys(QStringLiteral("HKEY_USERS")).isEmpty());
    EXPECT_FALSE(view.keyExists(QStringLiteral("HKEY_CURRENT_USER\\Software\\Nobody")));
    EXPECT_FALSE(view.keyExists(QStringLiteral("HKEY_NOWHERE")));
    // With both files readable, no problems are reported.
    EXPECT_TRUE(view.problems().isEmpty());
}

TEST_F(RegistryViewTest, ValuesAreListedByNameWithTheirTypes)
{
    RegistryView view(userFile(), systemFile());
    const QList<RegistryValue> values =
        view.values(QStringLiteral("HKEY_CURRENT_USER\\Software\\Acme\\Shop"));
    QStringList lines;
    for (const RegistryValue& value : values)
        lines.append(value.shownName + QLatin1Char('|') + value.shownValue + QLatin1Char('|') +
                     value.typeText);
    // The unnamed value comes first as (Default), then the named values by name. Strings are
    // quoted, and Window/Left is absent because it belongs to a sub-key.
    EXPECT_EQ(lines, QStringList({"(Default)|\"main shop\"|String", "Bytes|01 255 |Binary",
                                  "Color|\"blue\"|String", "Count|42|Integer",
                                  "Path|%HOME%/x|ExString", "Zip|\"007\"|String"}));
    // (Default) is only its shown name; the real name stays empty.
    EXPECT_TRUE(values.front().name.isEmpty());

    // The sub-key's unnamed value is no value of its parent.
    const QList<RegistryValue> other =
        view.values(QStringLiteral("HKEY_CURRENT_USER\\Software\\Acme"));
    // Acme lists its own unset unnamed value and Size.
    ASSERT_EQ(other.size(), 2);
    EXPECT_EQ(other.at(0).shownValue, QStringLiteral("(value not set)"));
    EXPECT_EQ(other.at(1).shownName, QStringLiteral("Size"));
    EXPECT_EQ(other.at(1).typeText, QStringLiteral("Unknown"));
    // A key without values still shows its unnamed value; a missing key shows nothing.
    EXPECT_EQ(view.values(QStringLiteral("HKEY_USERS")).size(), 1);
    EXPECT_TRUE(view.values(QStringLiteral("HKEY_CURRENT_USER\\Nope")).isEmpty());
}

TEST(RegistryLocation, NamesAKeyOrOneOfItsValues)
{
    const RegistryLocation key = RegistryLocation::parse(QStringLiteral("HKEY_CURRENT_USER\\A"));
    EXPECT_FALSE(key.namesValue);
    EXPECT_EQ(key.text(), QStringLiteral("HKEY_CURRENT_USER\\A"));
    // "||||" separates the key path from the value name, and text() rebuilds the same string.
    const RegistryLocation value =
        RegistryLocation::parse(QStringLiteral("HKEY_CURRENT_USER\\A||||Color"));
    EXPECT_TRUE(value.namesValue);
    EXPECT_EQ(value.keyPath, QStringLiteral("HKEY_CURRENT_USER\\A"));
    EXPECT_EQ(value.valueName, QStringLiteral("Color"));
    EXPECT_EQ(value.text(), QStringLiteral("HKEY_CURRENT_USER\\A||||Color"));
}

TEST_F(RegistryViewTest, AMissingStoreIsEmptyAndAnUnreadableOneSaysWhy)
{
    // A folder named like an INI file serves as a system store that exists but cannot be read.
    const QString folder = m_dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    RegistryView view(m_dir.filePath(QStringLiteral("missing.ini")), folder);
    EXPECT_TRUE(view.subKeys(QStringLiteral("HKEY_CURRENT_USER")).isEmpty());
    // A missing file counts as an empty store and gives no problem.
    EXPECT_TRUE(view.problem(QStringLiteral("HKEY_CURRENT_USER")).isEmpty());
    EXPECT_TRUE(view.subKeys(QStringLiteral("HKEY_LOCAL_MACHINE")).isEmpty());
    const QString why = view.problem(QStringLiteral("HKEY_LOCAL_MACHINE"));
    EXPECT_TRUE(why.contains(QStringLiteral("HKEY_LOCAL_MACHINE"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(folder))) << why.toStdString();
    // The unreadable store's reason is the only problem listed.
    EXPECT_EQ(view.problems(), QStringList{why});
}

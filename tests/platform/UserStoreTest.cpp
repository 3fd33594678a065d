/*
 * Checks that UserStore writes its values into an INI file that a fresh UserStore or a plain
 * QSettings reader sees again, that the process-wide default path can be redirected and reset, and
 * that Folders builds builder-relative paths from an override.
 */
#include "platform/UserStore.h"
#include "platform/Folders.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo;

TEST(UserStore, ValuesLiveUnderTheBuilderKeyAndSurviveANewStore)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("registry.ini"));
    {
        // The inner scope destroys this store before the next one opens the same file, so the
        // reread below shows the values reached the file.
        UserStore store(ini);
        store.setValue(QStringLiteral("p1"), QStringLiteral("/home/anna/Shop.kivo"));
        store.setValue(QStringLiteral("Service/ReportBase"), QStringLiteral("http://127.0.0.1:9/"));
    }
    UserStore again(ini);
    EXPECT_EQ(again.value(QStringLiteral("p1")).toString(), QStringLiteral("/home/anna/Shop.kivo"));
    EXPECT_EQ(again.value(QStringLiteral("missing"), 7).toInt(), 7);

    // Other tools reading the file see the key path of the user's store.
    QSettings raw(ini, QSettings::IniFormat);
    // Keys written through the store appear in the raw file under the store's fixed group path
    // prepended to the key.
    EXPECT_EQ(raw.value(QStringLiteral("Software/Microsoft K8 Data/p1")).toString(),
              QStringLiteral("/home/anna/Shop.kivo"));

    again.remove(QStringLiteral("p1"));
    EXPECT_FALSE(UserStore(ini).value(QStringLiteral("p1")).isValid());
}

TEST(UserStore, DefaultStoreCanBePointedElsewhere)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("elsewhere.ini"));
    UserStore::setDefaultPath(ini);
    UserStore().setValue(QStringLiteral("x"), 1);
    EXPECT_EQ(UserStore(ini).value(QStringLiteral("x")).toInt(), 1);
    // An empty path drops the redirect and restores the built-in default, which lies in a kivo
    // folder.
    UserStore::setDefaultPath(QString());
    EXPECT_TRUE(UserStore::defaultPath().endsWith(QLatin1String("kivo/registry.ini")));
}

TEST(Folders, BuilderFilesSitBesideTheBuilder)
{
    Folders::setBuilderFolderOverride(QStringLiteral("/opt/kivo"));
    EXPECT_EQ(Folders::builderFolder(), QStringLiteral("/opt/kivo/"));
    EXPECT_EQ(Folders::dataFile(QStringLiteral("dicon.ico")),
              QStringLiteral("/opt/kivo/data/dicon.ico"));
    EXPECT_EQ(Folders::binFile(QStringLiteral("5.png")), QStringLiteral("/opt/kivo/bin/5.png"));
    EXPECT_EQ(Folders::stubPath(), QStringLiteral("/opt/kivo/exe/PlainProgram.exe"));
    // An empty string clears the process-wide override, so later tests see the real builder
    // folder.
    Folders::setBuilderFolderOverride(QString());
    EXPECT_TRUE(Folders::tempFolder().endsWith(QLatin1Char('/')));
}

/*
 * Builds the state of a new project, with one main window and three blank program items, and maps
 * the type codes of those program items to the project's own members.
 */
#include "model/GlobalValuesU.h"

#include "model/ColorText.h"
#include "platform/Folders.h"

namespace kivo {

// Takes a last index, the same kind of number ItemsCount() returns, not a count; items past it are
// dropped and new slots are default items.
void TWindow::setItemsCount(int last)
{
    ArrItems.resize(countFromLast(last));
}

TProject::TProject()
{
    resetToNew();
}

// The reader also falls back on these values for window numbers it finds damaged, so changing them
// changes what a mended document gets.
TWindow TProject::newMainWindow()
{
    TWindow window;
    window.X = 150;
    window.Y = 300;
    window.Width = 463;
    window.Height = 240;
    window.Name = QStringLiteral("MainWindow");
    window.Title = QStringLiteral("Untitled");
    window.BGType = kBGNone;
    // The colour a window shows without a background, so that choosing "a colour" starts from
    // what the window looks like instead of black.
    window.BGColor = kClBtnFace;
    window.BorderType = 4;
    window.WindowState = 0;
    window.WindowStyle = 0;
    return window;
}

namespace {

TItem programItem(int itemType)
{
    TItem item;
    item.ItemType = itemType;
    return item;
}

} // namespace

void TProject::resetToNew()
{
    Type = kBlankApplication;
    ProgramLocation.clear();
    Title = QStringLiteral("Untitled");
    UseSplash = false;
    SplashSeconds = 0;
    SplashPath.clear();
    UseTimer = false;
    MilliSeconds = 0;
    UseTray = false;
    DefaultIcon = Folders::dataFile(QStringLiteral("dicon.ico"));
    CustomFunctions = -1;
    ArrWindows.clear();
    // Pushed after the clear, so a reset project always has a window 0.
    ArrWindows.push_back(newMainWindow());
    ArrEntities.clear();
    ArrUserTypes.clear();
    TrayItem = programItem(kItemTray);
    ProgramItem = programItem(kItemProgram);
    TimerItem = programItem(kItemTimer);
}

TItem* TProject::programItemOfType(int itemType)
{
    switch (itemType) {
    case kItemTray:
        return &TrayItem;
    case kItemProgram:
        return &ProgramItem;
    case kItemTimer:
        return &TimerItem;
    default:
        return nullptr;
    }
}

} // namespace kivo

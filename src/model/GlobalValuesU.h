#pragma once

#include "model/ItemU.h"
#include "model/MenuTree.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kivo {

// Background kinds of TWindow::BGType.
enum TBackgroundType : int { kBGColor = 0, kBGImage = 1, kBGNone = 2 };

// The default package of every built-in item kind; anything else needs the large runtime.
inline constexpr const char* kStandardPackage = "dclstd190.bpl";

struct TMyPanel
{
    QString Name;
    int Children = -1;
    QStringList ArrChildren;
};

struct TMyPageControl
{
    QString Name;
    int TabCount = 0;
    int Children = -1;
    QStringList ArrTabs; // internal names of the tab pages
    QStringList ArrChildren;
};

struct TWindow
{
    int X = 0;
    int Y = 0;
    QString Name;
    QString Title;
    int Width = 0;
    int Height = 0;
    int BGType = kBGColor;
    int BGColor = 0;
    QString BGImage;
    QImage BGBitmap; // decoded background picture, design time only
    int PanelCount = -1;
    int BorderType = 0;
    bool UseMainMenu = false;
    int WindowState = 0;
    int WindowStyle = 0;
    TMenuEntry MainMenuLink;
    bool BGImageStretch = false;
    int PageControlCount = -1;
    std::vector<TMyPanel> ArrPanels;
    std::vector<TItem> ArrItems;
    std::vector<TMyPageControl> ArrPageControls;

    int ItemsCount() const { return lastIndex(ArrItems); }
    void setItemsCount(int last);
};

struct TField
{
    QString Name;
    QString FieldType;
};

struct TPermissions
{
    bool Read = false;
    bool Write = false;
    bool Update = false;
    bool Delete = false;
};

struct TEntity
{
    QString Name;
    int NRFIndex = 0;
    int ERFIndex = 0;
    int VAFIndex = 0;
    std::vector<TField> ArrFields;
    std::vector<TPermissions> ArrUsers; // by user type position

    int FieldCount() const { return lastIndex(ArrFields); }
};

struct TUserType
{
    QString Name;
    int SUFIndex = 0;
    int SIFIndex = 0;
    int CPFIndex = 0;
    int OFIndex = 0;
    QString UsernameField;
    QString PasswordField;
    std::vector<TField> ArrFields;

    int FieldCount() const { return lastIndex(ArrFields); }
};

// The whole project: program settings, windows with their items, tables, user types and the
// three program items. One object per open project, owned by the application.
class TProject
{
public:
    TProject();

    // Application types of Type.
    static constexpr int kBlankApplication = 1;
    static constexpr int kDataApplication = 2;

    int Type = kBlankApplication;
    QString ProgramLocation;
    QString Title;
    bool UseSplash = false;
    int SplashSeconds = 0;
    QString SplashPath;
    bool UseTimer = false;
    int MilliSeconds = 0;
    bool UseTray = false;
    QString DefaultIcon;
    int CustomFunctions = -1; // kept per user, written but never read back

    std::vector<TWindow> ArrWindows;
    std::vector<TEntity> ArrEntities;
    std::vector<TUserType> ArrUserTypes;

    TItem TrayItem;    // ItemType 52
    TItem ProgramItem; // ItemType 19
    TItem TimerItem;   // ItemType 101010

    int WindowCount() const { return lastIndex(ArrWindows); }
    int Entities() const { return lastIndex(ArrEntities); }
    int UserTypes() const { return lastIndex(ArrUserTypes); }

    // Back to the values of a new project: one window "MainWindow", no tables, no user types,
    // fresh program items.
    void resetToNew();

    static TWindow newMainWindow();
    // The program item that carries the given type code, or nullptr.
    TItem* programItemOfType(int itemType);
};

// The designer's working values beside the model.
struct TDesignerState
{
    int CurrentWindow = 0;
    TItem CurrentItem = emptyCurrentItem();
    int CurrentItemIndex = -1;
    bool ItemBeingEdited = false;
    bool DialogOpen = false;
    QString ProjectPath;

    static TItem emptyCurrentItem()
    {
        TItem item;
        item.Index = -1;
        return item;
    }
};

} // namespace kivo

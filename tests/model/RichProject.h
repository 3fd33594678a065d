/*
 * Builds a TProject that fills in much of the project model, for tests that write and read whole
 * documents. makeItem gives every item the same defaults: visual, the standard package, parent
 * Panel10 and font size 8. makeAction fills the integer and string parameter maps an action
 * carries. richProject starts from a default TProject and adds user types, tables, a main menu,
 * the items listed below and a second window. Picture fields point at fixture files so they can be
 * embedded, while two paths name files that do not exist.
 */
#pragma once

#include "TestSupport.h"

namespace kivo::test {

// Coordinates and size are taken as given. Callers set ParentName afterwards for items placed on a
// tab page or inside a panel.
inline TItem makeItem(int type, const QString& name, int x, int y, int w, int h)
{
    TItem item;
    item.ItemType = type;
    item.Name = name;
    item.X = x;
    item.Y = y;
    item.Width = w;
    item.Height = h;
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.ParentName = QStringLiteral("Panel10");
    item.Font.Size = 8;
    return item;
}

// The action's name carries its action id, and EventID is the number that setEvent uses below.
// Param1 holds the message, and Param5 names MainWindow.Item1, so both parameter maps are filled.
inline TKivoAction makeAction(int eventId, int actionId, const QString& message)
{
    TKivoAction action(QStringLiteral("Step %1").arg(actionId));
    action.ParamsI.insert(QStringLiteral("EventID"), eventId);
    action.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    action.ParamsS.insert(QStringLiteral("Param1"), message);
    action.ParamsI.insert(QStringLiteral("Param2"), 1);
    action.ParamsS.insert(QStringLiteral("Param5"), QStringLiteral("MainWindow.Item1"));
    return action;
}

// A project that uses every part of the document: settings, tables with permissions, user
// types, two windows with backgrounds and a main menu, every item kind, actions with
// conditions, and embedded icon, background, splash and pictures.
inline TProject richProject()
{
    // A default TProject already holds a main window, since ArrWindows[0] is taken below without
    // being added.
    TProject project;
    project.Type = TProject::kDataApplication;
    // The title mixes angle brackets, an ampersand and non-ASCII characters, which exercise tag
    // escaping and the 8-bit encoding.
    project.Title = QStringLiteral("Rich <Demo> & Co — Café");
    project.ProgramLocation = QStringLiteral("C:\\Programs\\rich.exe");
    project.UseSplash = true;
    project.SplashSeconds = 3;
    // Picture paths go through fixture() so the files exist and can be embedded as file elements.
    project.SplashPath = fixture(QStringLiteral("document/splash.png"));
    project.UseTimer = true;
    project.MilliSeconds = 500;
    project.UseTray = true;
    project.DefaultIcon = fixture(QStringLiteral("document/icon.ico"));

    TUserType admin;
    admin.Name = QStringLiteral("Admin");
    admin.SUFIndex = 2;
    admin.SIFIndex = 3;
    admin.CPFIndex = 4;
    admin.OFIndex = 5;
    admin.UsernameField = QStringLiteral("Login");
    admin.PasswordField = QStringLiteral("Secret");
    admin.ArrFields = {{QStringLiteral("Login"), QStringLiteral("Text")},
                       {QStringLiteral("Secret"), QStringLiteral("Password")}};
    // The second user type copies the first and changes only its name, so both share field indexes
    // and credential fields.
    TUserType member = admin;
    member.Name = QStringLiteral("Member");
    project.ArrUserTypes = {admin, member};

    TEntity customers;
    customers.Name = QStringLiteral("Customers");
    customers.NRFIndex = 1;
    customers.ERFIndex = 1;
    customers.VAFIndex = 1;
    customers.ArrFields = {{QStringLiteral("Name"), QStringLiteral("Text")},
                           {QStringLiteral("Age"), QStringLiteral("Number")}};
    // There is one row of four flags for each user type, in the order of ArrUserTypes.
    customers.ArrUsers = {{true, true, false, false}, {true, false, true, true}};
    TEntity orders;
    orders.Name = QStringLiteral("Orders");
    orders.ArrFields = {{QStringLiteral("Total"), QStringLiteral("Number")}};
    orders.ArrUsers = {{false, true, true, false}}; // shorter than the user type list
    project.ArrEntities = {customers, orders};

    // A reference, so the items and menu below go into the project's own main window rather than
    // into a copy.
    TWindow& main = project.ArrWindows[0];
    main.BGType = kBGImage;
    main.BGImage = fixture(QStringLiteral("document/bg.png"));
    main.BGImageStretch = true;
    main.UseMainMenu = true;
    // Menu entries take a caption, a name, a shortcut, a flag and sub-entries. Save <all> has its
    // flag false and a caption that needs escaping.
    TMenuEntry file{QStringLiteral("&File"), QStringLiteral("FileMenu"), 0, true, {}};
    file.SubEntries.push_back({QStringLiteral("New"),
                               QStringLiteral("NewEntry"),
                               TextToShortCut(QStringLiteral("Ctrl+N")),
                               true,
                               {}});
    file.SubEntries.push_back({QStringLiteral("Save <all>"),
                               QStringLiteral("SaveEntry"),
                               TextToShortCut(QStringLiteral("Shift+Ctrl+S")),
                               false,
                               {}});
    TMenuEntry help{QStringLiteral("Help"), QStringLiteral("HelpMenu"), 0, true, {}};
    help.SubEntries.push_back({QStringLiteral("About"),
                               QStringLiteral("AboutEntry"),
                               TextToShortCut(QStringLiteral("F1")),
                               true,
                               {}});
    // The two top-level menus become the sub-entries of the window's main menu.
    main.MainMenuLink.SubEntries = {file, help};

    int y = 0;
    // Each add stores the item and moves y down by 30. The next makeItem reads y before its own
    // add, so Y values run 0, 30, 60 and so on. Items given fixed coordinates still advance y.
    auto add = [&](TItem item) {
        main.ArrItems.push_back(std::move(item));
        y += 30;
        return static_cast<int>(main.ArrItems.size()) - 1;
    };
    TItem button = makeItem(kItemButton, QStringLiteral("Item1"), 10, y, 75, 25);
    button.Caption = QStringLiteral("My Button");
    button.Hint = QStringLiteral("Press <me>");
    // A non-default font with two style flags combined.
    button.Font = {QStringLiteral("Tahoma"), 10, 0x0000FF, kFontBold | kFontUnderline};
    // The message contains CR LF, to check that a line break survives inside a parameter.
    button.Actions.push_back(makeAction(12, 0, QStringLiteral("Hello\r\nWorld")));
    // This action carries a condition that compares the radio group Item4 against the value 42.
    // Its source code contains <, which must be escaped.
    TKivoAction guarded = makeAction(12, 3, QStringLiteral("Guarded"));
    guarded.ParamsI.insert(QStringLiteral("ConditionID"), 2);
    guarded.ParamsS.insert(QStringLiteral("ConditionComponentToCompare"),
                           QStringLiteral("MainWindow.Item4"));
    guarded.ParamsS.insert(QStringLiteral("ConditionValueToCompare"), QStringLiteral("42"));
    guarded.ParamsS.insert(QStringLiteral("SourceCode"),
                           QStringLiteral("begin\r\n  if a < b then x := 1;\r\nend;"));
    button.Actions.push_back(guarded);
    // An action with an empty message, under event 13.
    button.Actions.push_back(makeAction(13, 7, QString()));
    // These event numbers match the EventID of the actions built above: 12 for the first two
    // actions and 13 for the last.
    button.setEvent(QStringLiteral("OnClick"), 12);
    button.setEvent(QStringLiteral("OnEnter"), 13);
    add(button);

    TItem image = makeItem(kItemImage, QStringLiteral("Item2"), 100, y, 145, 105);
    image.Location = fixture(QStringLiteral("document/logo.png"));
    image.PropsI.insert(QStringLiteral("Stretch"), 1);
    image.PropsS.insert(QStringLiteral("Border"), QStringLiteral("thin <line>"));
    add(image);

    TItem label = makeItem(kItemLabel, QStringLiteral("Item3"), 10, y, 43, 13);
    label.Caption = QStringLiteral("My Label");
    add(label);
    TItem radio = makeItem(kItemRadioGroup, QStringLiteral("Item4"), 10, y, 185, 105);
    radio.Caption = QStringLiteral("Select One");
    // List contents are one string with |||| after each entry, the last one included.
    radio.Location = QStringLiteral("Option 1||||Option 2||||Option 3||||");
    radio.Index = 2;
    add(radio);
    TItem check = makeItem(kItemCheckBox, QStringLiteral("Item5"), 10, y, 81, 17);
    check.Caption = QStringLiteral("Check Box");
    check.AutoPlay = true;
    add(check);
    TItem textBox = makeItem(kItemTextBox, QStringLiteral("Item6"), 10, y, 201, 109);
    textBox.Caption = QStringLiteral("Line one\r\nLine two");
    textBox.Location = QStringLiteral("2");
    textBox.ReadOnly = true;
    add(textBox);
    TItem dropDown = makeItem(kItemDropDown, QStringLiteral("Item7"), 10, y, 145, 21);
    dropDown.Caption = QStringLiteral("Option 1||||Option 2||||Option 3||||");
    dropDown.Index = 1;
    add(dropDown);
    TItem pages = makeItem(kItemPageControl, QStringLiteral("Item8"), 10, y, 233, 145);
    // The caption alternates each tab's caption with a page name, ___0_0 to ___0_2.
    pages.Caption = QStringLiteral("Tab1||||___0_0||||Tab2||||___0_1||||Tab3||||___0_2||||");
    pages.Index = 1;
    add(pages);
    TItem onTab = makeItem(kItemButton, QStringLiteral("Item9"), 4, 4, 75, 25);
    // Setting the parent to the second page's name places this button on that page instead of on
    // Panel10.
    onTab.ParentName = QStringLiteral("___0_1");
    onTab.Caption = QStringLiteral("On tab two");
    add(onTab);
    TItem checkList = makeItem(kItemCheckList, QStringLiteral("Item10"), 10, y, 193, 81);
    checkList.Caption = QStringLiteral("fIdea 1||||tIdea 2||||fIdea 3||||");
    add(checkList);
    TItem textField = makeItem(kItemTextField, QStringLiteral("Item11"), 10, y, 121, 21);
    textField.Caption = QStringLiteral("My Text");
    textField.TextType = 3;
    add(textField);
    TItem number = makeItem(kItemNumberSelector, QStringLiteral("Item12"), 10, y, 121, 22);
    // A negative limit checks that signed numbers go through.
    number.MinLimit = -5;
    number.MaxLimit = 50;
    number.Index = 7;
    add(number);
    TItem calendar = makeItem(kItemCalendar, QStringLiteral("Item13"), 10, y, 225, 178);
    calendar.Caption = QStringLiteral("11/01/2011");
    add(calendar);
    TItem list = makeItem(kItemTextList, QStringLiteral("Item14"), 10, y, 193, 89);
    list.Caption = QStringLiteral("Text Line 1||||Text Line 2||||Text Line 3||||");
    add(list);
    TItem web = makeItem(kItemWebBrowser, QStringLiteral("Item15"), 10, y, 258, 105);
    web.Location = QStringLiteral("http://127.0.0.1/");
    add(web);
    // A non-visual item whose name equals the name of the New menu entry, with its own action
    // under event 40.
    TItem menuItem = makeItem(kItemMenuItem, QStringLiteral("NewEntry"), 0, 0, 0, 0);
    menuItem.Visual = false;
    menuItem.Actions.push_back(makeAction(40, 1, QStringLiteral("menu")));
    add(menuItem);
    TItem media = makeItem(kItemMediaPlayer, QStringLiteral("Item16"), 10, y, 354, 170);
    media.Caption = QStringLiteral("0");
    media.Volume = 100;
    media.AutoPlay = true;
    media.MouseDownLocation = QStringLiteral("0");
    media.Location = QStringLiteral("C:\\media\\song.mp3");
    add(media);
    TItem flash = makeItem(kItemFlashPlayer, QStringLiteral("Item17"), 10, y, 354, 170);
    flash.Location = QStringLiteral("C:\\movies\\missing.swf"); // not on disk: no file element
    add(flash);
    TItem imageButton = makeItem(kItemImageButton, QStringLiteral("Item18"), 10, y, 120, 53);
    // The same three state pictures are reused by the track bar below.
    imageButton.MouseOffLocation = fixture(QStringLiteral("document/off.png"));
    imageButton.MouseOnLocation = fixture(QStringLiteral("document/on.png"));
    imageButton.MouseDownLocation = fixture(QStringLiteral("document/down.png"));
    add(imageButton);
    TItem track = makeItem(kItemTrackBar, QStringLiteral("Item19"), 10, y, 264, 17);
    track.Volume = 20;
    track.AutoPlay = true;
    track.MouseOffLocation = fixture(QStringLiteral("document/off.png"));
    track.MouseOnLocation = fixture(QStringLiteral("document/on.png"));
    track.MouseDownLocation = fixture(QStringLiteral("document/down.png"));
    add(track);
    TItem panel = makeItem(kItemPanel, QStringLiteral("Item20"), 10, y, 185, 91);
    panel.Caption = QStringLiteral("Panel");
    panel.Location = QStringLiteral("clBtnFace");
    panel.Index = 1;
    panel.Align = 4;
    add(panel);
    TItem inPanel = makeItem(kItemButton, QStringLiteral("Item21"), 8, 8, 75, 25);
    // Item21 sits inside the panel Item20 instead of Panel10.
    inPanel.ParentName = QStringLiteral("Item20");
    add(inPanel);
    TItem grid = makeItem(kItemDataGrid, QStringLiteral("Item22"), 10, y, 320, 120);
    // The grid content is a header row and one data row. The header holds < and >, which need
    // escaping.
    grid.GetContentFromGrid(
        {{QStringLiteral("Name"), QStringLiteral("Price <EUR>"), QStringLiteral("Qty")},
         {QStringLiteral("Tea"), QStringLiteral("2.50"), QStringLiteral("4")}});
    add(grid);
    TItem date = makeItem(kItemDateSelector, QStringLiteral("Item23"), 10, y, 137, 21);
    date.Caption = QStringLiteral("12/12/2026");
    add(date);
    TItem dbGrid = makeItem(kItemDBGrid, QStringLiteral("Item24"), 10, y, 320, 120);
    dbGrid.Caption = QStringLiteral("Name||||Age||||");
    add(dbGrid);
    TItem navigator = makeItem(kItemDBNavigator, QStringLiteral("Item25"), 10, y, 240, 25);
    // The navigator's caption names the DB grid Item24.
    navigator.Caption = QStringLiteral("Item24");
    add(navigator);
    TItem group = makeItem(kItemGroupBox, QStringLiteral("Item26"), 10, y, 201, 105);
    group.Caption = QStringLiteral("Group Box");
    group.Location = QStringLiteral("$00FFEEDD");
    add(group);
    TItem trayEntry = makeItem(kItemTrayMenuEntry, QStringLiteral("TrayOpen"), 0, 0, 0, 0);
    trayEntry.Visual = false;
    trayEntry.Caption = QStringLiteral("Open");
    add(trayEntry);

    // The second window starts from newMainWindow defaults and then gets its own name, title and
    // settings.
    TWindow second = TProject::newMainWindow();
    second.Name = QStringLiteral("Window1");
    second.Title = QStringLiteral("Second");
    second.BGType = kBGColor;
    // The value is above INT_MAX, so the cast stores it in the int field as a negative number.
    second.BGColor = static_cast<int>(0xFF00000F);
    second.BGImage = QStringLiteral("C:\\gone\\deleted.png"); // no file: no element
    second.BorderType = 3;
    second.WindowState = 1;
    second.WindowStyle = 1;
    // Its button reuses the name Item1 from the main window.
    TItem secondButton = makeItem(kItemButton, QStringLiteral("Item1"), 5, 5, 75, 25);
    secondButton.Caption = QStringLiteral("Close");
    second.ArrItems.push_back(secondButton);
    project.ArrWindows.push_back(second);

    // The tray, program and timer items get one action each, under event ids 50, 60 and 70. Only
    // the timer's event is passed to setEvent.
    project.TrayItem.Actions.push_back(makeAction(50, 2, QStringLiteral("tray")));
    project.ProgramItem.Actions.push_back(makeAction(60, 4, QStringLiteral("start")));
    project.TimerItem.Actions.push_back(makeAction(70, 5, QStringLiteral("tick")));
    project.TimerItem.setEvent(QStringLiteral("OnTimer"), 70);
    return project;
}

} // namespace kivo::test

/*
 * Drives the program settings dialogs of the full builder window through QtTest. It covers the
 * main menu editor, the system tray menu, the timer, the splash screen and the program details
 * dialog, plus the menu commands that open them and a save-and-reopen round. init builds a fresh
 * project, designer state, builder window, lifecycle and command set for each test function, with
 * every file in one temporary folder; cleanup tears the window side down again. Every question a
 * dialog would put to a user goes through hooks that init replaces, with answers taken from the
 * fixture's own fields. The assertions read the project model, the designer surface and the dialog
 * widgets.
 */
#include "app/ui/ProgramCommands.h"
#include "app/ui/ProjectLifecycle.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/PropertiesArea.h"
#include "designer/ui/WindowPicture.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"
#include "platform/UserStore.h"
#include "reporting/ErrorReport.h"
#include "settings/MenuRules.h"
#include "settings/ui/MainMenuUnit.h"
#include "settings/ui/ProgramDetailsDialog.h"
#include "settings/ui/ProgramSettingsCommands.h"
#include "settings/ui/SplashScreenDialog.h"
#include "settings/ui/SystemTrayDialogs.h"
#include "settings/ui/TimerSettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QTreeWidget>
#include <functional>

#include <deque>
#include <memory>

namespace kivo {

namespace {

// QTreeWidgetItemIterator walks every item depth first, and child items get two leading spaces. A
// two-level tree therefore compares as one flat list, in the same shape as the expected lists
// below. The const_cast is needed because the iterator takes a non-const tree.
QStringList treeTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        texts.append(((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0));
    return texts;
}

// The text of each top-level action on the bar, in order.
QStringList barTexts(const QMenuBar* bar)
{
    QStringList texts;
    for (const QAction* action : bar->actions())
        texts.append(action->text());
    return texts;
}

// Returns the first action directly in the menu whose text matches exactly, or null. It does not
// look inside submenus.
QAction* actionIn(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Finds a top-level menu of the window's menu bar by its exact title, so the title must include
// any '&' mnemonic.
QMenu* menuOf(QMainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// The single step that the editFunctions hook appends. Counting an item's Actions therefore shows
// how many times its functions were edited.
TKivoAction someStep()
{
    TKivoAction step;
    step.ParamsS.insert(QStringLiteral("Caption"), QStringLiteral("Step"));
    return step;
}

} // namespace

// QtTest fixture. QTEST_MAIN makes one object, so its members persist across test functions, and
// init and cleanup rebuild the per-test parts.
class ProgramSettingsTest : public QObject
{
    Q_OBJECT

private:
    // Made once with the test object, so every test function writes into the same folder under
    // fixed file names.
    QTemporaryDir m_temp;
    // The report delivery setting found in init, put back by cleanup.
    bool m_oldDelivery = true;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDesignerState> m_state;
    std::unique_ptr<BuilderWindow> m_window;
    std::unique_ptr<ProjectLifecycle> m_life;
    std::unique_ptr<ProgramCommands> m_commands;
    QStringList m_messages;
    // Answers for askText, taken front first. nullopt acts as a cancelled prompt, and an empty
    // queue also answers as cancelled.
    std::deque<std::optional<QString>> m_textAnswers;
    // Returned by every file chooser the dialogs open.
    QString m_chosenFile;
    int m_functionEdits = 0;

    QString path(const QString& name) const { return m_temp.filePath(name); }
    ProgramSettingsCommands& settings() { return m_commands->settings(); }
    TWindow& window0() { return m_project->ArrWindows[0]; }
    // Uses the designer's CurrentWindow index, which changes when a window is added.
    TWindow& current() { return m_project->ArrWindows[size_t(m_state->CurrentWindow)]; }

    // The editor filled from the window and on screen, as its command leaves it.
    MainMenuEditor& openEditor()
    {
        MainMenuEditor& editor = settings().mainMenuEditor();
        editor.loadFromWindow();
        editor.show();
        return editor;
    }

    // Reads into a fresh project so nothing from the open project leaks into the comparison.
    TProject readBack(const QString& file)
    {
        TProject read;
        KivoProject::readProject(read, file);
        return read;
    }

    // Setting ProjectPath first makes saveProject write to this file rather than prompt for one.
    bool saveTo(const QString& file)
    {
        m_state->ProjectPath = file;
        return m_life->saveProject();
    }

    // A solid 640 x 480 picture, so tests know its preview shrinks to 217 x 162 and every picture
    // pixel has this one colour.
    QString writeSplashPicture()
    {
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(QColor(200, 30, 30));
        const QString file = path(QStringLiteral("splash.png"));
        picture.save(file);
        return file;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_temp.isValid());
        // Error reports are not delivered during the tests; the previous setting is kept for
        // cleanup.
        m_oldDelivery = setReportDelivery(false);
        // Folder lookups are pointed at the folder given by KIVO_OUT_DIR while the tests run;
        // cleanup clears the override.
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        m_messages.clear();
        m_textAnswers.clear();
        m_functionEdits = 0;
        m_store = std::make_unique<UserStore>(path(QStringLiteral("registry.ini")));
        m_project = std::make_unique<TProject>();
        m_state = std::make_unique<TDesignerState>();
        // The window holds the project and state by reference, so both must exist first. The same
        // holds for the lifecycle and the commands below.
        m_window = std::make_unique<BuilderWindow>(*m_project, *m_state);
        LifecycleFiles files;
        files.historyFile = path(QStringLiteral("history.txt"));
        files.undoFolder = path(QStringLiteral("undo"));
        files.clipboardFile = path(QStringLiteral("data.pkd"));
        m_life = std::make_unique<ProjectLifecycle>(*m_window, *m_project, *m_state, *m_store,
                                                    QStringList(), files);
        // A new project always becomes a blank application, with no prompt.
        m_life->dialogs().askApplicationType = [] { return int(TProject::kBlankApplication); };
        // Save failures are collected with the other messages, so a test can count them.
        m_life->dialogs().showSaveFailed = [this](const QString&, const QString& why) {
            m_messages.append(why);
        };
        m_commands = std::make_unique<ProgramCommands>(*m_window, *m_project, *m_state, *m_life);

        // The dialogs' own questions are answered here, as a user would answer them.
        SettingsHooks& hooks = settings().hooks();
        hooks.showMessage = [this](QWidget*, const QString& message) {
            m_messages.append(message);
        };
        hooks.askText = [this](QWidget*, const QString&, const QString&,
                               const QString&) -> std::optional<QString> {
            if (m_textAnswers.empty())
                return std::nullopt;
            const std::optional<QString> answer = m_textAnswers.front();
            m_textAnswers.pop_front();
            return answer;
        };
        hooks.chooseFile = [this](QWidget*, const QString&, const QString&) {
            return m_chosenFile;
        };
        hooks.editFunctions = [this](QWidget*, TItem& owner) {
            ++m_functionEdits;
            owner.Actions.push_back(someStep());
        };
        // The window is shown at a fixed size and the test waits until it is exposed, since some
        // tests compare on-screen geometry and focus.
        m_window->resize(1100, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Commands go before the lifecycle and the lifecycle before the window, because each holds
    // references to the ones after it. The project, state and store stay until the next init
    // replaces them.
    void cleanup()
    {
        m_commands.reset();
        m_life.reset();
        m_window.reset();
        Folders::setBuilderFolderOverride(QString());
        setReportDelivery(m_oldDelivery);
    }

    // --- Main menu editor ------------------------------------------------------------------------

    void defaultMenuTickedMakesElevenEntryItems()
    {
        // The editor shows the default menu even before the box is ticked. While unticked the tree
        // is disabled and the window has no entry items.
        MainMenuEditor& editor = openEditor();
        QCOMPARE(treeTexts(editor.tree()),
                 (QStringList{"File", "  New...", "  Close", "Edit", "  Undo", "  Redo", "View",
                              "  Main Window", "  Other Window", "Help", "  About"}));
        QCOMPARE(barTexts(editor.preview()), (QStringList{"File", "Edit", "View", "Help"}));
        QVERIFY(!editor.enableBox()->isChecked());
        QVERIFY(!editor.tree()->isEnabled());
        QCOMPARE(menuEntryItemCount(window0()), 0);

        // Ticking turns on UseMainMenu and adds the 11 entry items. The window started with none,
        // so each of its items must be a menu item.
        editor.enableBox()->click();
        QVERIFY(window0().UseMainMenu);
        QVERIFY(editor.tree()->isEnabled());
        QStringList captions;
        for (const TItem& item : window0().ArrItems) {
            QCOMPARE(item.ItemType, int(kItemMenuItem));
            captions.append(item.Caption);
        }
        QCOMPARE(captions, (QStringList{"File", "New...", "Close", "Edit", "Undo", "Redo", "View",
                                        "Main Window", "Other Window", "Help", "About"}));
        // Entry items are not drawn and not listed in the tree of visual items.
        QCOMPARE(m_window->surface()->mainControl(QStringLiteral("New1")), nullptr);
        editor.close();
    }

    // A step is put on New1 first, so that unticking would discard it along with the entry items.
    void untickingRemovesEntryItemsAndTickingMakesThemWithoutFunctions()
    {
        MainMenuEditor& editor = openEditor();
        editor.enableBox()->click();
        editor.selectEntry(QStringLiteral("New1"));
        editor.setFunctions();
        const int newItem = itemIndexByName(window0(), QStringLiteral("New1"));
        QCOMPARE(window0().ArrItems[size_t(newItem)].Actions.size(), size_t(1));

        // The steps would go with the entries: the editor asks first, and "No" keeps them.
        QStringList asked;
        bool answer = false;
        // askYesNo is a hook on the editor itself. It records each question and gives the current
        // value of answer.
        editor.askYesNo = [&](QWidget*, const QString& question) {
            asked << question;
            return answer;
        };
        editor.enableBox()->click();
        QCOMPARE(asked.size(), 1);
        // The question counts the entries that carry steps, here one.
        QVERIFY2(asked[0].startsWith(QLatin1String("1 of the menu's entries have steps")),
                 qPrintable(asked[0]));
        QVERIFY(editor.enableBox()->isChecked());
        QVERIFY(window0().UseMainMenu);
        QCOMPARE(menuEntryItemCount(window0()), 11);

        // With "Yes" the box clears, UseMainMenu turns off and all 11 items go. Ticking again
        // rebuilds New1 with no steps, so the removed steps are not brought back.
        answer = true;
        editor.enableBox()->click();
        QCOMPARE(asked.size(), 2);
        QVERIFY(!window0().UseMainMenu);
        QCOMPARE(menuEntryItemCount(window0()), 0);
        QVERIFY(!editor.tree()->isEnabled());

        editor.enableBox()->click();
        QCOMPARE(menuEntryItemCount(window0()), 11);
        const int again = itemIndexByName(window0(), QStringLiteral("New1"));
        QVERIFY(window0().ArrItems[size_t(again)].Actions.empty());
        editor.close();
    }

    void everyEditorChangeIsOneUndoStep()
    {
        SettingsHooks& hooks = settings().hooks();
        int recorded = 0;
        // The original snapshot hook is wrapped so that each call is counted and still recorded.
        // It is put back before the undo checks, because the wrapper captures a local by
        // reference.
        const std::function<void()> record = hooks.takeUndoSnapshot;
        hooks.takeUndoSnapshot = [&] {
            ++recorded;
            record();
        };
        MainMenuEditor& editor = openEditor();
        editor.enableBox()->click();
        QCOMPARE(recorded, 1);
        editor.selectEntry(QStringLiteral("File1"));
        // With a top entry selected, New Item appends a new top entry at the end of the menu. Its
        // default caption is "[...]", as the undo check below shows.
        editor.newItem();
        QCOMPARE(recorded, 2);
        // A caption typed key by key is one change.
        editor.captionField()->selectAll();
        QTest::keyClicks(editor.captionField(), QStringLiteral("Tools"));
        QCOMPARE(recorded, 3);
        QCOMPARE(editor.workingMenu().SubEntries.back().Caption, QStringLiteral("Tools"));
        editor.enabledBox()->click();
        QCOMPARE(recorded, 4);
        // The newly added entry is still selected, so Delete removes it and its item.
        editor.deleteSelected();
        QCOMPARE(recorded, 5);
        editor.selectEntry(QStringLiteral("New1"));
        editor.setFunctions();
        QCOMPARE(recorded, 6);
        editor.close();
        hooks.takeUndoSnapshot = record;

        // Undone one by one: the function, the deletion, the enabled flag, the caption, the
        // new entry, and last the menu itself.
        QAction* undo = m_window->command(BuilderWindow::Command::Undo);
        // Counts the window's entry items at each step. The new entry adds one to the default 11,
        // so a count of 12 means it is back.
        auto entryCount = [this] { return menuEntryItemCount(window0()); };
        const int newIndex = itemIndexByName(window0(), QStringLiteral("New1"));
        QCOMPARE(window0().ArrItems[size_t(newIndex)].Actions.size(), size_t(1));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        // The first undo removes the step that setFunctions added to New1.
        QCOMPARE(window0()
                     .ArrItems[size_t(itemIndexByName(window0(), QStringLiteral("New1")))]
                     .Actions.size(),
                 size_t(0));
        QCOMPARE(entryCount(), 11);
        undo->trigger(); // the deletion
        QCOMPARE(entryCount(), 12);
        undo->trigger(); // the enabled flag
        undo->trigger(); // the caption
        QCOMPARE(window0().MainMenuLink.SubEntries.back().Caption, QStringLiteral("[...]"));
        undo->trigger(); // the new entry
        QCOMPARE(entryCount(), 11);
        undo->trigger(); // the menu
        QCOMPARE(entryCount(), 0);
        QVERIFY(!window0().UseMainMenu);
    }

    // Typing into the caption is one change until another change comes between: typing on
    // after it is a change of its own, so undoing the other change keeps the first typing.
    void captionTypedAgainAfterAnotherChangeIsANewUndoStep()
    {
        // The cursor is moved to the end without selecting, so "A" and "B" are appended to
        // "New..." rather than replacing it.
        MainMenuEditor& editor = openEditor();
        editor.enableBox()->click();
        editor.selectEntry(QStringLiteral("New1"));
        editor.captionField()->setFocus();
        editor.captionField()->end(false);
        QTest::keyClicks(editor.captionField(), QStringLiteral("A"));
        // Clicking the enabled box between the two typings ends the first run of typing, so "B"
        // becomes a step of its own.
        editor.enabledBox()->click();
        QTest::keyClicks(editor.captionField(), QStringLiteral("B"));
        editor.close();

        // Searches the stored menu on the window, which the editor has written by now, and returns
        // a copy. It gives an empty entry if New1 is not found.
        auto newEntry = [this] {
            for (const TMenuEntry& top : window0().MainMenuLink.SubEntries)
                for (const TMenuEntry& sub : top.SubEntries)
                    if (sub.Name == QLatin1String("New1"))
                        return sub;
            return TMenuEntry();
        };
        QCOMPARE(newEntry().Caption, QStringLiteral("New...AB"));
        QAction* undo = m_window->command(BuilderWindow::Command::Undo);
        undo->trigger(); // the second typing
        QCOMPARE(newEntry().Caption, QStringLiteral("New...A"));
        // The click above cleared the entry's enabled flag, and undoing the typing after it must
        // not bring the flag back.
        QVERIFY(!newEntry().Enabled);
        undo->trigger(); // the enabled flag
        QCOMPARE(newEntry().Caption, QStringLiteral("New...A"));
        QVERIFY(newEntry().Enabled);
        undo->trigger(); // the first typing
        QCOMPARE(newEntry().Caption, QStringLiteral("New..."));
    }

    void newItemAndNewSubItemFollowTheSelection()
    {
        MainMenuEditor& editor = openEditor();
        editor.enableBox()->click();
        // Pinning the drawn number makes the new entry's name predictable: MenuItem42.
        editor.drawNumber = [] { return 42; };

        // On a sub-entry, New SubItem does nothing at all.
        editor.selectEntry(QStringLiteral("Undo1"));
        const QStringList before = treeTexts(editor.tree());
        editor.newSubItem();
        QCOMPARE(treeTexts(editor.tree()), before);
        QCOMPARE(menuEntryItemCount(window0()), 11);

        // New Item on a sub-entry adds a sibling under the same top entry.
        editor.newItem();
        QCOMPARE(editor.selectedName(), QStringLiteral("MenuItem42"));
        // Edit is top entry 1, so the sibling is appended to the end of its sub-entries.
        QCOMPARE(editor.workingMenu().SubEntries[1].SubEntries.back().Caption,
                 QStringLiteral("[...]"));
        const int made = itemIndexByName(window0(), QStringLiteral("MenuItem42"));
        QVERIFY(made >= 0);
        QCOMPARE(window0().ArrItems[size_t(made)].ItemType, int(kItemMenuItem));

        // A clashing number is drawn again.
        int draws = 0;
        // The first draw of 42 clashes with MenuItem42, made above, so a second draw gives 7.
        editor.drawNumber = [&draws] { return draws++ == 0 ? 42 : 7; };
        editor.selectEntry(QStringLiteral("Help1"));
        editor.newSubItem();
        QCOMPARE(editor.selectedName(), QStringLiteral("MenuItem7"));
        QCOMPARE(editor.workingMenu().SubEntries[3].SubEntries.size(), size_t(2));

        // Delete takes the top entry, its sub-entries and their items.
        editor.selectEntry(QStringLiteral("Help1"));
        // Deleting Help removes About1 and MenuItem7 with it. 11 default items plus MenuItem42 and
        // MenuItem7 makes 13; removing Help and its two sub-entries leaves 10.
        editor.deleteSelected();
        QCOMPARE(editor.workingMenu().SubEntries.size(), size_t(3));
        QCOMPARE(itemIndexByName(window0(), QStringLiteral("About1")), -1);
        QCOMPARE(itemIndexByName(window0(), QStringLiteral("MenuItem7")), -1);
        QCOMPARE(menuEntryItemCount(window0()), 10);
        editor.close();
    }

    void captionShortcutAndEnabledReachPreviewTreeAndItem()
    {
        MainMenuEditor& editor = openEditor();
        editor.enableBox()->click();
        editor.selectEntry(QStringLiteral("Close1"));
        editor.captionField()->clear();
        QTest::keyClicks(editor.captionField(), QStringLiteral("Quit"));
        // The new caption reaches the tree row, the window item and the preview's File menu while
        // the editor is still open.
        QCOMPARE(editor.tree()->currentItem()->text(0), QStringLiteral("Quit"));
        const int item = itemIndexByName(window0(), QStringLiteral("Close1"));
        QCOMPARE(window0().ArrItems[size_t(item)].Caption, QStringLiteral("Quit"));
        QMenu* file = editor.preview()->actions().first()->menu();
        QVERIFY(file);
        QVERIFY(actionIn(file, QStringLiteral("Quit")));

        // Ctrl + Shift + Q on the sub-entry.
        editor.firstModifier()->setCurrentText(QStringLiteral("Ctrl"));
        // activated is emitted by hand because setCurrentText alone does not emit it. Both
        // modifiers go in before the key.
        Q_EMIT editor.firstModifier()->activated(1);
        editor.secondModifier()->setCurrentText(QStringLiteral("Shift"));
        Q_EMIT editor.secondModifier()->activated(2);
        editor.keyChoice()->setCurrentText(QStringLiteral("Q"));
        Q_EMIT editor.keyChoice()->activated(editor.keyChoice()->currentIndex());
        // Ctrl in the first box and Shift in the second still read "Shift+Ctrl+Q". Close is the
        // second sub-entry of File.
        QCOMPARE(ShortCutToText(editor.workingMenu().SubEntries[0].SubEntries[1].ShortCut),
                 QStringLiteral("Shift+Ctrl+Q"));
        editor.enabledBox()->click();
        QVERIFY(!editor.workingMenu().SubEntries[0].SubEntries[1].Enabled);

        // A top entry takes no shortcut.
        editor.selectEntry(QStringLiteral("File1"));
        // With a top entry selected the key choice is disabled, so top entries take no shortcut.
        QVERIFY(!editor.keyChoice()->isEnabled());

        // The window's menu changes when the editor closes with the menu enabled, and the
        // designer shows its top entries above the items, which keep their room.
        const QRect surfaceBefore = m_window->surface()->geometry();
        // The editor works on its own copy of the menu. The window's stored menu stays empty until
        // the editor closes.
        QVERIFY(!window0().MainMenuLink.SubEntries.size());
        editor.close();
        const TMenuEntry& stored = window0().MainMenuLink.SubEntries[0].SubEntries[1];
        QCOMPARE(stored.Caption, QStringLiteral("Quit"));
        QCOMPARE(ShortCutToText(stored.ShortCut), QStringLiteral("Shift+Ctrl+Q"));
        QVERIFY(!stored.Enabled);
        // After closing, the designer picture shows a visible menu bar with the four top entries.
        // The surface keeps its size and moves down by the bar's height, so the picture grows by
        // that height over the window's own.
        WindowPicture* picture = m_window->viewport()->picture();
        QVERIFY(picture->menuBar() && picture->menuBar()->isVisible());
        QCOMPARE(barTexts(picture->menuBar()), (QStringList{"File", "Edit", "View", "Help"}));
        QVERIFY(picture->menuHeight() > 0);
        QCOMPARE(m_window->surface()->size(), surfaceBefore.size());
        QCOMPARE(m_window->surface()->y(), surfaceBefore.y() + picture->menuHeight());
        QCOMPARE(picture->height(), window0().Height + picture->menuHeight());
    }

    void closingWithTheMenuOffKeepsTheStoredMenu()
    {
        MainMenuEditor& editor = openEditor();
        editor.enableBox()->click();
        editor.close();
        QCOMPARE(window0().MainMenuLink.SubEntries.size(), size_t(4));

        // openEditor returns the same editor object owned by the settings, so the reference taken
        // above still works.
        openEditor();
        editor.selectEntry(QStringLiteral("Edit1"));
        editor.deleteSelected();
        // With the box unticked at close, UseMainMenu is off and the deletion is not written. The
        // stored menu keeps its four top entries, and the designer hides the bar.
        editor.enableBox()->click();
        editor.close();
        QVERIFY(!window0().UseMainMenu);
        QCOMPARE(window0().MainMenuLink.SubEntries.size(), size_t(4));
        QVERIFY(!m_window->viewport()->picture()->menuBar()->isVisible());
    }

    void hundredsOfEntriesStayUsable()
    {
        MainMenuEditor& editor = openEditor();
        editor.enableBox()->click();
        // After ticking, each New Item adds a top entry with its own item: 11 + 300 = 311 items
        // and 4 + 300 = 304 top entries. The count of distinct names shows that no drawn name is
        // repeated.
        for (int i = 0; i < 300; ++i)
            editor.newItem();
        QCOMPARE(menuEntryItemCount(window0()), 311);
        QStringList names;
        for (const TItem& item : window0().ArrItems)
            names.append(item.Name);
        names.removeDuplicates();
        QCOMPARE(names.size(), 311);
        editor.close();
        QCOMPARE(window0().MainMenuLink.SubEntries.size(), size_t(304));
    }

    // --- System tray -----------------------------------------------------------------------------

    void trayMenuLinesStayBoundToTheirItemsAfterADeletion()
    {
        SystemTraySettingsDialog& tray = settings().trayDialog();
        SystemTrayMenuDialog& menu = tray.menuDialog();
        // Ticking the tray box turns on UseTray for the project.
        tray.enableBox()->click();
        QVERIFY(m_project->UseTray);
        // Three prompts: two captions, then a cancelled one.
        m_textAnswers = {QStringLiteral("Open"), QStringLiteral("Hide"), std::nullopt};
        menu.newItem();
        menu.newItem();
        menu.newItem(); // cancelled: a line and an entry with an empty caption
        QCOMPARE(menu.list()->count(), 3);
        std::vector<QString> names;
        // The window had no items before, so every item must be a tray menu entry under Panel10,
        // named Item1 to Item3 in order.
        for (const TItem& item : window0().ArrItems) {
            QCOMPARE(item.ItemType, int(kItemTrayMenuEntry));
            QCOMPARE(item.ParentName, QStringLiteral("Panel10"));
            names.push_back(item.Name);
        }
        QCOMPARE(names, (std::vector<QString>{"Item1", "Item2", "Item3"}));
        QCOMPARE(window0().ArrItems[2].Caption, QString());

        // Without a selected line the commands select the first line and do nothing else.
        menu.deleteSelected();
        QCOMPARE(menu.list()->count(), 3);
        QCOMPARE(menu.list()->currentRow(), 0);

        // Deleting row 0 removes Item1 ("Open"), leaving Item2 ("Hide") and Item3 with no caption.
        menu.list()->setCurrentRow(0);
        menu.deleteSelected();
        QCOMPARE(window0().ArrItems.size(), size_t(2));

        m_textAnswers = {QStringLiteral("Quit")};
        menu.list()->setCurrentRow(1);
        // Row 1 must now edit Item3 rather than the item at index 1 before the deletion. The
        // caption "Hide" on Item2 stays as it was.
        menu.editSelected();
        QCOMPARE(menu.list()->item(1)->text(), QStringLiteral("Quit"));
        QCOMPARE(window0().ArrItems[1].Name, QStringLiteral("Item3"));
        QCOMPARE(window0().ArrItems[1].Caption, QStringLiteral("Quit"));
        QCOMPARE(window0().ArrItems[0].Caption, QStringLiteral("Hide"));

        menu.list()->setCurrentRow(0);
        // Functions set on row 0 go to Item2 only; the hook adds one step.
        menu.setSelectedFunctions();
        QCOMPARE(window0().ArrItems[0].Actions.size(), size_t(1));
        QVERIFY(window0().ArrItems[1].Actions.empty());
    }

    // --- Timer -----------------------------------------------------------------------------------

    void timerFrequencyIsKeptWhileUntickedAndSaved()
    {
        TimerSettingsDialog& timer = settings().timerDialog();
        timer.show();
        // A new project shows 1000 in the frequency field.
        QCOMPARE(timer.frequencyField()->text(), QStringLiteral("1000"));
        timer.enableBox()->click();
        timer.frequencyField()->clear();
        QTest::keyClicks(timer.frequencyField(), QStringLiteral("250"));
        // Unticking disables the field but keeps its text. The save writes the timer as off with
        // the typed 250.
        timer.enableBox()->click();
        QVERIFY(!timer.frequencyField()->isEnabled());
        QCOMPARE(timer.frequencyField()->text(), QStringLiteral("250"));

        QVERIFY(saveTo(path(QStringLiteral("timer.kivo"))));
        const TProject read = readBack(path(QStringLiteral("timer.kivo")));
        QVERIFY(!read.UseTimer);
        QCOMPARE(read.MilliSeconds, 250);
        timer.close();
    }

    // Each row gives the typed text and the frequency expected to remain afterwards. Where no
    // prefix of the typed text is a valid frequency, the 300 typed first is what remains.
    void badFrequenciesAreRefusedAndTheLastValidOneKept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("text") << QStringLiteral("often") << QStringLiteral("300");
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("300");
        // Typed key by key, the number was valid up to its last digit.
        QTest::newRow("above ten million")
            << QStringLiteral("10000001") << QStringLiteral("1000000");
        QTest::newRow("negative") << QStringLiteral("-20") << QStringLiteral("300");
    }

    void badFrequenciesAreRefusedAndTheLastValidOneKept()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TimerSettingsDialog& timer = settings().timerDialog();
        timer.show();
        timer.enableBox()->click();
        timer.frequencyField()->clear();
        // 300 is typed first, so there is a known valid value to fall back on before the row's
        // text is typed.
        QTest::keyClicks(timer.frequencyField(), QStringLiteral("300"));
        timer.frequencyField()->clear();
        QTest::keyClicks(timer.frequencyField(), typed);
        // Finishing the edit gives one message and puts the kept value back in the field, in the
        // project and in what gather writes.
        timer.frequencyFinished();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(timer.frequencyField()->text(), kept);
        QCOMPARE(m_project->MilliSeconds, kept.toInt());
        TProject gathered;
        timer.gather(gathered);
        QCOMPARE(gathered.MilliSeconds, kept.toInt());
        timer.close();
    }

    void projectOpenedWithFrequency500IsSavedWith500()
    {
        TProject stored;
        stored.UseTimer = true;
        stored.MilliSeconds = 500;
        const QString file = path(QStringLiteral("five.kivo"));
        // The project is written straight to a file, so opening it goes through the same reader a
        // user's file would.
        KivoProject::writeProject(stored, file);

        m_life->openProject(file);
        QCOMPARE(settings().timerDialog().frequencyField()->text(), QStringLiteral("500"));
        QVERIFY(settings().timerDialog().enableBox()->isChecked());
        QVERIFY(m_life->saveProject());
        QCOMPARE(readBack(file).MilliSeconds, 500);
    }

    // --- Splash screen ---------------------------------------------------------------------------

    // The preview shows the splash alone: no program is built or started for it.
    void previewSplashScreenShowsTheSplashAlone()
    {
        // The runProgram hook counts runs, so the test can show that the preview starts nothing.
        SplashScreenDialog& splash = settings().splashDialog();
        int runs = 0;
        settings().hooks().runProgram = [&runs] { ++runs; };
        QPushButton* button = nullptr;
        // The button has no accessor, so it is found among the dialog's children by its text.
        for (auto* candidate : splash.findChildren<QPushButton*>())
            if (candidate->text() == QLatin1String("Preview Splash Screen"))
                button = candidate;
        QVERIFY(button);
        const int messagesBefore = int(m_messages.size());
        // With no picture chosen the click gives one message and opens no preview window.
        button->click();
        QCOMPARE(int(m_messages.size()), messagesBefore + 1); // no picture yet
        QVERIFY(!splash.splashPreviewWindow());

        splash.useBox()->click();
        m_chosenFile = writeSplashPicture();
        splash.changeImage();
        button->click();
        // The preview window is frameless and shown at the picture's own 640 x 480. The QPointer
        // turns null once the window is deleted.
        QPointer<QWidget> shown = splash.splashPreviewWindow();
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QVERIFY(shown->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(shown->size(), QSize(640, 480));
        QCOMPARE(runs, 0);
        QCOMPARE(m_project->SplashPath, m_chosenFile);
        // A click closes it, as it closes the program's splash.
        QTest::mouseClick(shown, Qt::LeftButton);
        // QTRY_VERIFY keeps the event loop running until the click's deletion has gone through.
        QTRY_VERIFY(!shown);
    }

    void splashPictureIsPreviewedAndBadPicturesKeepThePreviousOne()
    {
        SplashScreenDialog& splash = settings().splashDialog();
        // The preview box stays disabled until the splash is turned on.
        QVERIFY(!splash.previewBox()->isEnabled());
        splash.useBox()->click();
        QVERIFY(splash.previewBox()->isEnabled());
        m_chosenFile = writeSplashPicture();
        splash.changeImage();
        QCOMPARE(m_project->SplashPath, m_chosenFile);
        const QImage shown = splash.previewImage();
        QCOMPARE(shown.size(), QSize(217, 217));
        // 640 x 480 shrinks to 217 x 162, centred: rows 27 to 188.
        QCOMPARE(shown.pixelColor(108, 26), splash.palette().color(QPalette::Window));
        QCOMPARE(shown.pixelColor(108, 27), QColor(200, 30, 30));
        QCOMPARE(shown.pixelColor(108, 188), QColor(200, 30, 30));

        const QString good = m_chosenFile;
        // A text file and a 20000 x 3 picture are each refused with one message. The chosen path
        // and the preview stay as they were for the good picture.
        for (const QString& bad : {QStringLiteral("notes.png"), QStringLiteral("wide.png")}) {
            m_chosenFile = path(bad);
            if (bad == QLatin1String("wide.png")) {
                QImage wide(20000, 3, QImage::Format_RGB32);
                wide.fill(Qt::blue);
                QVERIFY(wide.save(m_chosenFile));
            } else {
                QFile text(m_chosenFile);
                QVERIFY(text.open(QIODevice::WriteOnly));
                text.write("not a picture");
            }
            const int messagesBefore = int(m_messages.size());
            splash.changeImage();
            QCOMPARE(m_messages.size(), messagesBefore + 1);
            QCOMPARE(m_project->SplashPath, good);
            QCOMPARE(splash.previewImage(), shown);
        }

        // 7 is typed first as a valid value. After "seven" is typed and the edit finishes, the
        // field and SplashSeconds go back to 7.
        splash.durationField()->clear();
        QTest::keyClicks(splash.durationField(), QStringLiteral("7"));
        splash.durationField()->clear();
        QTest::keyClicks(splash.durationField(), QStringLiteral("seven"));
        splash.durationFinished();
        QCOMPARE(splash.durationField()->text(), QStringLiteral("7"));
        QCOMPARE(m_project->SplashSeconds, 7);
    }

    // --- Program details -------------------------------------------------------------------------

    void borderChoiceChangesOnlyTheCurrentWindow()
    {
        // Adding a window makes it current (index 1), so the dialog works on window 1 while window
        // 0 stays at border type 4.
        m_window->newWindow();
        QCOMPARE(m_state->CurrentWindow, 1);
        ProgramDetailsDialog& details = settings().details();
        QCOMPARE(details.mainMenuButton()->text(), QStringLiteral("Enable Main Menu"));
        details.load();
        details.show();
        QCOMPARE(details.borderChoice()->currentText(), QStringLiteral("All Buttons"));
        // activated is emitted by hand because setCurrentIndex alone does not emit it. The new
        // border reaches the model, the designer picture and the property panel, and becomes an
        // undo step.
        details.borderChoice()->setCurrentIndex(3);
        Q_EMIT details.borderChoice()->activated(3);
        QCOMPARE(m_project->ArrWindows[1].BorderType, 3);
        QCOMPARE(m_project->ArrWindows[0].BorderType, 4);
        QCOMPARE(m_window->viewport()->picture()->borderType(), 3);
        // The property panel's combo box is found by its object name.
        auto* panelBorder = m_window->properties()->findChild<QComboBox*>("Border Type");
        QVERIFY(panelBorder);
        QCOMPARE(panelBorder->currentText(), QStringLiteral("Close Button Only"));
        QVERIFY(m_window->command(BuilderWindow::Command::Undo)->isEnabled());

        // The window state follows the same rule: only the current window changes.
        details.stateChoice()->setCurrentIndex(1);
        Q_EMIT details.stateChoice()->activated(1);
        QCOMPARE(m_project->ArrWindows[1].WindowState, 1);
        QCOMPARE(m_project->ArrWindows[0].WindowState, 0);
        details.close();
    }

    void titleReachesThePropertyPanelAtEveryKeystroke()
    {
        ProgramDetailsDialog& details = settings().details();
        QCOMPARE(details.mainMenuButton()->text(), QStringLiteral("Edit Main Menu"));
        // The Title focus is the one that the "Edit Title" command opens with.
        details.load(ProgramDetailsDialog::Focus::Title);
        details.show();
        auto* panelTitle = m_window->properties()->findChild<QLineEdit*>("Window Title");
        QVERIFY(panelTitle);
        details.titleField()->clear();
        // Each keystroke reaches the property panel at once, not only when the dialog closes.
        QTest::keyClick(details.titleField(), 'M');
        QCOMPARE(panelTitle->text(), QStringLiteral("M"));
        QTest::keyClicks(details.titleField(), QStringLiteral("y App"));
        QCOMPARE(panelTitle->text(), QStringLiteral("My App"));
        QCOMPARE(m_project->Title, QStringLiteral("My App"));
        details.close();
    }

    void iconThatIsNoIconKeepsThePreviousIcon()
    {
        ProgramDetailsDialog& details = settings().details();
        const QString builderIcon = m_project->DefaultIcon;
        // The project's default icon is previewed at 34 x 34 from the start.
        QVERIFY(!details.iconImage().isNull());
        QCOMPARE(details.iconImage().size(), QSize(34, 34));

        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::magenta);
        m_chosenFile = path(QStringLiteral("fake.ico"));
        QVERIFY(picture.save(m_chosenFile, "PNG"));
        const QImage before = details.iconImage();
        // PNG bytes under an .ico name give one message and leave both DefaultIcon and the preview
        // unchanged.
        details.changeIcon();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_project->DefaultIcon, builderIcon);
        QCOMPARE(details.iconImage(), before);

        m_chosenFile = path(QStringLiteral("real.ico"));
        QVERIFY(picture.save(m_chosenFile, "ICO"));
        details.changeIcon();
        QCOMPARE(m_project->DefaultIcon, m_chosenFile);
        // A real ICO is taken, and the 16 x 16 magenta fill shows through the preview scaled to 34
        // x 34.
        QCOMPARE(details.iconImage().pixelColor(10, 10), QColor(Qt::magenta));
    }

    // --- Commands and the whole round --------------------------------------------------------

    void menuCommandsOpenTheirDialogs()
    {
        // Titles are matched with their '&' mnemonics.
        QMenu* program = menuOf(*m_window, QStringLiteral("&Program"));
        QMenu* view = menuOf(*m_window, QStringLiteral("&View"));
        QVERIFY(program && view);
        for (const char* caption : {"Edit Title", "Change Window Size", "Change Border",
                                    "Properties", "Edit Icon", "Edit Functions", "Edit Main Menu",
                                    "Edit System Tray", "Edit Timer", "Edit Splash Screen"})
            QVERIFY2(actionIn(program, QString::fromLatin1(caption)), caption);
        for (const char* caption :
             {"Program Properties Window", "Background Edit Window", "Title Edit Window",
              "Icon Edit Window", "Functions Edit Window", "Splash Screen Edit Window",
              "Enable Main Menu"})
            QVERIFY2(actionIn(view, QString::fromLatin1(caption)), caption);

        // "Edit Title": the program details, modal, with the focus in "Title:".
        QWidget* focused = nullptr;
        QString modal;
        // On a loaded machine the dialog takes the focus a little after it shows: look again
        // until the focus is inside it (or give up after a few seconds).
        int looks = 0;
        // Triggering the command runs the dialog modally, so these checks run from timers inside
        // its event loop. The lambda looks every 50 ms, up to 100 times, until focus is inside the
        // modal dialog. Then it records the dialog's object name and the focused widget and queues
        // reject so the dialog closes after the lambda returns. A std::function lets it reschedule
        // itself.
        std::function<void()> look = [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QWidget* focus = QApplication::focusWidget();
            const bool settled = dialog && focus && dialog->isAncestorOf(focus);
            if (!settled && ++looks < 100) {
                QTimer::singleShot(50, this, look);
                return;
            }
            modal = dialog ? dialog->objectName() : QString();
            focused = focus;
            if (dialog)
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        };
        QTimer::singleShot(50, this, look);
        // The trigger returns only after the queued reject has closed the dialog, so the results
        // are set by the time it returns.
        actionIn(program, QStringLiteral("Edit Title"))->trigger();
        QCOMPARE(modal, QStringLiteral("ProgramDetails"));
        QCOMPARE(focused, settings().details().titleField());

        // View > "Enable Main Menu" ticks the box before the editor shows.
        bool ticked = false;
        // The editor is modal while this runs, so the box is checked after the command ticked it
        // and before the user could act.
        QTimer::singleShot(50, this, [&] {
            ticked = settings().mainMenuEditor().enableBox()->isChecked();
            QMetaObject::invokeMethod(QApplication::activeModalWidget(), "reject",
                                      Qt::QueuedConnection);
        });
        actionIn(view, QStringLiteral("Enable Main Menu"))->trigger();
        QVERIFY(ticked);
        QVERIFY(window0().UseMainMenu);
        QCOMPARE(menuEntryItemCount(window0()), 11);

        // "Edit Functions" edits the program item.
        actionIn(program, QStringLiteral("Edit Functions"))->trigger();
        QCOMPARE(m_project->ProgramItem.Actions.size(), size_t(1));
    }

    void savedAndReopenedProjectShowsTheSameSettings()
    {
        // Each dialog is changed through its widgets: the main menu on, one tray entry "Restore",
        // timer at 750, and splash on with a picture and 6 seconds.
        MainMenuEditor& editor = openEditor();
        editor.enableBox()->click();
        editor.close();
        SystemTraySettingsDialog& tray = settings().trayDialog();
        tray.enableBox()->click();
        m_textAnswers = {QStringLiteral("Restore")};
        tray.menuDialog().newItem();
        TimerSettingsDialog& timer = settings().timerDialog();
        timer.show();
        timer.enableBox()->click();
        timer.frequencyField()->clear();
        QTest::keyClicks(timer.frequencyField(), QStringLiteral("750"));
        timer.close();
        SplashScreenDialog& splash = settings().splashDialog();
        splash.useBox()->click();
        m_chosenFile = writeSplashPicture();
        splash.changeImage();
        splash.durationField()->clear();
        QTest::keyClicks(splash.durationField(), QStringLiteral("6"));

        const QString file = path(QStringLiteral("all.kivo"));
        QVERIFY(saveTo(file));
        // A blank project must reset every dialog to its defaults, including the frequency of 1000
        // and an empty tray list. Without that, the checks after reopening could pass without
        // reading the file.
        m_life->newBlankProject();
        QVERIFY(!tray.enableBox()->isChecked());
        QVERIFY(!timer.enableBox()->isChecked());
        QCOMPARE(timer.frequencyField()->text(), QStringLiteral("1000"));
        QVERIFY(!splash.useBox()->isChecked());
        QCOMPARE(tray.menuDialog().list()->count(), 0);
        QVERIFY(!m_window->viewport()->picture()->menuBar()->isVisible());

        m_life->openProject(file);
        // After reopening, each dialog shows the saved values again. The window's menu comes back
        // with its 11 items, and the bar is shown in the designer.
        QVERIFY(tray.enableBox()->isChecked());
        QCOMPARE(tray.menuDialog().list()->count(), 1);
        QCOMPARE(tray.menuDialog().list()->item(0)->text(), QStringLiteral("Restore"));
        QVERIFY(timer.enableBox()->isChecked());
        QCOMPARE(timer.frequencyField()->text(), QStringLiteral("750"));
        QVERIFY(splash.useBox()->isChecked());
        QCOMPARE(splash.durationField()->text(), QStringLiteral("6"));
        // The picture travels inside the project and comes back as a file of its own.
        QVERIFY(QFileInfo(splash.picturePath()).isFile());
        QVERIFY(!splash.previewImage().isNull());
        QVERIFY(window0().UseMainMenu);
        QCOMPARE(menuEntryItemCount(window0()), 11);
        QCOMPARE(barTexts(m_window->viewport()->picture()->menuBar()),
                 (QStringList{"File", "Edit", "View", "Help"}));
        QVERIFY(m_window->viewport()->picture()->menuBar()->isVisible());
    }
};

} // namespace kivo

QTEST_MAIN(kivo::ProgramSettingsTest)
#include "ProgramSettingsTest.moc"

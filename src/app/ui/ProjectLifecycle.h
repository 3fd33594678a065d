#pragma once

#include "app/ui/SavePrompt.h"
#include "model/ClipboardFile.h"
#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"
#include "model/RecentProjects.h"
#include "model/UndoRedo.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace kivo {

class BuilderWindow;
class DesignSurface;
class UserStore;

// Where the project's life keeps its files outside the project. Tests point them at a
// temporary folder so that they never touch the user's history or clipboard data.
struct LifecycleFiles
{
    QString historyFile = ProjectHistory::defaultFilePath();
    QString undoFolder = TUndoRedo::defaultHistoryFolder();
    QString clipboardFile = ClipboardFile::defaultDataFile();
};

// The answers to "This file already exists. Replace it?".
enum class ReplaceAnswer { Yes, No, Cancel };

// The answers to the question before a damaged project's file is first written over.
enum class DamagedSaveAnswer { Replace, SaveAs, Cancel };

// Every question the project's life asks the user. Each starts as the real dialog; tests put
// their own answers in.
struct LifecycleDialogs
{
    std::function<SavePromptAnswer(const QString& projectTitle)> askSave;
    // The file to save to, empty when the user cancelled; proposal is the offered file name.
    std::function<QString(const QString& proposal)> askSaveFileName;
    std::function<QString()> askOpenFileName;
    std::function<ReplaceAnswer(const QString& fileName)> askReplace;
    // TProject::kBlankApplication, TProject::kDataApplication, or 0 for Cancel.
    std::function<int()> askApplicationType;
    std::function<void()> showDataWizard;
    // The template gallery: the chosen template's file, empty when the user cancelled.
    std::function<QString()> chooseTemplate;
    // Opens a page in the browser; false when the desktop could not.
    std::function<bool(const QUrl&)> openUrl;
    // A help page that has nothing to open, or failed to open: why, and what to do.
    std::function<void(const QString& message)> showHelpProblem;
    std::function<void()> print;
    // A project to open is not there (any more).
    std::function<void(const QString& path)> showFileMissing;
    // A file to open is no project document (or cannot be read); nothing was opened.
    std::function<void(const QString& path, const QString& why)> showNotAProject;
    // A damaged project was opened as far as it could be read; summary says what was read.
    std::function<void(const QString& path, const QString& summary)> showDamaged;
    // The first save of a damaged project over its own file.
    std::function<DamagedSaveAnswer(const QString& fileName)> askReplaceDamaged;
    // Writing the project failed; the file is as it was.
    std::function<void(const QString& path, const QString& why)> showSaveFailed;
};

// The life of the open project in the builder: new, open, save, close, the save prompt that
// guards unsaved work, the files dropped on the main window, the recent projects, and the
// Edit menu's undo history and clipboard. It wires itself into the main window's File and
// Edit menus and the design surface's hooks.
class ProjectLifecycle : public QObject
{
    Q_OBJECT

public:
    // What the save prompt carries out once the user answered "Save" or "Don't Save".
    enum PendingAction {
        kNoAction = 0,
        kNewBlankProject = 1,
        kAskAndOpenProject = 2,
        kAllowClose = 3,
        kOpenDroppedPath = 4,
        kReopenEntry = 5,
        kShowApplicationType = 6,
        kOpenTemplateCopy = 7,
    };
    // What the first activation of the main window does.
    enum StartupMode { kStarted = 0, kNewProjectAtStart = -1, kOpenAtStart = -2 };

    static constexpr int kOpenCallSite = 563;
    static constexpr int kPendingCallSite = 564;
    static constexpr int kSaveCallSite = 381;
    static constexpr int kSaveAsCallSite = 382;
    static constexpr int kQuickSaveCallSite = 377;
    static constexpr const char* kCaptionSuffix = " - Kivo Software Builder";
    static constexpr const char* kFileFilter = "Kivo File (*.kivo)";

    // arguments are the command-line arguments after the program name.
    ProjectLifecycle(BuilderWindow& window, TProject& project, TDesignerState& state,
                     UserStore& store, const QStringList& arguments = {}, LifecycleFiles files = {},
                     QObject* parent = nullptr);

    LifecycleDialogs& dialogs() { return m_dialogs; }

    // Editors that hold settings while the user works (splash, timer, tray, backgrounds) put
    // them into the model here before a project file is written.
    std::function<void(TProject&)> gatherEditorSettings;
    // ... and show the model's settings again once a project was read (newProject false) or
    // made new (true).
    std::function<void(bool newProject)> refreshEditorSettings = [](bool) {};

    // --- File menu and main window -----------------------------------------------------------
    void newProject();
    void openProjectCommand();
    // True when the project was written.
    bool saveProject();
    bool saveProjectAs();
    void print();
    // The template gallery; the chosen template opens as a copy (see openTemplateCopy).
    void openTemplates();
    // Opens a copy of a template as a new project that was never saved, after the save prompt
    // when there are unsaved changes: saving asks for a file, so the template stays as it is.
    // True when the copy was opened.
    bool openTemplateCopy(const QString& path);
    void reopen(int entryIndex);
    void dropFiles(const QStringList& paths);
    // Whether the main window may close now.
    bool closeCheck();
    void firstActivation();

    // --- Edit menu ---------------------------------------------------------------------------
    void undo();
    void redo();
    void copy();
    void paste();
    void cut();

    // --- Operations other parts use ----------------------------------------------------------
    void openProject(const QString& path);
    // Opens a project the user picked from a list (Reopen entries, start page rows): with
    // unsaved changes the save prompt comes first. True when the project was opened.
    bool openWithPrompt(const QString& path);
    void newBlankProject();
    void refreshAfterReading();
    // Restores the main window if it is minimised and puts it in front of the others (the
    // activation message of a second start, the end of a program run).
    void bringToFront();
    ReaderHooks readerHooks();
    ReadResult readShowingPicturesWhenNeeded(const QByteArray& document);

    BuilderWindow& window() const { return m_window; }
    QString projectPath() const { return m_state.ProjectPath; }
    const TProject& project() const { return m_project; }
    int startupMode() const { return m_startupMode; }
    QString startupPath() const { return m_startupPath; }
    QString droppedPath() const { return m_droppedPath; }
    int pendingAction() const { return m_pendingAction; }
    bool programSaved() const { return m_programSaved; }
    void setProgramSaved(bool saved) { m_programSaved = saved; }
    // Changed since it was last saved, opened or made new.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // The open project was read from a damaged file, which is not written over unasked.
    bool openedDamaged() const { return !m_damagedPath.isEmpty(); }
    // Called whenever the project has changed (for the recovery copy).
    std::function<void()> onChanged;
    // Called when the project was saved, opened or made new: nothing unsaved any more.
    std::function<void()> onSavedOrReplaced;
    // Called on every close request of the main window, after the save prompt and whatever its
    // answer (the custom function records are written back here).
    std::function<void()> onCloseRequest;
    // Called when a close request goes on: the user saved or left the work as meant (the
    // recovery copy goes here), after onCloseRequest.
    std::function<void()> onClosing;
    // Asked at the first activation, before anything else: true when it put a project in place
    // (a recovery copy the user restored), which then replaces the usual start.
    std::function<bool()> offerRecovery;

    // A copy of the project as it would be saved now (the selected item's edits and the
    // editors' settings included), for a recovery copy written elsewhere.
    TProject recoverySnapshot();
    // Opens a recovery copy: the project counts as unsaved and keeps the path it was last
    // saved to (empty when it never was), so nothing is written until the user saves.
    bool openRecovered(const QString& documentPath, const QString& projectPath);

    TUndoRedo& undoHistory() { return m_undo; }
    // Switching the designer to another window starts a fresh history: Undo and Redo go.
    void clearUndoHistory();
    ProjectHistory& history() { return m_history; }
    const ReopenMenu& reopenEntries() const { return m_reopen; }
    // The File menu is about to open: the Reopen entries show the newest history paths.
    void showReopenEntries();

Q_SIGNALS:
    // A project was read into the model (opened, undone, redone); the views that show the
    // project as a whole follow it.
    void projectReplaced();
    // The project changed, or was saved, opened or made new: the views that check it as the
    // user works (the Problems list) look again.
    void projectChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectCommands();
    void installDefaultDialogs();
    DesignSurface* surface() const;

    // Asks the save prompt for the pending action; true when the action was carried out.
    bool promptThen(int action);
    // How the save prompt names the project.
    QString promptName() const;
    void carryOut(int action);
    void showApplicationTypeDialog();
    // Save Project (asNew false) and Save Project As (asNew true) from the save dialog on.
    bool saveWithDialog(bool asNew);
    bool quickSave();
    // Writes the project to the path; on failure the user hears why and false is returned.
    bool writeTo(const QString& path);
    void setUnsaved(bool unsaved);
    void addToReopen(const QString& path);
    void syncReopenActions();
    void setCaptionFromPath(const QString& path);
    void updateEditCommands();
    void snapshotBeforeChange();
    void changedWithoutSnapshot();

    BuilderWindow& m_window;
    TProject& m_project;
    TDesignerState& m_state;
    UserStore& m_store;
    LifecycleFiles m_files;
    LifecycleDialogs m_dialogs;

    TUndoRedo m_undo;
    ProjectHistory m_history;
    ReopenMenu m_reopen;

    int m_pendingAction = kNoAction;
    bool m_closeAllowed = false;
    int m_startupMode = kNewProjectAtStart;
    QString m_startupPath;
    QString m_droppedPath;
    QString m_templatePath;
    bool m_programSaved = false;
    bool m_unsaved = false;
    QString m_damagedPath;
};

} // namespace kivo

#include "app/ui/ProjectLifecycle.h"

#include "model/EmbeddedFiles.h"

#include "app/ui/ApplicationTypeDialog.h"
#include "app/ui/TemplateGallery.h"
#include "database/TableGenerator.h"
#include "database/WizardResult.h"
#include "designer/ItemCatalogue.h"
#include "designer/LoadPicture.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "designer/ui/PropertiesArea.h"
#include "designer/ui/WindowPicture.h"
#include "model/EmbeddedFiles.h"
#include "model/GlobalFunctionsU.h"
#include "platform/Folders.h"
#include "reporting/Guard.h"
#include "reporting/HelpPages.h"
#include "reporting/ui/HelpMenu.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kCommandCallSite = 5110;
constexpr int kActivationCallSite = 5112;
constexpr int kPrintCallSite = 5113;
constexpr int kReopenCallSite = 5114;
constexpr int kNewProjectCallSite = 5115;
constexpr int kDropCallSite = 5116;
constexpr int kCloseCallSite = 5117;
constexpr int kUndoCallSite = 391;
constexpr int kRedoCallSite = 392;
constexpr int kCopyCallSite = 262;
constexpr int kCutCallSite = 263;
constexpr int kPasteCallSite = 371;

// A modal dialog of the builder is showing while this lives; the flag goes back to what it was.
class DialogOpenScope
{
public:
    explicit DialogOpenScope(TDesignerState& state) : m_state(state), m_before(state.DialogOpen)
    {
        m_state.DialogOpen = true;
    }
    ~DialogOpenScope() { m_state.DialogOpen = m_before; }
    DialogOpenScope(const DialogOpenScope&) = delete;
    DialogOpenScope& operator=(const DialogOpenScope&) = delete;

private:
    TDesignerState& m_state;
    bool m_before;
};

// The extension as the rest of the builder sees it: from the last dot of the file name on.
QString extensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

constexpr QLatin1StringView kProjectExtension(".kivo");

// A template made with the database wizard names a database file of its own, as "Finish" does;
// like "Finish", opening it makes that file when it is not there yet, so that the program runs.
void makeMissingDatabaseFile(const TProject& project)
{
    if (project.Type != TProject::kDataApplication)
        return;
    const QString missing = newDatabaseFilePath(projectConnection(project));
    if (!missing.isEmpty())
        createDatabaseFile(missing);
}

} // namespace

ProjectLifecycle::ProjectLifecycle(BuilderWindow& window, TProject& project, TDesignerState& state,
                                   UserStore& store, const QStringList& arguments,
                                   LifecycleFiles files, QObject* parent)
    : QObject(parent), m_window(window), m_project(project), m_state(state), m_store(store),
      m_files(std::move(files)), m_undo(m_files.undoFolder), m_history(m_files.historyFile)
{
    installDefaultDialogs();

    m_window.setAcceptDrops(true);
    m_window.installEventFilter(this);
    connectCommands();

    // A click on the design takes the keyboard from the property fields, so that Delete, Copy,
    // Paste and Undo act on the items rather than on the text of the last field used.
    surface()->setFocusPolicy(Qt::ClickFocus);
    surface()->takeUndoSnapshot = [this] { snapshotBeforeChange(); };
    surface()->markChanged = [this] { changedWithoutSnapshot(); };
    m_window.clearUndoHistory = [this] { clearUndoHistory(); };

    m_reopen.loadFromStore(m_store);
    syncReopenActions();
    m_history.load();
    if (!arguments.isEmpty()) {
        m_droppedPath = arguments.first();
        m_startupPath = arguments.first();
        m_startupMode = kOpenAtStart;
    }
    m_undo.prepareFolder();
    updateEditCommands();
    m_window.setWindowTitle(m_project.Title + QLatin1String(kCaptionSuffix));
}

DesignSurface* ProjectLifecycle::surface() const
{
    return m_window.surface();
}

void ProjectLifecycle::installDefaultDialogs()
{
    QWidget* owner = &m_window;
    m_dialogs.askSave = [owner](const QString& title) { return SavePrompt::ask(title, owner); };
    m_dialogs.askSaveFileName = [owner](const QString& proposal) {
        // We ask our own replace question, with the project's wording.
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Save Project"), proposal,
                                            QString::fromLatin1(kFileFilter), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_dialogs.askOpenFileName = [owner] {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Open Project"), QString(),
                                            QString::fromLatin1(kFileFilter));
    };
    m_dialogs.askReplace = [owner](const QString& fileName) {
        const auto answer = QMessageBox::question(
            owner, QStringLiteral("\"") + fileName + QStringLiteral("\" Exists."),
            QStringLiteral("This file already exists. Replace it?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Yes)
            return ReplaceAnswer::Yes;
        if (answer == QMessageBox::No)
            return ReplaceAnswer::No;
        return ReplaceAnswer::Cancel;
    };
    m_dialogs.askApplicationType = [this, owner] {
        // A returning user may open a project from here instead; that happens once this
        // question has closed.
        const ApplicationChoice choice =
            ApplicationTypeDialog::choose(owner, m_history.newest(int(m_history.paths().size())));
        if (choice.openOther)
            QTimer::singleShot(0, this, [this] { openProjectCommand(); });
        else if (!choice.recentPath.isEmpty())
            QTimer::singleShot(0, this, [this, path = choice.recentPath] { openWithPrompt(path); });
        else if (choice.fromTemplate)
            QTimer::singleShot(0, this, [this] { openTemplates(); });
        return choice.type;
    };
    m_dialogs.chooseTemplate = [owner] {
        // A help server may keep more templates than the builder brings along.
        return TemplateGallery::choose(
            owner, helpServerConfigured() ? helpPageUrl(HelpPage::Templates) : QUrl());
    };
    m_dialogs.showDataWizard = [owner] {
        QMessageBox::information(
            owner, QStringLiteral("Kivo"),
            QStringLiteral("The database application wizard is not part of this version yet. "
                           "Start with a Blank Application and add tables later."));
    };
    m_dialogs.showFileMissing = [owner](const QString&) {
        QMessageBox::critical(owner, QStringLiteral("Kivo"),
                              QString::fromLatin1(StartPage::kFileMissingMessage));
    };
    m_dialogs.showNotAProject = [owner](const QString& path, const QString& why) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Kivo"),
                        QStringLiteral("\"%1\" is not a Kivo project, so it was not opened.")
                            .arg(QFileInfo(path).fileName()),
                        QMessageBox::Ok, owner);
        box.setInformativeText(QStringLiteral("The open project stays as it is."));
        box.setDetailedText(why);
        box.exec();
    };
    m_dialogs.showDamaged = [owner](const QString& path, const QString& summary) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Kivo"),
                        QStringLiteral("\"%1\" was damaged; %2 could be read.")
                            .arg(QFileInfo(path).fileName(), summary),
                        QMessageBox::Ok, owner);
        box.setInformativeText(
            QStringLiteral("Check what is missing before you save. The damaged file is kept "
                           "until you decide: saving asks before it replaces it."));
        box.exec();
    };
    m_dialogs.askReplaceDamaged = [owner](const QString& fileName) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kivo"),
                        QStringLiteral("\"%1\" was damaged when it was opened. Replace it with "
                                       "what you have now?")
                            .arg(fileName),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
        box.setInformativeText(QStringLiteral(
            "Whatever could not be read from it is lost when it is replaced. \"Save As\" keeps "
            "it and saves the project beside it."));
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Replace"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Save &As..."));
        box.setDefaultButton(QMessageBox::No);
        const int answer = box.exec();
        if (answer == QMessageBox::Yes)
            return DamagedSaveAnswer::Replace;
        if (answer == QMessageBox::No)
            return DamagedSaveAnswer::SaveAs;
        return DamagedSaveAnswer::Cancel;
    };
    m_dialogs.showSaveFailed = [owner](const QString& path, const QString& why) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Kivo"),
                        QStringLiteral("The project could not be saved to \"%1\".")
                            .arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Ok, owner);
        box.setInformativeText(why + QStringLiteral("\n\nNothing was changed on disk."));
        box.exec();
    };
    m_dialogs.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_dialogs.showHelpProblem = [owner](const QString& message) {
        kivo::showHelpProblem(owner, message);
    };
    m_dialogs.print = [this] {
        QPrinter printer(QPrinter::HighResolution);
        if (QPrinterInfo::defaultPrinter().isNull()) {
            // Without a default printer the user picks one, or a file to print into.
            QPrintDialog dialog(&printer, &m_window);
            if (dialog.exec() != QDialog::Accepted)
                return;
        }
        const QPixmap picture = m_window.viewport()->picture()->grab();
        QPainter painter;
        if (!painter.begin(&printer))
            return;
        const QRect page = painter.viewport();
        QSize size = picture.size();
        size.scale(page.size(), Qt::KeepAspectRatio);
        painter.setViewport(page.x(), page.y(), size.width(), size.height());
        painter.setWindow(picture.rect());
        painter.drawPixmap(0, 0, picture);
        painter.end();
    };
}

void ProjectLifecycle::connectCommands()
{
    using Command = BuilderWindow::Command;
    const auto on = [this](Command which, auto body, int callSite = kCommandCallSite) {
        connect(m_window.command(which), &QAction::triggered, this,
                [this, body, callSite] { guarded(callSite, [&] { (this->*body)(); }); });
    };
    on(Command::NewProject, &ProjectLifecycle::newProject, kNewProjectCallSite);
    on(Command::OpenProject, &ProjectLifecycle::openProjectCommand);
    connect(m_window.command(Command::SaveProject), &QAction::triggered, this,
            [this] { saveProject(); });
    connect(m_window.command(Command::SaveProjectAs), &QAction::triggered, this,
            [this] { saveProjectAs(); });
    on(Command::Print, &ProjectLifecycle::print, kPrintCallSite);
    on(Command::OpenTemplates, &ProjectLifecycle::openTemplates);
    on(Command::Undo, &ProjectLifecycle::undo, kUndoCallSite);
    on(Command::Redo, &ProjectLifecycle::redo, kRedoCallSite);
    on(Command::Copy, &ProjectLifecycle::copy, kCopyCallSite);
    on(Command::Cut, &ProjectLifecycle::cut, kCutCallSite);
    on(Command::Paste, &ProjectLifecycle::paste, kPasteCallSite);

    QMenu* reopenMenu = m_window.reopenMenu();
    for (int index = 0; index < ReopenMenu::kEntryCount; ++index) {
        QAction* entry = reopenMenu->addAction(QString::fromLatin1(ReopenMenu::kInitialCaption));
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this,
                [this, index] { guarded(kReopenCallSite, [&] { reopen(index); }); });
    }
    connect(m_window.fileMenu(), &QMenu::aboutToShow, this,
            [this] { guarded(kReopenCallSite, [&] { showReopenEntries(); }); });
}

// --- Start-up and the main window --------------------------------------------------------------

bool ProjectLifecycle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    bool handled = false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (m_startupMode != kStarted) {
            // Not from inside the activation itself: the first activation may show a dialog.
            QTimer::singleShot(
                0, this, [this] { guarded(kActivationCallSite, [&] { firstActivation(); }); });
        }
        break;
    case QEvent::Close: {
        auto* close = static_cast<QCloseEvent*>(event);
        bool allow = true;
        guarded(kCloseCallSite, [&] { allow = closeCheck(); });
        if (!allow) {
            close->ignore();
            handled = true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            handled = true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QStringList paths;
        for (const QUrl& url : drop->mimeData()->urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        drop->acceptProposedAction();
        handled = true;
        // The drop itself must end before a prompt or a project read begins.
        QTimer::singleShot(0, this,
                           [this, paths] { guarded(kDropCallSite, [&] { dropFiles(paths); }); });
        break;
    }
    default:
        break;
    }
    return handled;
}

void ProjectLifecycle::firstActivation()
{
    const int mode = m_startupMode;
    if (mode == kStarted)
        return;
    m_startupMode = kStarted;
    if (offerRecovery) {
        bool restored = false;
        {
            const DialogOpenScope scope(m_state);
            restored = offerRecovery();
        }
        if (restored)
            return;
    }
    if (mode == kOpenAtStart) {
        openProject(m_startupPath);
        return;
    }
    newBlankProject();
    newProject();
    m_window.properties()->nameField()->setFocus();
}

// --- Pending actions and the save prompt --------------------------------------------------------

// A saved project is known to its user by its file name; the program's title ("Untitled" until
// the user sets one) names only a project that was never saved.
QString ProjectLifecycle::promptName() const
{
    if (!m_state.ProjectPath.isEmpty())
        return QFileInfo(m_state.ProjectPath).completeBaseName();
    return m_project.Title.isEmpty() ? QStringLiteral("Untitled") : m_project.Title;
}

bool ProjectLifecycle::promptThen(int action)
{
    m_pendingAction = action;
    SavePromptAnswer answer = SavePromptAnswer::Cancel;
    {
        const DialogOpenScope scope(m_state);
        answer = m_dialogs.askSave(promptName());
    }
    switch (answer) {
    case SavePromptAnswer::Save:
        // A save the user cancelled (or that failed) keeps the project open as it is: closing
        // or replacing it now would throw away exactly the work the user meant to keep.
        if (!saveProject())
            return false;
        break;
    case SavePromptAnswer::DontSave:
        break;
    case SavePromptAnswer::Cancel:
        return false;
    }
    carryOut(action);
    return true;
}

void ProjectLifecycle::carryOut(int action)
{
    guarded(kPendingCallSite, [&] {
        switch (action) {
        case kNewBlankProject:
            newBlankProject();
            break;
        case kAskAndOpenProject: {
            QString path;
            {
                const DialogOpenScope scope(m_state);
                path = m_dialogs.askOpenFileName();
            }
            if (!path.isEmpty())
                openProject(path);
            break;
        }
        case kAllowClose:
            m_closeAllowed = true;
            break;
        case kOpenDroppedPath:
            openProject(m_droppedPath);
            break;
        case kShowApplicationType:
            showApplicationTypeDialog();
            break;
        case kOpenTemplateCopy:
            // Opened as a recovered copy is: never saved, so Save asks where to put it.
            if (openRecovered(m_templatePath, QString())) {
                makeMissingDatabaseFile(m_project);
                m_window.openWindow(0);
            }
            break;
        default:
            break;
        }
    });
}

void ProjectLifecycle::showApplicationTypeDialog()
{
    int type = 0;
    {
        const DialogOpenScope scope(m_state);
        type = m_dialogs.askApplicationType();
    }
    if (type == TProject::kBlankApplication) {
        carryOut(kNewBlankProject);
        m_window.openWindow(0);
    } else if (type == TProject::kDataApplication) {
        const DialogOpenScope scope(m_state);
        m_dialogs.showDataWizard();
    }
}

// --- File menu ---------------------------------------------------------------------------------

void ProjectLifecycle::newProject()
{
    surface()->ClearSelection();
    if (hasUnsavedChanges())
        promptThen(kShowApplicationType);
    else
        showApplicationTypeDialog();
}

void ProjectLifecycle::openProjectCommand()
{
    if (hasUnsavedChanges())
        promptThen(kAskAndOpenProject);
    else
        carryOut(kAskAndOpenProject);
}

void ProjectLifecycle::reopen(int entryIndex)
{
    if (entryIndex < 0 || entryIndex >= ReopenMenu::kEntryCount)
        return;
    // The entry opens the path it shows now, whatever a save in the prompt adds to the menu.
    openWithPrompt(m_reopen.entries()[size_t(entryIndex)].caption);
}

bool ProjectLifecycle::openWithPrompt(const QString& path)
{
    if (hasUnsavedChanges() && !promptThen(kReopenEntry))
        return false;
    openProject(path);
    return true;
}

void ProjectLifecycle::dropFiles(const QStringList& paths)
{
    bool found = false;
    for (const QString& path : paths) {
        if (extensionOf(path) == kProjectExtension) {
            m_droppedPath = path;
            found = true;
        }
    }
    if (!found)
        return;
    if (hasUnsavedChanges())
        promptThen(kOpenDroppedPath);
    else
        carryOut(kOpenDroppedPath);
}

bool ProjectLifecycle::closeCheck()
{
    bool allow = true;
    if (hasUnsavedChanges()) {
        m_closeAllowed = false;
        promptThen(kAllowClose);
        allow = m_closeAllowed;
    }
    if (allow)
        m_reopen.saveToStore(m_store);
    // Whatever the answer, the user's custom functions are written back: a close that was
    // cancelled loses nothing by it, and one that goes on must not lose the records.
    if (onCloseRequest)
        onCloseRequest();
    if (allow && onClosing)
        onClosing();
    return allow;
}

void ProjectLifecycle::print()
{
    const DialogOpenScope scope(m_state);
    m_dialogs.print();
}

void ProjectLifecycle::openTemplates()
{
    QString path;
    {
        const DialogOpenScope scope(m_state);
        path = m_dialogs.chooseTemplate();
    }
    if (!path.isEmpty())
        openTemplateCopy(path);
}

bool ProjectLifecycle::openTemplateCopy(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        const DialogOpenScope scope(m_state);
        m_dialogs.showFileMissing(path);
        return false;
    }
    m_templatePath = path;
    if (hasUnsavedChanges())
        return promptThen(kOpenTemplateCopy);
    carryOut(kOpenTemplateCopy);
    return true;
}

// --- New and open ------------------------------------------------------------------------------

void ProjectLifecycle::newBlankProject()
{
    surface()->ClearSelection();
    surface()->removeAllControls();
    // Everything goes back to the values of a new project, the splash, timer, tray and icon
    // included: a new project should not quietly inherit the settings of the one before.
    m_project.resetToNew();
    m_state.CurrentWindow = 0;
    m_state.CurrentItem = TDesignerState::emptyCurrentItem();
    m_state.CurrentItemIndex = -1;
    m_state.ItemBeingEdited = false;
    m_state.ProjectPath.clear();
    m_damagedPath.clear();
    m_programSaved = false;
    m_undo.clear();
    EmbeddedFiles::forgetWaiting();
    setUnsaved(false);
    updateEditCommands();
    m_window.setWindowTitle(m_project.Title + QLatin1String(kCaptionSuffix));
    m_window.openWindow(0);
    refreshEditorSettings(true);
}

ReaderHooks ProjectLifecycle::readerHooks()
{
    ReaderHooks hooks;
    hooks.OnItemRead = [this](int windowIndex, int itemIndex) {
        if (windowIndex == 0 && m_state.CurrentWindow == 0)
            surface()->RenderItem(windowIndex, itemIndex);
    };
    // A project stored without an icon uses the builder's default icon, as a new one does, so
    // that it can be run and saved as a program.
    hooks.OnIconExtracted = [this](const QString& path) {
        // The window shows the icon at once.
        EmbeddedFiles::ensure(path);
        m_project.DefaultIcon =
            QFileInfo(path).isFile() ? path : Folders::dataFile(QStringLiteral("dicon.ico"));
    };
    hooks.OnDocumentRead = [this] { refreshAfterReading(); };
    return hooks;
}

ReadResult ProjectLifecycle::readShowingPicturesWhenNeeded(const QByteArray& document)
{
    // Nothing refers to the pictures of the project read before any more: the surface is
    // cleared and the history goes with it.
    m_undo.clear();
    EmbeddedFiles::forgetWaiting();
    // A project's pictures are written out of its document only when something shows them,
    // as built programs do: a large project opens without writing all of them first.
    const EmbeddedFiles::Deferral writtenWhenShown;
    return KivoProject::readDocument(m_project, document, readerHooks());
}

void ProjectLifecycle::openProject(const QString& path)
{
    guarded(kOpenCallSite, [&] {
        // A Reopen entry, a history row or a command line may name a file that is gone. Reading
        // nothing would leave the project in the model but off the surface, under a path it was
        // never read from; the project stays as it is instead.
        if (!QFileInfo(path).isFile()) {
            const DialogOpenScope scope(m_state);
            m_dialogs.showFileMissing(path);
            return;
        }
        // A file of another kind (or one that cannot be read) must leave the open project, its
        // path and its caption alone: a later Save would otherwise write over that file.
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (file.error() != QFileDevice::NoError || !KivoProject::isProjectDocument(bytes)) {
            const QString why = file.error() != QFileDevice::NoError
                                    ? file.errorString()
                                    : QStringLiteral("The file holds no Kivo project document.");
            const DialogOpenScope scope(m_state);
            m_dialogs.showNotAProject(path, why);
            return;
        }
        m_history.add(path);
        addToReopen(path);
        surface()->ClearSelection();
        surface()->removeAllControls();
        m_state.ProjectPath = path;
        m_state.CurrentWindow = 0;
        const ReadResult read = readShowingPicturesWhenNeeded(bytes);
        m_undo.clear();
        setUnsaved(false);
        updateEditCommands();
        m_programSaved = false;
        m_damagedPath = read.complete ? QString() : path;
        setCaptionFromPath(path);
        surface()->update();
        if (!read.complete) {
            const DialogOpenScope scope(m_state);
            m_dialogs.showDamaged(path, readSummary(read));
        }
    });
}

TProject ProjectLifecycle::recoverySnapshot()
{
    surface()->commitWorkingCopy();
    TProject copy = m_project;
    if (gatherEditorSettings)
        gatherEditorSettings(copy);
    return copy;
}

bool ProjectLifecycle::openRecovered(const QString& documentPath, const QString& projectPath)
{
    bool opened = false;
    guarded(kOpenCallSite, [&] {
        QFile file(documentPath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        if (!KivoProject::isProjectDocument(bytes))
            return;
        surface()->ClearSelection();
        surface()->removeAllControls();
        m_state.CurrentWindow = 0;
        readShowingPicturesWhenNeeded(bytes);
        m_state.ProjectPath = projectPath;
        m_damagedPath.clear();
        m_undo.clear();
        m_programSaved = false;
        if (projectPath.isEmpty())
            m_window.setWindowTitle(m_project.Title + QLatin1String(kCaptionSuffix));
        else
            setCaptionFromPath(projectPath);
        setUnsaved(true);
        updateEditCommands();
        surface()->update();
        opened = true;
    });
    return opened;
}

void ProjectLifecycle::refreshAfterReading()
{
    // Only shows what was read: nothing here writes into the model.
    for (TWindow& window : m_project.ArrWindows) {
        if (window.BGType == kBGImage)
            LoadPicture(window.BGImage, window.BGBitmap);
    }
    m_window.viewport()->paintFrame();
    m_window.properties()->refresh();
    surface()->refreshTree();
    surface()->update();
    refreshEditorSettings(false);
    Q_EMIT projectReplaced();
}

void ProjectLifecycle::bringToFront()
{
    if (m_window.isMinimized())
        m_window.showNormal();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

// --- Saving ------------------------------------------------------------------------------------

bool ProjectLifecycle::saveProject()
{
    bool saved = false;
    guarded(kSaveCallSite, [&] {
        if (!m_state.ProjectPath.isEmpty())
            saved = quickSave();
        else
            saved = saveWithDialog(false);
    });
    return saved;
}

bool ProjectLifecycle::saveProjectAs()
{
    bool saved = false;
    guarded(kSaveAsCallSite, [&] { saved = saveWithDialog(true); });
    return saved;
}

bool ProjectLifecycle::saveWithDialog([[maybe_unused]] bool asNew)
{
    // The project's path changes only once the chosen file was written, so a cancelled or
    // failed save leaves it, and the caption, as they were.
    for (;;) {
        QString chosen;
        {
            const DialogOpenScope scope(m_state);
            chosen = m_dialogs.askSaveFileName(m_project.Title);
        }
        if (chosen.isEmpty())
            return false;
        if (extensionOf(chosen) != kProjectExtension)
            chosen += kProjectExtension;
        if (!QFileInfo::exists(chosen)) {
            if (!writeTo(chosen))
                return false;
            m_history.add(chosen);
            return true;
        }
        ReplaceAnswer answer = ReplaceAnswer::Cancel;
        {
            const DialogOpenScope scope(m_state);
            answer = m_dialogs.askReplace(QFileInfo(chosen).fileName());
        }
        switch (answer) {
        case ReplaceAnswer::Yes:
            // The old file is not deleted first: the save replaces it only once the new one is
            // complete, so a failed save still leaves the old project.
            return writeTo(chosen);
        case ReplaceAnswer::No:
            continue;
        case ReplaceAnswer::Cancel:
            return false;
        }
    }
}

bool ProjectLifecycle::quickSave()
{
    if (!m_damagedPath.isEmpty() && m_damagedPath == m_state.ProjectPath) {
        // What could not be read from a damaged file would be gone for good once it is
        // written over, so the user decides.
        DamagedSaveAnswer answer = DamagedSaveAnswer::Cancel;
        {
            const DialogOpenScope scope(m_state);
            answer = m_dialogs.askReplaceDamaged(QFileInfo(m_damagedPath).fileName());
        }
        if (answer == DamagedSaveAnswer::SaveAs)
            return saveWithDialog(true);
        if (answer == DamagedSaveAnswer::Cancel)
            return false;
    }
    return writeTo(m_state.ProjectPath);
}

bool ProjectLifecycle::writeTo(const QString& path)
{
    QString failure;
    guarded(kQuickSaveCallSite, [&] {
        surface()->commitWorkingCopy();
        WriterHooks hooks;
        hooks.OnGather = gatherEditorSettings;
        try {
            KivoProject::writeProject(m_project, path, hooks);
        } catch (const WriteError& error) {
            failure = QString::fromLocal8Bit(error.what());
        }
    });
    if (!failure.isEmpty()) {
        // The file, the caption and the path stay those of the last good save.
        const DialogOpenScope scope(m_state);
        m_dialogs.showSaveFailed(path, failure);
        return false;
    }
    // Either the damaged file was replaced on purpose or the project now lives elsewhere.
    m_state.ProjectPath = path;
    m_damagedPath.clear();
    addToReopen(path);
    setCaptionFromPath(path);
    setUnsaved(false);
    return true;
}

void ProjectLifecycle::setUnsaved(bool unsaved)
{
    m_unsaved = unsaved;
    if (unsaved) {
        if (onChanged)
            onChanged();
    } else if (onSavedOrReplaced) {
        onSavedOrReplaced();
    }
    Q_EMIT projectChanged();
}

// --- Recent projects ---------------------------------------------------------------------------

void ProjectLifecycle::addToReopen(const QString& path)
{
    if (m_reopen.add(path)) {
        m_reopen.saveToStore(m_store);
        syncReopenActions();
    }
}

void ProjectLifecycle::showReopenEntries()
{
    m_reopen.showHistory(m_history.paths());
    syncReopenActions();
}

void ProjectLifecycle::syncReopenActions()
{
    const QList<QAction*> actions = m_window.reopenMenu()->actions();
    bool anyVisible = false;
    QStringList shown;
    for (int index = 0; index < ReopenMenu::kEntryCount && index < actions.size(); ++index) {
        const ReopenMenu::Entry& entry = m_reopen.entries()[size_t(index)];
        QAction* action = actions[index];
        // A path may hold '&', which a menu would take for an accelerator.
        QString caption = entry.caption;
        action->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setData(entry.caption);
        // The newest history path and the newest saved path are often the same file; the menu
        // lists it once.
        const bool visible = entry.visible && !shown.contains(entry.caption);
        action->setVisible(visible);
        if (visible)
            shown.append(entry.caption);
        anyVisible = anyVisible || visible;
    }
    m_window.reopenMenu()->menuAction()->setEnabled(anyVisible);
}

void ProjectLifecycle::setCaptionFromPath(const QString& path)
{
    m_window.setWindowTitle(QFileInfo(path).fileName() + QLatin1String(kCaptionSuffix));
}

// --- Edit menu ---------------------------------------------------------------------------------

void ProjectLifecycle::updateEditCommands()
{
    QAction* undo = m_window.command(BuilderWindow::Command::Undo);
    QAction* redo = m_window.command(BuilderWindow::Command::Redo);
    undo->setEnabled(m_undo.undoAvailable());
    redo->setEnabled(m_undo.redoAvailable());
    // Named changes say what Undo and Redo would do ("Undo Move step up").
    const auto withName = [](const char* command, const QString& what) {
        return what.isEmpty() ? QString::fromLatin1(command)
                              : QString::fromLatin1(command) + QLatin1Char(' ') + what;
    };
    undo->setText(withName("Undo", m_undo.undoText()));
    redo->setText(withName("Redo", m_undo.redoText()));
}

void ProjectLifecycle::clearUndoHistory()
{
    // The history goes, the unsaved work does not: closing must still ask to save it.
    m_undo.clear();
    updateEditCommands();
}

void ProjectLifecycle::snapshotBeforeChange()
{
    // The snapshot holds what the user sees, the selected item's unsaved edits included;
    // otherwise undoing the next change would also undo them.
    surface()->commitWorkingCopy();
    m_undo.takeSnapshot(m_project, surface()->changeName());
    setUnsaved(true);
    updateEditCommands();
}

void ProjectLifecycle::changedWithoutSnapshot()
{
    m_undo.markChanged();
    setUnsaved(true);
    updateEditCommands();
}

void ProjectLifecycle::undo()
{
    // The present state is kept for Redo as the user sees it.
    surface()->commitWorkingCopy();
    if (m_undo.undo(m_project, m_state, readerHooks(), [this] { surface()->removeAllControls(); }))
        setUnsaved(true);
    updateEditCommands();
}

void ProjectLifecycle::redo()
{
    if (m_undo.redo(m_project, m_state, readerHooks(), [this] { surface()->removeAllControls(); }))
        setUnsaved(true);
    updateEditCommands();
}

void ProjectLifecycle::copy()
{
    const QString marker =
        ClipboardFile::copyItems(surface()->selectedItemsForCopy(), m_files.clipboardFile);
    if (marker.isEmpty())
        return;
    QGuiApplication::clipboard()->setMimeData(ClipboardFile::markerMimeData(marker).release());
}

void ProjectLifecycle::paste()
{
    const int windowIndex = std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount());
    TWindow& window = m_project.ArrWindows[size_t(windowIndex)];
    std::vector<TItem> items = ClipboardFile::paste(
        QGuiApplication::clipboard()->mimeData(), window,
        [](const TWindow& seen) { return DefaultItemName(seen); }, m_files.clipboardFile);
    surface()->pasteItems(std::move(items));
}

void ProjectLifecycle::cut()
{
    copy();
    if (m_state.CurrentItemIndex >= 0)
        surface()->DeleteSelected();
}

} // namespace kivo

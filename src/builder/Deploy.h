#pragma once

#include "builder/ProgramImage.h"
#include "model/GlobalValuesU.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kivo {

inline constexpr const char* kMediaPlayerProgram = "mplayer.exe";
inline constexpr const char* kReplaceQuestion = "This file already exists. Replace it?";
inline constexpr const char* kProgramFilter = "Executable (.exe)|*.exe";

// True when any item of any window is a Media Player: such a program needs our media player
// beside it.
bool usesMediaPlayer(const TProject& project);

// Copies the media player program from the builder's data folder into the folder as
// "mplayer.exe", replacing any file there. Empty on success, otherwise why it could not.
QString copyMediaPlayerTo(const QString& folder);

// True when any window holds a Web Browser or a Flash Player: such a program needs the web
// module beside it, and with a Flash Player also the Flash player's folder.
bool usesWebItems(const TProject& project);

// Puts what the project's web items need beside a program in the folder: the web module from
// beside the runtime stub and, for a Flash Player, the "ruffle" folder from the data folder.
// Files already there and unchanged are kept. Returns why it could not, empty when done or
// when the project has no web items.
QString copyWebRuntimeTo(const TProject& project, const QString& folder);

// The caption of the replace question: the file name in double quotes, then " Exists.".
QString replaceQuestionCaption(const QString& path);

// The answers to the replace question while browsing for the deploy location.
enum class ReplaceChoice { Yes, No, Cancel };

// "Browse" for the deploy location. chooseFile shows the file dialog and gives the picked path
// (empty when the user cancelled); askReplace asks the replace question about an existing
// file. ".exe" is appended unless the name ends in exactly ".exe". "No" browses again.
// Returns the new location, or nothing when the location stays as it was.
std::optional<QString>
browseForLocation(const std::function<QString()>& chooseFile,
                  const std::function<ReplaceChoice(const QString& path)>& askReplace);

struct DeployResult
{
    bool ok = false;
    QString programPath;     // where the program was written
    QString mediaPlayerPath; // where the media player was put, empty when the project has none
    QString error;           // one sentence for the user when ok is false
    QString menuEntryPath;   // the desktop entry beside the program, when one was asked for
    QString warning;         // saved, but something asked for besides it could not be done
    qint64 size = 0;         // bytes of the program written
};

// "Save Program" and "Save Program As": writes the finished program to a place of the user's
// choice. It runs on the user-interface thread; the user waits for it.
class Deployer
{
public:
    // Two "Save Program" in a row within this time write once.
    static constexpr std::chrono::milliseconds kRepeatGuard{2000};
    static constexpr int kDeployCallSite = 420;

    Deployer() = default;

    // Called before every deploy so that the designer's working copy of the selected item is
    // written back into the model first.
    void setBeforeDeploy(std::function<void()> hook) { m_beforeDeploy = std::move(hook); }

    // The deploy location, the "Location:" field, kept between uses of the deploy dialog.
    const QString& location() const { return m_location; }
    void setLocation(const QString& location) { m_location = location; }

    // Follows the open project before its program is saved: the location shown and used is
    // the one last used for that project, so that saving the program of another project never
    // proposes (or overwrites) this one's. deployedBefore: the project's program was saved in
    // this session (also when the project was saved under a new name since), so it keeps the
    // location it has.
    void useProject(const QString& projectPath, bool deployedBefore);

    // Whether a deploy also writes a desktop menu entry beside the program and into the
    // user's applications menu; off until the user asks for it, then kept like the location.
    bool addToMenu() const { return m_addToMenu; }
    void setAddToMenu(bool add) { m_addToMenu = add; }
    // Where the menu entry goes; the user's applications folder when empty (tests use theirs).
    void setApplicationsFolder(const QString& folder) { m_applicationsFolder = folder; }

    // Which project is open (its file), so that the choice of form is kept per project.
    const QString& projectKey() const { return m_projectKey; }
    void setProjectKey(const QString& key) { m_projectKey = key; }

    // Portable (the default) or small; the dialog keeps the choice per project.
    ProgramForm form() const { return m_form; }
    void setForm(ProgramForm form) { m_form = form; }

    // Set by a successful deploy; a new or opened project clears it.
    bool programSaved() const { return m_programSaved; }
    void clearProgramSaved() { m_programSaved = false; }

    // The deploy dialog's "Save": builds a fresh image in the temporary folder, copies it to
    // the location (replacing any file there) and puts the media player beside it when the
    // project has a Media Player. A location where nothing can be written is a failure, and
    // the program saved flag stays as it was.
    DeployResult deploy(TProject& project, const QString& location);

    // "Save Program" once the program was deployed: the deploy to the location kept from the
    // dialog, without showing it. Nothing happens (nullopt) while a deploy is in progress or
    // within kRepeatGuard of the end of the previous repeated deploy.
    std::optional<DeployResult> deployAgain(TProject& project);

private:
    DeployResult deployUnguarded(TProject& project, const QString& location);

    std::function<void()> m_beforeDeploy;
    QString m_location;
    QString m_projectPath;
    QHash<QString, QString> m_locations; // project file -> its program's location
    bool m_addToMenu = false;
    QString m_applicationsFolder;
    bool m_programSaved = false;
    ProgramForm m_form = ProgramForm::Portable;
    QString m_projectKey;
    bool m_busy = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastDeploy;
};

} // namespace kivo

#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace kivo {

class UserStore;

// The projects the user opened and saved, oldest first and each once (compared exactly), kept
// in memory and in "kivo_project_history.txt" in the temporary folder: one path per line,
// 8-bit text, CR LF.
class ProjectHistory
{
public:
    static constexpr int kLoadCallSite = 116;
    static constexpr int kAddCallSite = 380;

    ProjectHistory();
    explicit ProjectHistory(QString filePath);

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    // At start-up: reads the file, or creates it empty when there is none. A failure is
    // reported and the list keeps what it had.
    void load();
    // Appends a path not yet in the list and rewrites the file. A path already there keeps its
    // place. Returns whether the list grew.
    bool add(const QString& path);

    const QStringList& paths() const { return m_paths; }
    // Up to count paths, newest first.
    QStringList newest(int count) const;

private:
    void writeFile() const;

    QString m_filePath;
    QStringList m_paths;
};

// The absolute form of a project path; the history and the Reopen menu keep only these.
QString absoluteProjectPath(const QString& path);

// The ten entries of the "Reopen Project" submenu, numbered 1 to 10 (index 0 to 9 here).
class ReopenMenu
{
public:
    static constexpr int kEntryCount = 10;
    // What an entry shows before it is given a path.
    static constexpr const char* kInitialCaption = "p";

    struct Entry
    {
        QString caption = QString::fromLatin1(kInitialCaption);
        bool visible = false;

        bool operator==(const Entry&) const = default;
    };

    // The store value behind entry index i: "p1" to "p10".
    static QString storeKey(int index);

    // At start-up: each entry whose store value exists and is longer than 2 characters shows
    // it.
    void loadFromStore(const UserStore& store);
    // Keeps the entries that show a path in the store, so the submenu outlives the temporary
    // folder, which the system may empty between sessions.
    void saveToStore(UserStore& store) const;

    // When the File menu opens: entry 1 shows the newest history path, entry 2 the one before,
    // and so on for up to ten; the others keep what they showed.
    void showHistory(const QStringList& historyOldestFirst);

    // A path saved or opened: unless an entry shows it already, entries 2 to 9 move one place
    // down and entry 2 shows it; entry 1 stays. Returns whether anything changed.
    bool add(const QString& path);

    const std::array<Entry, kEntryCount>& entries() const { return m_entries; }

private:
    void showNamedEntries();

    std::array<Entry, kEntryCount> m_entries{};
};

// What the start page shows; the widget draws it.
enum class StartPageTab { Recent, All, Search };

struct StartPageRow
{
    // Rows stack this far apart.
    static constexpr int kSpacing = 40;

    QString path;
    QString shownName;     // the file name without ".kivo"
    int historyIndex = -1; // -1 for the current project's row
    int top = 0;           // in pixels from the top of the list
    bool visible = true;

    bool isCurrentProject() const { return historyIndex < 0; }
};

struct StartPageView
{
    StartPageTab tab = StartPageTab::Recent;
    QString heading;
    bool searchFieldVisible = false;
    std::vector<StartPageRow> rows;
};

// What choosing a row does.
enum class StartPageRowChoice {
    OpenProject,    // open the row's path and show the design view
    FileMissing,    // show the error message kFileMissingMessage
    ShowDesignView, // the current project's row: it is already open
};

class StartPage
{
public:
    static constexpr int kRecentCount = 10;
    static constexpr const char* kFileMissingMessage = "File doesn't exist.";

    // What the current project's row shows when the project was never saved.
    static constexpr const char* kNotSavedYet = "Not saved yet";
    // The file name part of the path without a final ".kivo".
    static QString shownName(const QString& path);

    // The rows of a tab: the current project, then the ten newest paths newest first (Recent),
    // all paths newest first (All) or all paths oldest first with the search field (Search).
    // The current project's row shows the open project's title and file (empty when it was
    // never saved), not a made-up file in the temporary folder.
    static StartPageView view(StartPageTab tab, const QStringList& historyOldestFirst,
                              const QString& currentPath = {}, const QString& currentTitle = {});

    // The search field changed: an empty text shows the search tab afresh; otherwise only the
    // history rows whose path contains the text (case-sensitive) stay, stacked from the top in
    // history order, under the heading "N Matches Found" or "No Matches Found".
    static StartPageView search(const QString& text, const QStringList& historyOldestFirst,
                                const QString& currentPath = {}, const QString& currentTitle = {});

    static StartPageRowChoice choose(const StartPageRow& row);
};

} // namespace kivo

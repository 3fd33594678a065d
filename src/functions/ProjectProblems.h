#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace kivo {

class TItem;
class TProject;

// What is wrong. Each kind is found by one check of ProjectProblems.
enum class ProblemKind {
    MissingReference, // a step, text or script names a window or item that does not exist
    EmptyValue,       // a step lacks a value it cannot do without
    MissingFile,      // a picture, media, database or file to read is not there
    ScriptError,      // a script does not parse
    UnknownTable,     // a database step names a table the project does not declare
    UnknownField,     // ... or a field its table does not declare
    WindowNeverShown, // no step or script ever shows the window
    DuplicateName,    // two windows, or two items of one window, share a name
};

// Errors make the program fail when it runs; warnings may be meant (a file the program itself
// writes first, a table of a database the project does not declare).
enum class ProblemSeverity { Error, Warning };

// Where a problem lies, so that the builder can take the user there.
struct ProblemPlace
{
    int windowIndex = -1;    // -1: one of the program's own items, or the project as a whole
    int itemIndex = -1;      // -1: the window itself (or the program item below)
    int programItemType = 0; // kItemTray, kItemProgram or kItemTimer when in one of those
    int actionIndex = -1;    // the step in the item's Actions, -1 for the item itself
    int eventId = -1;        // the event of that step

    bool operator==(const ProblemPlace&) const = default;
};

struct ProjectProblem
{
    ProblemKind kind = ProblemKind::EmptyValue;
    ProblemSeverity severity = ProblemSeverity::Error;
    ProblemPlace place;
    QString where; // "MainWindow.Button1", "Window2", "the program", "the timer"
    QString text;  // what is wrong, in plain words

    bool operator==(const ProjectProblem&) const = default;
};

struct ProblemCounts
{
    int errors = 0;
    int warnings = 0;
};
ProblemCounts countProblems(const std::vector<ProjectProblem>& problems);
// "2 errors, 1 warning"; "No problems" for none.
QString problemCountsText(const ProblemCounts& counts);

// The selected item's working copy, which holds the user's latest edits, stands in for the
// stored item at its place.
struct ProblemWorkingCopy
{
    const TItem* item = nullptr;
    int windowIndex = -1;
    int itemIndex = -1;
};

// Finds what will fail in a project before it runs. One finder lives beside the open project:
// it remembers what it found in each item and the scripts it has parsed, so that a look while
// the user types checks again only the item that changed (and every file, which may come and
// go outside the project). A change of names or tables makes every item checked again.
class ProjectProblems
{
public:
    // Every problem, windows in project order with their items in window order and each
    // item's steps in order, then the program's own items; then backgrounds and the splash
    // picture, names used twice and the windows nothing shows.
    std::vector<ProjectProblem> find(const TProject& project, ProblemWorkingCopy working = {});

    // How many scripts were parsed since the finder was made: once for each text.
    std::size_t scriptsParsed() const { return m_parsed; }

private:
    // What an item's steps were found lacking, by the item's place.
    struct CachedOwner
    {
        size_t hash = 0;
        std::vector<ProjectProblem> problems;
    };
    // "Line 3: ..." when the script does not parse.
    std::optional<QString> scriptProblem(const QString& source);

    QHash<QString, std::optional<QString>> m_scripts;
    QHash<QString, CachedOwner> m_owners;
    size_t m_namesKey = 0;
    size_t m_tablesKey = 0;
    std::size_t m_parsed = 0;
};

} // namespace kivo

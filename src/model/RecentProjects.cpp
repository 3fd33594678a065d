/*
 * Keeps the list of projects the user has opened and turns it into what the menus and the start
 * page show. ProjectHistory holds the paths oldest first, read from and rewritten to a text file
 * one path per line. ReopenMenu is a fixed row of entries saved in the user store under "p1", "p2"
 * and so on. StartPage builds row layouts from a history list passed in by the caller, newest
 * first except on the search tab. absoluteProjectPath normalises paths before both
 * ProjectHistory::add and ReopenMenu::add compare them.
 */
#include "model/RecentProjects.h"

#include "model/GlobalFunctionsU.h"
#include "platform/UserStore.h"
#include "reporting/Guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace kivo {

namespace {

// Paths are 8-bit text like the rest of our files. A path that the code page cannot hold
// (common on systems whose file names are Unicode) is written as UTF-8 instead, since a path
// with '?' in place of its letters could never be opened again.
QByteArray historyLine(const QString& path)
{
    const QByteArray ansi = toAnsi(path);
    // The round trip fails when the code page replaced a character.
    if (fromAnsi(ansi) == path)
        return ansi;
    return path.toUtf8();
}

QString pathFromLine(const QByteArray& line)
{
    const bool plainAscii = std::all_of(
        line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // ASCII reads the same either way. Other bytes are tried as UTF-8 first; a line that is not
    // valid UTF-8 came from the code page.
    if (!plainAscii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(line);
        if (!utf8.hasError())
            return decoded;
    }
    return fromAnsi(line);
}

} // namespace

// --- ProjectHistory ----------------------------------------------------------------------

ProjectHistory::ProjectHistory() : ProjectHistory(defaultFilePath()) {}

ProjectHistory::ProjectHistory(QString filePath) : m_filePath(std::move(filePath)) {}

QString ProjectHistory::defaultFilePath()
{
    return TempFolder() + QStringLiteral("kivo_project_history.txt");
}

void ProjectHistory::load()
{
    guarded(kLoadCallSite, [this] {
        QFile file(m_filePath);
        // A missing file is created empty and the paths held so far stay as they are.
        if (!file.exists()) {
            if (!file.open(QIODevice::WriteOnly))
                throw WriteError("Cannot create " + m_filePath.toStdString() + ": " +
                                 file.errorString().toStdString());
            return;
        }
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot open " + m_filePath.toStdString() + ": " +
                                     file.errorString().toStdString());
        QStringList paths;
        // Lines ending in "\r\n", as writeFile writes them, lose the '\r' here.
        for (QByteArray line : file.readAll().split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            const QString path = pathFromLine(line);
            // Empty lines are skipped, and a repeated path keeps only its first, oldest position.
            if (!path.isEmpty() && !paths.contains(path))
                paths.append(path);
        }
        // The list is replaced only after the whole file has been read.
        m_paths = paths;
    });
}

QString absoluteProjectPath(const QString& path)
{
    // A project opened by a relative name (from a terminal) is found again from anywhere.
    return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool ProjectHistory::add(const QString& given)
{
    const QString path = absoluteProjectPath(given);
    // A path already in the history stays where it is and does not become the newest.
    if (path.isEmpty() || m_paths.contains(path))
        return false;
    m_paths.append(path);
    // The whole file is rewritten on every add.
    guarded(kAddCallSite, [this] { writeFile(); });
    return true;
}

void ProjectHistory::writeFile() const
{
    QByteArray text;
    for (const QString& path : m_paths) {
        text += historyLine(path);
        text += "\r\n";
    }
    // Written aside and swapped in, so a failed write leaves the previous history whole.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError("Cannot create " + m_filePath.toStdString() + ": " +
                         file.errorString().toStdString());
    file.write(text);
    if (!file.commit())
        throw WriteError("Cannot write " + m_filePath.toStdString() + ": " +
                         file.errorString().toStdString());
}

QStringList ProjectHistory::newest(int count) const
{
    QStringList result;
    // Walks from the end, so result[0] is the newest path; a count of 0 or less gives an empty
    // list.
    for (qsizetype i = m_paths.size() - 1; i >= 0 && result.size() < count; --i)
        result.append(m_paths[i]);
    return result;
}

// --- ReopenMenu --------------------------------------------------------------------------

QString ReopenMenu::storeKey(int index)
{
    // Index 0 is stored as "p1".
    return QStringLiteral("p") + QString::number(index + 1);
}

void ReopenMenu::loadFromStore(const UserStore& store)
{
    for (int i = 0; i < kEntryCount; ++i) {
        const QVariant value = store.value(storeKey(i));
        if (!value.isValid())
            continue;
        const QString path = value.toString();
        // Values of two characters or fewer leave the entry as it was.
        if (path.size() > 2) {
            m_entries[size_t(i)].caption = path;
            m_entries[size_t(i)].visible = true;
        }
    }
}

void ReopenMenu::saveToStore(UserStore& store) const
{
    for (int i = 0; i < kEntryCount; ++i) {
        const Entry& entry = m_entries[size_t(i)];
        // Entries still holding the initial caption are removed from the store, not saved.
        if (entry.caption != QLatin1String(kInitialCaption))
            store.setValue(storeKey(i), entry.caption);
        else
            store.remove(storeKey(i));
    }
}

void ReopenMenu::showHistory(const QStringList& historyOldestFirst)
{
    const qsizetype count = std::min<qsizetype>(kEntryCount, historyOldestFirst.size());
    for (qsizetype i = 0; i < count; ++i) {
        Entry& entry = m_entries[size_t(i)];
        // Entry i gets the i-th newest path: for a history [a, b, c], entry 0 is c, 1 is b and 2
        // is a. Entries past the history's length are left unchanged.
        entry.caption = historyOldestFirst[historyOldestFirst.size() - 1 - i];
        entry.visible = true;
    }
}

bool ReopenMenu::add(const QString& given)
{
    const QString path = absoluteProjectPath(given);
    // Every entry is checked, entry 0 included.
    const bool shown = std::any_of(m_entries.begin(), m_entries.end(),
                                   [&path](const Entry& entry) { return entry.caption == path; });
    if (shown)
        return false;
    // Entry 1 is the newest history path, filled when the File menu opens; entry 10's path
    // falls off.
    for (int i = kEntryCount - 1; i >= 2; --i)
        m_entries[size_t(i)].caption = m_entries[size_t(i - 1)].caption;
    m_entries[1].caption = path;
    // Visibility is recomputed for every entry, so shifted entries are shown or hidden to match
    // their new captions.
    showNamedEntries();
    return true;
}

void ReopenMenu::showNamedEntries()
{
    // An entry that received the initial caption from a never-used neighbour has no project to
    // open, so it is hidden rather than offered as "p".
    for (Entry& entry : m_entries)
        entry.visible = entry.caption != QLatin1String(kInitialCaption);
}

// --- StartPage ---------------------------------------------------------------------------

QString StartPage::shownName(const QString& path)
{
    QString name = fileNamePart(path);
    // The suffix is matched case-sensitively, so ".KIVO" stays in the name.
    if (name.endsWith(QLatin1String(".kivo")))
        name.chop(5);
    return name;
}

StartPageView StartPage::view(StartPageTab tab, const QStringList& historyOldestFirst,
                              const QString& currentPath, const QString& currentTitle)
{
    StartPageView view;
    view.tab = tab;
    view.searchFieldVisible = tab == StartPageTab::Search;
    const auto addRow = [&view](const QString& path, int historyIndex) {
        StartPageRow row;
        row.path = path;
        row.shownName = shownName(path);
        row.historyIndex = historyIndex;
        // Rows are spaced by their position, so the current project's row sits at top 0.
        row.top = static_cast<int>(view.rows.size()) * StartPageRow::kSpacing;
        view.rows.push_back(row);
    };
    // The first row is always the current project, with history index -1, even when it has no
    // path.
    addRow(currentPath, -1);
    if (!currentTitle.isEmpty())
        view.rows.back().shownName = currentTitle;
    else if (currentPath.isEmpty())
        view.rows.back().shownName = QStringLiteral("Untitled");

    const int last = static_cast<int>(historyOldestFirst.size()) - 1;
    switch (tab) {
    case StartPageTab::Recent:
        view.heading = QStringLiteral("Recent Projects");
        // With last = 9, this takes indices 9 down to 10 - kRecentCount, newest first.
        for (int i = last; i >= 0 && i > last - kRecentCount; --i)
            addRow(historyOldestFirst[i], i);
        break;
    case StartPageTab::All:
        view.heading = QStringLiteral("All Past Projects");
        for (int i = last; i >= 0; --i)
            addRow(historyOldestFirst[i], i);
        break;
    case StartPageTab::Search:
        view.heading = QStringLiteral("Search Projects");
        // Unlike the other tabs, the search tab lists the history oldest first.
        for (int i = 0; i <= last; ++i)
            addRow(historyOldestFirst[i], i);
        break;
    }
    return view;
}

StartPageView StartPage::search(const QString& text, const QStringList& historyOldestFirst,
                                const QString& currentPath, const QString& currentTitle)
{
    StartPageView result =
        view(StartPageTab::Search, historyOldestFirst, currentPath, currentTitle);
    // Empty search text returns every row, current project included, with the full-list heading.
    if (text.isEmpty())
        return result;
    int matches = 0;
    for (StartPageRow& row : result.rows) {
        // The current project row is always hidden while searching; other paths must contain the
        // text with matching case.
        row.visible = !row.isCurrentProject() && row.path.contains(text, Qt::CaseSensitive);
        if (row.visible)
            row.top = matches++ * StartPageRow::kSpacing;
    }
    result.heading = matches == 0 ? QStringLiteral("No Matches Found")
                                  : QString::number(matches) + QStringLiteral(" Matches Found");
    return result;
}

StartPageRowChoice StartPage::choose(const StartPageRow& row)
{
    if (row.isCurrentProject())
        return StartPageRowChoice::ShowDesignView;
    // Existence is checked when the row is chosen; a directory at the path also counts as missing.
    return QFileInfo(row.path).isFile() ? StartPageRowChoice::OpenProject
                                        : StartPageRowChoice::FileMissing;
}

} // namespace kivo

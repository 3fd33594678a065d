#pragma once

#include "app/ui/ProjectLifecycle.h"

#include <QDir>
#include <QString>

namespace kivo::test {

// The lifecycle's own files (project history, undo folder, clipboard file) in a folder of the
// test, so that no test touches the user's files or another test's.
inline LifecycleFiles lifecycleFilesIn(const QString& folder)
{
    const QDir dir(folder);
    LifecycleFiles files;
    files.historyFile = dir.filePath(QStringLiteral("kivo_project_history.txt"));
    files.undoFolder = dir.filePath(QStringLiteral("kivoundohistory"));
    files.clipboardFile = dir.filePath(QStringLiteral("data.pkd"));
    return files;
}

} // namespace kivo::test

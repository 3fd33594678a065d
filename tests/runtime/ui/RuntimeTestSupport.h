#pragma once

// What the runtime's widget tests share: items placed on a program's main panel, and the
// environment that lets a program run inside a test process.

#include "model/GlobalValuesU.h"
#include "model/ItemU.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace kivo::runtimetest {

// A visible item of the standard package at a place and size on the window's main panel.
inline TItem placedItem(int type, const QString& name, int x, int y, int width, int height,
                        const QString& parent = QStringLiteral("Panel10"))
{
    TItem item;
    item.ItemType = type;
    item.Name = name;
    item.X = x;
    item.Y = y;
    item.Width = width;
    item.Height = height;
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.ParentName = parent;
    return item;
}

// Messages are logged instead of shown, steps are traced to tracePath, and the per-user store
// lives in the test's folder.
inline void runProgramsQuietly(const QTemporaryDir& dir, const QString& tracePath)
{
    qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
    qputenv("KIVO_RUNTIME_TRACE", tracePath.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
}

} // namespace kivo::runtimetest

#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace kivo {

class RuntimeWindow;

// A description of a shown program window as JSON, for the tests that run built programs:
// the window's title, geometry and flags, and what each item widget shows.
class RuntimeDump
{
public:
    static QJsonObject describeWindow(const RuntimeWindow& window);
    // What one item widget shows: class, geometry, text, entries, selection, value.
    static QJsonObject describeWidget(const QWidget* widget);
    // Writes the window's description and the files the program extracted. False when the
    // file cannot be written.
    static bool write(const QString& path, const RuntimeWindow& window,
                      const QStringList& extractedFiles);
};

} // namespace kivo

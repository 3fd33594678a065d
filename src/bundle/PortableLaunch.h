#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kivo {

// How a runtime started by a portable program's start part finds its program: the start part
// names the program file and where its document begins, and changed some of the environment
// for the runtime alone.
struct PortableLaunch
{
    bool active = false;
    QString programFile;
    qint64 documentOffset = -1;
    qint64 dataOffset = -1; // the files the program carries, -1 when none
};

// Reads what the start part handed over and takes it out of the environment.
PortableLaunch takePortableLaunch();

// Puts back the variables the start part changed for the runtime (its library path above all),
// so that programs the runtime starts get the user's own environment. The runtime's own
// libraries were found when it started and stay loaded.
void restoreHostEnvironment();

// While it lives, GStreamer (which Qt Multimedia plays through) is pointed at the plugins, plugin
// scanner and registry of the runtime's bundle, when the bundle carries them; the user's own
// variables come back when it ends. GStreamer reads them once, when the first player or audio
// output is made, so that is what must happen in its lifetime; programs started later get the
// user's environment.
class BundledMediaFramework
{
public:
    BundledMediaFramework();
    ~BundledMediaFramework();
    BundledMediaFramework(const BundledMediaFramework&) = delete;
    BundledMediaFramework& operator=(const BundledMediaFramework&) = delete;

    // The folder of the bundle's GStreamer plugins beside the runtime; empty when it has none.
    static QString pluginFolder();

private:
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};

} // namespace kivo

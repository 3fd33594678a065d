#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {

// Where a built program runs, as far as the web engine cares.
struct WebHost
{
    QString platform;      // the Qt platform plugin: "xcb", "wayland", "offscreen"...
    bool root = false;     // running as the superuser
    bool virtualX = false; // the X display is a virtual frame buffer (Xvfb)
    bool noOpenGl = false; // no OpenGL context can be made (no driver for the display)
};

// What the web engine needs there. A desktop session as an ordinary user needs nothing: the
// engine's sandbox and GPU stay on.
struct WebEngineSettings
{
    // The engine refuses to start its sandbox as root, and containers and virtual displays
    // usually lack what it needs.
    bool noSandbox = false;
    // Without a real GPU the engine and Qt Quick draw in software.
    bool softwareRendering = false;
};

WebEngineSettings webEngineSettingsFor(const WebHost& host);

// The host this process runs on.
WebHost currentWebHost();

// Applies the settings to this process: must run before the first web engine object is made.
// Flags the user set in QTWEBENGINE_CHROMIUM_FLAGS are kept.
void applyWebEngineSettings(const WebEngineSettings& settings);

// QTWEBENGINE_CHROMIUM_FLAGS with the flags added that are not there yet.
QByteArray withChromiumFlags(const QByteArray& flags, const QList<QByteArray>& added);

} // namespace kivo

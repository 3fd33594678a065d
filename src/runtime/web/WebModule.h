#pragma once

// What the runtime asks of the web module, the shared library that holds everything built on
// the web engine. Built programs load it only when a window holds a Web Browser or a Flash
// Player, so that a program without them never pays for starting a browser engine. Only plain
// Qt types cross this line: the runtime never includes a web engine header.

#include <QString>

#include <functional>

class QWidget;

namespace kivo {

// One Web Browser or Flash Player view. The view is a widget that fills the item's widget and
// dies with it; the object behind this interface is that widget.
class WebItemView
{
public:
    virtual ~WebItemView() = default;

    virtual QWidget* widget() = 0;

    // --- Web Browser -----------------------------------------------------------------------
    // Opens the address and waits until the page has loaded, failed, or timeoutMs has passed.
    // Returns why it did not load (the item then shows that, too); empty when it loaded.
    virtual QString open(const QString& address, int timeoutMs) = 0;
    virtual void stop() = 0;
    virtual void refresh() = 0;
    // Empty when there was a page to go to, else why not.
    virtual QString back() = 0;
    virtual QString forward() = 0;
    // The address of the page shown now (empty before the first one) and its title.
    virtual QString address() const = 0;
    virtual QString title() const = 0;
    // Told of every new address the browser shows, links the user follows included.
    virtual void setAddressWatcher(std::function<void(const QString&)> watcher) = 0;

    // --- Flash Player ----------------------------------------------------------------------
    // Plays the movie file. Returns why it cannot (not a Flash movie, no player files); the item
    // then shows that. Empty when the movie was handed to the player.
    virtual QString loadMovie(const QString& path) = 0;
};

// The module's entry: makes the views. Views of Flash Players need the folder with the player's
// script files (the folder "ruffle" beside the program).
class WebModule
{
public:
    virtual ~WebModule() = default;
    virtual WebItemView* createBrowser(QWidget* parent) = 0;
    virtual WebItemView* createFlashPlayer(QWidget* parent, const QString& playerFolder) = 0;
};

// The C function the module exports; it returns its one WebModule, which lives as long as the
// process. The version changes whenever the classes above change.
inline constexpr const char* kWebModuleEntry = "kivo_web_module";
inline constexpr int kWebModuleVersion = 1;
using WebModuleEntry = WebModule* (*)(int version);

// The module's file, beside the program; the Flash player's folder, beside the program too.
inline constexpr const char* kWebModuleFile = "libkivo_runtime_web.so";
inline constexpr const char* kFlashPlayerFolder = "ruffle";

} // namespace kivo

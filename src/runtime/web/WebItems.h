#pragma once

#include "engine/ProgramHost.h"
#include "itemwidgets/ItemWidgetFactory.h"
#include "model/GlobalValuesU.h"

#include <optional>

class QWidget;

namespace kivo {

class WebItemView;

// The Web Browser and Flash Player items of a running program. Their views come from the web
// module, which is loaded the first time a window holds one of them: a program without them
// never starts the web engine. Without the module (or, for a Flash Player, without the
// player's files) the item shows why inside itself and the program goes on.
class WebItems
{
public:
    // Whether the window holds a Web Browser or a Flash Player.
    static bool needed(const TWindow& window);

    // Gives the window's Web Browsers and Flash Players their views, showing the stored page
    // or movie. The views are made once the window has been painted (or when a step reaches
    // the item first), so that the window shows before the web engine starts.
    static void attach(const TWindow& window, const WindowItemWidgets& widgets);

    // Runs the browser and Flash actions on the item's widget; nothing for other actions.
    static std::optional<HostResult> run(const ItemActionRequest& request, QWidget* widget);

    // The view given to the item's widget, made now if it was still to come; nullptr when the
    // item has none.
    static WebItemView* viewOf(const QWidget* itemWidget);

    // Whether this process has loaded the web module.
    static bool moduleLoaded();

    // The module and the player's folder are looked for beside the program; tests that run a
    // program inside their own process point at the build's.
    static void setFolders(const QString& moduleFolder, const QString& playerFolder);
    // How long "Open A Web Page In The Web Browser" waits for its page.
    static void setPageTimeout(int milliseconds);
};

} // namespace kivo

// The entry of the web module: built programs load this library only when a window holds a
// Web Browser or a Flash Player.

#include "runtime/web/WebModule.h"
#include "runtime/web/module/BrowserView.h"
#include "runtime/web/module/FlashView.h"
#include "runtime/web/module/WebEnvironment.h"

namespace kivo {

namespace {

class Module : public WebModule
{
public:
    Module()
    {
        // Both must be settled before the web engine starts, which is when the first view is
        // made.
        applyWebEngineSettings(webEngineSettingsFor(currentWebHost()));
        FlashFiles::registerScheme();
    }

    WebItemView* createBrowser(QWidget* parent) override { return new BrowserView(parent); }

    WebItemView* createFlashPlayer(QWidget* parent, const QString& playerFolder) override
    {
        return new FlashView(parent, FlashFiles::profile(), playerFolder);
    }
};

} // namespace

} // namespace kivo

extern "C" Q_DECL_EXPORT kivo::WebModule* kivo_web_module(int version)
{
    if (version != kivo::kWebModuleVersion)
        return nullptr;
    static kivo::Module module;
    return &module;
}

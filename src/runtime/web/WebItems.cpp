#include "runtime/web/WebItems.h"

#include "engine/ValueSources.h"
#include "functions/ActionCatalogue.h"
#include "itemwidgets/ItemWidgetPlaceholder.h"
#include "model/GlobalFunctionsU.h"
#include "runtime/web/WebModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QLibraryInfo>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace kivo {

namespace {

constexpr const char* kViewProperty = "kivoWebItemView";
constexpr const char* kStarterProperty = "kivoWebItemStarter";
// A page that takes longer than this fails its step; the program goes on.
constexpr int kDefaultPageTimeoutMs = 30000;

struct WebState
{
    QString moduleFolder;
    QString playerFolder;
    int pageTimeoutMs = kDefaultPageTimeoutMs;
    bool tried = false;
    WebModule* module = nullptr;
    QString loadError;
};

WebState& state()
{
    static WebState web;
    return web;
}

QString besideProgram(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// One of the files the web engine looks for beside Qt: the variable that names it, the place
// under Qt's own folders, and where the systems' packages put it.
struct EnginePart
{
    const char* variable;
    QLibraryInfo::LibraryPath qtFolder;
    const char* name;
    QStringList hostFolders;
};

QString firstExisting(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

// A portable program brings its own Qt but not the web engine, which comes from the computer's
// packages; its helper program and data lie in the computer's Qt folders, not beside the
// bundled Qt, where the engine would look (and, not finding its helper, end the program). Each
// part the engine cannot find on its own is pointed at the computer's copy. Returns the reason
// when the computer has no helper program at all.
QString pointWebEngineAtItsFiles()
{
    const EnginePart parts[] = {
        {"QTWEBENGINEPROCESS_PATH",
         QLibraryInfo::LibraryExecutablesPath,
         "QtWebEngineProcess",
         {QStringLiteral("/usr/lib/qt6/libexec"),
          QStringLiteral("/usr/lib/x86_64-linux-gnu/qt6/libexec"),
          QStringLiteral("/usr/lib/aarch64-linux-gnu/qt6/libexec"),
          QStringLiteral("/usr/lib64/qt6/libexec"), QStringLiteral("/usr/libexec/qt6"),
          QStringLiteral("/usr/lib/qt6")}},
        {"QTWEBENGINE_RESOURCES_PATH",
         QLibraryInfo::DataPath,
         "resources",
         {QStringLiteral("/usr/share/qt6"), QStringLiteral("/usr/lib64/qt6"),
          QStringLiteral("/usr/lib/qt6")}},
        {"QTWEBENGINE_LOCALES_PATH",
         QLibraryInfo::TranslationsPath,
         "qtwebengine_locales",
         {QStringLiteral("/usr/share/qt6/translations"),
          QStringLiteral("/usr/lib64/qt6/translations"),
          QStringLiteral("/usr/lib/qt6/translations")}},
    };
    for (const EnginePart& part : parts) {
        if (qEnvironmentVariableIsSet(part.variable))
            continue;
        const QString name = QString::fromLatin1(part.name);
        if (QFileInfo::exists(QDir(QLibraryInfo::path(part.qtFolder)).filePath(name)))
            continue;
        const QString found = firstExisting(part.hostFolders, name);
        if (!found.isEmpty())
            qputenv(part.variable, QFile::encodeName(found));
        else if (part.qtFolder == QLibraryInfo::LibraryExecutablesPath)
            return QStringLiteral("Web pages and Flash movies cannot be shown: this computer "
                                  "lacks the web engine's helper program QtWebEngineProcess "
                                  "(Debian and Ubuntu have it in the package "
                                  "libqt6webenginecore6-bin).");
    }
    return QString();
}

WebModule* loadModule()
{
    WebState& web = state();
    if (web.tried)
        return web.module;
    web.tried = true;
    web.loadError = pointWebEngineAtItsFiles();
    if (!web.loadError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(web.loadError));
        return nullptr;
    }
    const QString folder =
        web.moduleFolder.isEmpty() ? QCoreApplication::applicationDirPath() : web.moduleFolder;
    const QString path = QDir(folder).filePath(QString::fromLatin1(kWebModuleFile));
    // Never unloaded: the web engine keeps threads running until the process ends.
    auto* library = new QLibrary(path);
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto entry = reinterpret_cast<WebModuleEntry>(library->resolve(kWebModuleEntry));
    if (!entry) {
        web.loadError = QStringLiteral("Web pages and Flash movies cannot be shown: the web "
                                       "module %1 is missing or damaged.")
                            .arg(QDir::toNativeSeparators(path));
        std::fprintf(stderr, "%s\n%s\n", qPrintable(web.loadError),
                     qPrintable(library->errorString()));
        return nullptr;
    }
    web.module = entry(kWebModuleVersion);
    if (!web.module)
        web.loadError = QStringLiteral("Web pages and Flash movies cannot be shown: the web "
                                       "module %1 belongs to another version of this program.")
                            .arg(QDir::toNativeSeparators(path));
    return web.module;
}

QString playerFolder()
{
    const WebState& web = state();
    return web.playerFolder.isEmpty() ? besideProgram(QString::fromLatin1(kFlashPlayerFolder))
                                      : web.playerFolder;
}

// Without the module the item says so in place of its content.
void showProblem(QWidget* itemWidget, const QString& text)
{
    auto* label = new QLabel(text, itemWidget);
    label->setObjectName(QStringLiteral("itemMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(12);
    label->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(itemWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
}

void fill(QWidget* itemWidget, QWidget* view)
{
    auto* layout = new QVBoxLayout(itemWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

bool isWebKind(int itemType)
{
    return itemType == kItemWebBrowser || itemType == kItemFlashPlayer;
}

HostResult fromReason(const QString& reason)
{
    return reason.isEmpty() ? HostResult::done() : HostResult::failure(reason);
}

QString firstValue(const ItemActionRequest& request)
{
    return request.values.isEmpty() ? QString() : request.values.first();
}

// A page on this computer may be named as other files are, from a folder placeholder such as
// "[program folder]", which always begins the text; web addresses, "[::1]" among them, stay as
// they were typed.
QString pageAddress(const QString& typed)
{
    const QString address = typed.trimmed();
    const bool placeholder = address.startsWith(QLatin1Char('[')) &&
                             !ExpandPathPlaceholders(address).startsWith(QLatin1Char('['));
    return placeholder ? localPath(address) : address;
}

// Makes an item's view once its window has been painted, so that a program's window shows at
// once and the web engine starts behind it; a window that is never shown never starts it.
class ViewStarter : public QObject
{
public:
    ViewStarter(QWidget* itemWidget, int itemType, const QString& location)
        : QObject(itemWidget), m_item(itemWidget), m_itemType(itemType), m_location(location)
    {
        itemWidget->setProperty(kStarterProperty, QVariant::fromValue(static_cast<void*>(this)));
        itemWidget->installEventFilter(this);
    }

    void start()
    {
        if (m_started)
            return;
        m_started = true;
        m_item->removeEventFilter(this);
        m_item->setProperty(kStarterProperty, QVariant());
        createView();
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_item && event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] { start(); });
        }
        return false;
    }

private:
    void createView()
    {
        WebModule* module = loadModule();
        if (!module) {
            showProblem(m_item, state().loadError);
            return;
        }
        WebItemView* view = m_itemType == kItemWebBrowser
                                ? module->createBrowser(m_item)
                                : module->createFlashPlayer(m_item, playerFolder());
        fill(m_item, view->widget());
        view->widget()->show();
        m_item->setProperty(kViewProperty, QVariant::fromValue(static_cast<void*>(view)));
        if (m_itemType == kItemWebBrowser) {
            // The item's value is the address it shows, links the user followed included.
            if (auto* page = qobject_cast<ItemPlaceholder*>(m_item))
                view->setAddressWatcher(
                    [page](const QString& address) { page->setSource(address); });
            if (!m_location.isEmpty() && m_location.compare(QLatin1String("http://")) != 0)
                view->open(pageAddress(m_location), 0);
        } else if (!m_location.isEmpty()) {
            view->loadMovie(m_location);
        }
    }

    QWidget* m_item;
    int m_itemType;
    QString m_location;
    bool m_queued = false;
    bool m_started = false;
};

} // namespace

bool WebItems::needed(const TWindow& window)
{
    return std::any_of(window.ArrItems.begin(), window.ArrItems.end(),
                       [](const TItem& item) { return isWebKind(item.ItemType); });
}

void WebItems::attach(const TWindow& window, const WindowItemWidgets& widgets)
{
    if (!needed(window))
        return;
    for (const WindowItemWidgets::Placed& placed : widgets.placed) {
        const TItem& item = window.ArrItems[size_t(placed.index)];
        if (isWebKind(item.ItemType) && placed.widget)
            new ViewStarter(placed.widget, item.ItemType, item.Location.trimmed());
    }
}

WebItemView* WebItems::viewOf(const QWidget* itemWidget)
{
    if (!itemWidget)
        return nullptr;
    // A step may reach the item before its window was ever shown.
    if (auto* starter =
            static_cast<ViewStarter*>(itemWidget->property(kStarterProperty).value<void*>()))
        starter->start();
    return static_cast<WebItemView*>(itemWidget->property(kViewProperty).value<void*>());
}

std::optional<HostResult> WebItems::run(const ItemActionRequest& request, QWidget* widget)
{
    switch (request.actionId) {
    case kActionBrowserOpen:
    case kActionBrowserStop:
    case kActionBrowserRefresh:
    case kActionBrowserBack:
    case kActionBrowserForward:
    case kActionFlashLoad:
        break;
    default:
        return std::nullopt;
    }
    WebItemView* view = viewOf(widget);
    if (!view)
        return HostResult::failure(
            state().loadError.isEmpty()
                ? QStringLiteral("%1.%2 cannot show web content.").arg(request.window, request.item)
                : state().loadError);
    switch (request.actionId) {
    case kActionBrowserOpen:
        return fromReason(view->open(pageAddress(firstValue(request)), state().pageTimeoutMs));
    case kActionBrowserStop:
        view->stop();
        return HostResult::done();
    case kActionBrowserRefresh:
        view->refresh();
        return HostResult::done();
    case kActionBrowserBack:
        return fromReason(view->back());
    case kActionBrowserForward:
        return fromReason(view->forward());
    default:
        break;
    }
    // Movies play from this computer only.
    const QString movie = firstValue(request).trimmed();
    const QUrl asUrl(movie);
    if (!asUrl.scheme().isEmpty() && asUrl.scheme().size() > 1 && !asUrl.isLocalFile())
        return HostResult::failure(
            QStringLiteral("Flash movies play from files on this computer only, not from %1.")
                .arg(movie));
    return fromReason(view->loadMovie(asUrl.isLocalFile() ? asUrl.toLocalFile() : movie));
}

bool WebItems::moduleLoaded()
{
    return state().module != nullptr;
}

void WebItems::setFolders(const QString& moduleFolder, const QString& playerFolder)
{
    state().moduleFolder = moduleFolder;
    state().playerFolder = playerFolder;
}

void WebItems::setPageTimeout(int milliseconds)
{
    state().pageTimeoutMs = milliseconds;
}

} // namespace kivo

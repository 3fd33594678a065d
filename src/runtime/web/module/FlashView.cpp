/*
 * Plays Flash movies in a web view by running an emulator page served from the view's own URL
 * scheme. Each FlashView registers itself under a random token in a process-wide table. loadMovie
 * checks the movie and the player's script, then loads TOKEN/player.html on that scheme. The
 * shared profile's handler looks the token up to serve that page, the player's files and the
 * movie, while its interceptor blocks every other scheme but data and blob. registerScheme must
 * run before the web engine starts, as Qt takes scheme registrations only then.
 */
#include "runtime/web/module/FlashView.h"

#include "runtime/web/module/ItemMessage.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace kivo {

namespace {

// The emulator's entry script, which the player page includes; loadMovie refuses to start when the
// player folder lacks it.
constexpr const char* kPlayerScript = "ruffle.js";
// What the page writes to its console when the emulator cannot play the movie.
constexpr const char* kErrorMarker = "kivo-flash-error: ";

// Token to live view, read by the scheme handler to learn which view a request belongs to; each
// view adds itself on construction and removes itself on destruction.
QHash<QString, QPointer<FlashView>>& views()
{
    static QHash<QString, QPointer<FlashView>> registered;
    return registered;
}

// The page that runs the emulator. The web engine of this Qt version lets pages fetch() only
// from http(s), and the emulator fetches its code: its requests for our own scheme go through
// XMLHttpRequest instead, which the engine serves from our handler.
QByteArray playerPage(int load)
{
    // Every "LOAD" in the page becomes the load number, so each page asks for its own movie
    // address: the third loadMovie gives 3, and both load calls ask for "movie?n=3". A failed load
    // is written to the console with the marker FlashPage watches for.
    return QByteArrayLiteral(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Flash</title>
<style>html,body{margin:0;height:100%;overflow:hidden;background:#010101}
#movie,ruffle-player{display:block;width:100%;height:100%}</style>
<script>
(function () {
  const fetchFromWeb = window.fetch.bind(window);
  window.fetch = function (input, init) {
    const url = new URL(typeof input === "string" ? input : (input.url || String(input)), document.baseURI);
    if (url.protocol !== "kivo-flash:")
      return fetchFromWeb(input, init);
    return new Promise(function (resolve, reject) {
      const request = new XMLHttpRequest();
      request.open("GET", url.href);
      request.responseType = "arraybuffer";
      request.onload = function () {
        if (request.status !== 200 && request.status !== 0) {
          reject(new TypeError("Cannot load " + url.href));
          return;
        }
        resolve(new Response(request.response, {status: 200, headers:
          {"Content-Type": request.getResponseHeader("Content-Type") || "application/octet-stream"}}));
      };
      request.onerror = function () { reject(new TypeError("Cannot load " + url.href)); };
      request.send();
    });
  };
  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {
    publicPath: "ruffle/", polyfills: false, autoplay: "on", unmuteOverlay: "hidden",
    splashScreen: false, contextMenu: "off", allowNetworking: "none", openUrlMode: "deny",
    warnOnUnsupportedContent: false, showSwfDownload: false, letterbox: "on", logLevel: "error"
  };
})();
</script>
<script src="ruffle/ruffle.js"></script>
</head><body><div id="movie"></div>
<script>
(function () {
  const player = window.RufflePlayer.newest().createPlayer();
  document.getElementById("movie").appendChild(player);
  const loading = player.ruffle ? player.ruffle().load({url: "movie?n=LOAD"}) : player.load("movie?n=LOAD");
  Promise.resolve(loading).catch(function (error) { console.error("kivo-flash-error: " + error); });
})();
</script>
</body></html>
)")
        .replace("LOAD", QByteArray::number(load));
}

// The page of a Flash view: it turns the emulator's marked console errors into messages on the
// item and keeps navigation on the view's scheme.
class FlashPage : public QWebEnginePage
{
public:
    FlashPage(QWebEngineProfile* profile, FlashView* view)
        : QWebEnginePage(profile, view), m_view(view)
    {}

protected:
    // Only lines that start with the marker count; the text after the marker becomes the reason,
    // so "kivo-flash-error: X" shows "The Flash movie cannot be played: X".
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override
    {
        if (message.startsWith(QLatin1String(kErrorMarker)))
            m_view->showMessage(QStringLiteral("The Flash movie cannot be played: %1")
                                    .arg(message.mid(int(qstrlen(kErrorMarker)))));
    }

    // Links in a movie never open anywhere.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        // The player page itself uses the view's scheme, so it loads; any other address is
        // refused.
        return url.scheme() == QLatin1String(FlashFiles::kScheme);
    }

private:
    FlashView* m_view;
};

// One file name of letters, digits, dot, underscore and hyphen, not starting with a dot: ".." and
// ".x" do not match, so ruffle/FILE only names a file directly in the player folder.
bool isPlainFileName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
    return plain.match(name).hasMatch();
}

// Script and WebAssembly files get their types; every other file goes out as plain bytes.
QByteArray mimeTypeOf(const QString& name)
{
    if (name.endsWith(QLatin1String(".js")))
        return QByteArrayLiteral("text/javascript");
    if (name.endsWith(QLatin1String(".wasm")))
        return QByteArrayLiteral("application/wasm");
    return QByteArrayLiteral("application/octet-stream");
}

class FlashSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Splitting "/TOKEN/movie" on '/' gives "", TOKEN and "movie", so part 1 is the token and
    // three or four parts choose what is served.
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // kivo-flash:/TOKEN/player.html, kivo-flash:/TOKEN/ruffle/FILE, kivo-flash:/TOKEN/movie
        const QStringList parts = job->requestUrl().path().split(QLatin1Char('/'));
        // Too few parts or an unknown or destroyed view's token fails the request before anything
        // is read.
        FlashView* view = parts.size() >= 3 ? views().value(parts.at(1)).data() : nullptr;
        if (!view) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        if (parts.size() == 3 && parts.at(2) == QLatin1String("player.html")) {
            auto* page = new QBuffer(job);
            // The query is the load number loadMovie set; a missing or non-numeric query gives 0.
            // The buffer is parented to the job, which frees it.
            page->setData(playerPage(job->requestUrl().query().toInt()));
            job->reply(QByteArrayLiteral("text/html"), page);
            return;
        }
        if (parts.size() == 3 && parts.at(2) == QLatin1String("movie")) {
            replyWithFile(job, view->moviePath(), "application/x-shockwave-flash");
            return;
        }
        // Player files are served only for a plain name under "ruffle"; anything else falls
        // through to not found.
        if (parts.size() == 4 && parts.at(2) == QLatin1String("ruffle") &&
            isPlainFileName(parts.at(3))) {
            replyWithFile(job, view->playerFolder() + QLatin1Char('/') + parts.at(3),
                          mimeTypeOf(parts.at(3)));
            return;
        }
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }

private:
    // The file is parented to the job so it lives while the reply reads it; an empty path, as
    // before any movie was loaded, or a file that will not open fails as not found.
    static void replyWithFile(QWebEngineUrlRequestJob* job, const QString& path,
                              const QByteArray& mimeType)
    {
        auto* file = new QFile(path, job);
        if (path.isEmpty() || !file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(mimeType, file);
    }
};

// Movies play from this computer only: whatever else a page or a movie asks for is refused.
class LocalOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Lets through the view's scheme, data and blob addresses, and blocks every other request,
    // http and https included, for any page of the shared profile.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String(FlashFiles::kScheme) && scheme != QLatin1String("data") &&
            scheme != QLatin1String("blob"))
            info.block(true);
    }
};

// Empty when the file exists, opens, and starts with one of the three signatures; otherwise the
// first reason that applies.
QString flashSignatureProblem(const QString& path)
{
    QFile file(path);
    // Checked before opening, so a missing path or a folder reads "cannot be found" rather than
    // "cannot be read".
    if (!QFileInfo(path).isFile())
        return QStringLiteral("The Flash file %1 cannot be found.").arg(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The Flash file %1 cannot be read.").arg(path);
    // Uncompressed, zlib- and LZMA-compressed movies.
    const QByteArray signature = file.read(3);
    // A file shorter than three bytes reads fewer bytes and fails this test too.
    if (signature != "FWS" && signature != "CWS" && signature != "ZWS")
        return QStringLiteral("%1 is not a Flash movie.").arg(QFileInfo(path).fileName());
    return {};
}

} // namespace

// The token is a random 128-bit id written as plain hex, the key under which the scheme handler
// finds this view.
FlashView::FlashView(QWidget* parent, QWebEngineProfile* profile, const QString& playerFolder)
    : QWidget(parent), m_token(QUuid::createUuid().toString(QUuid::Id128)),
      m_playerFolder(playerFolder), m_view(new QWebEngineView(this)),
      m_message(new ItemMessage(this))
{
    setObjectName(QStringLiteral("flashPlayerView"));
    // The page uses the given profile, whose handler and interceptor serve and limit it, and is
    // parented to this view.
    auto* page = new FlashPage(profile, this);
    // The page starts the movie itself, with no click from the user.
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    // The same colour as the background the player page sets.
    page->setBackgroundColor(QColor(1, 1, 1));
    m_view->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // From here on, requests that name this view's token are served.
    FlashFiles::add(this);
}

FlashView::~FlashView()
{
    // Later requests with this token fail as not found.
    FlashFiles::remove(this);
}

// Checks the movie before the player's files; on either problem it shows and returns the reason
// and leaves the movie already playing as it is.
QString FlashView::loadMovie(const QString& path)
{
    QString problem = flashSignatureProblem(path);
    if (problem.isEmpty() &&
        !QFileInfo(m_playerFolder + QLatin1Char('/') + QLatin1String(kPlayerScript)).isFile())
        problem = QStringLiteral("The Flash player's files are missing: %1 holds no %2.")
                      .arg(m_playerFolder, QLatin1String(kPlayerScript));
    if (!problem.isEmpty()) {
        showMessage(problem);
        return problem;
    }
    // Kept absolute, as the handler opens it only when the page asks for the movie.
    m_moviePath = QFileInfo(path).absoluteFilePath();
    // A movie that loads replaces the last failure's message.
    m_message->hide();
    QUrl page;
    page.setScheme(QLatin1String(FlashFiles::kScheme));
    page.setPath(QLatin1Char('/') + m_token + QStringLiteral("/player.html"));
    // Each load gets a new number: the second loadMovie loads player.html?2, which the handler
    // passes to playerPage as 2.
    page.setQuery(QString::number(++m_loads));
    m_view->load(page);
    return {};
}

void FlashView::showMessage(const QString& text)
{
    m_message->showMessage(text);
}

QString FlashView::open(const QString&, int)
{
    // Only returns the reason; unlike the browser's failures, nothing is shown on the item.
    return notABrowser();
}

QString FlashView::notABrowser()
{
    return QStringLiteral("A Flash Player shows no web pages.");
}

// Path syntax gives addresses with no host, the form loadMovie builds and the handler splits.
void FlashFiles::registerScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// One profile for all Flash views, made on first call; if the application deletes it, the QPointer
// clears and the next call makes a new one.
QWebEngineProfile* FlashFiles::profile()
{
    // Made once, owned by the application, so that it outlives every page that uses it.
    static QPointer<QWebEngineProfile> shared;
    if (!shared) {
        shared = new QWebEngineProfile(qApp);
        // The handler and interceptor are parented to the profile and go with it.
        shared->installUrlSchemeHandler(kScheme, new FlashSchemeHandler(shared));
        shared->setUrlRequestInterceptor(new LocalOnly(shared));
    }
    return shared;
}

void FlashFiles::add(FlashView* view)
{
    // A view is found by its token; add and remove must see the same token, which is set in the
    // constructor.
    views().insert(view->token(), view);
}

void FlashFiles::remove(FlashView* view)
{
    views().remove(view->token());
}

} // namespace kivo

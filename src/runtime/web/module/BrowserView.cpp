#include "runtime/web/module/BrowserView.h"

#include "runtime/web/module/ItemMessage.h"

#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace kivo {

namespace {

// The designer's address field starts as a bare scheme: that is no page yet.
bool isBlank(const QString& address)
{
    const QString trimmed = address.trimmed();
    return trimmed.isEmpty() ||
           trimmed.compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0 ||
           trimmed.compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0;
}

// The engine names its errors for programmers ("net::ERR_NAME_NOT_RESOLVED"); the people who
// use built programs get the common ones in words, and the code for the rest.
QString inWords(const QString& error)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("net::ERR_NAME_NOT_RESOLVED"),
         QStringLiteral("no computer with that name was found")},
        {QStringLiteral("net::ERR_CONNECTION_REFUSED"),
         QStringLiteral("nothing answered at that address")},
        {QStringLiteral("net::ERR_CONNECTION_TIMED_OUT"),
         QStringLiteral("the computer at that address did not answer in time")},
        {QStringLiteral("net::ERR_INTERNET_DISCONNECTED"),
         QStringLiteral("this computer is not connected to the internet")},
        {QStringLiteral("net::ERR_ADDRESS_UNREACHABLE"),
         QStringLiteral("that address cannot be reached from this computer")},
        {QStringLiteral("net::ERR_FILE_NOT_FOUND"), QStringLiteral("there is no such file")},
        {QStringLiteral("net::ERR_UNSAFE_PORT"),
         QStringLiteral("web pages are not allowed on that port")},
        {QStringLiteral("net::ERR_CERT_AUTHORITY_INVALID"),
         QStringLiteral("the site's certificate is not trusted")},
    };
    const QString known = words.value(error.trimmed());
    return known.isEmpty() ? error : QStringLiteral("%1 (%2)").arg(known, error);
}

QString loadFailure(const QString& address, const QString& error)
{
    return QStringLiteral("The page %1 could not be loaded: %2.").arg(address, inWords(error));
}

} // namespace

BrowserView::BrowserView(QWidget* parent)
    : QWidget(parent), m_view(new QWebEngineView(this)), m_message(new ItemMessage(this))
{
    setObjectName(QStringLiteral("webBrowserView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // A new page that starts loading replaces whatever the last failure said; a page that
    // fails says why in our words, whether a step or a link asked for it.
    connect(m_view, &QWebEngineView::loadStarted, m_message, &QWidget::hide);
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                    m_message->showMessage(loadFailure(info.url().toString(), info.errorString()));
            });
}

QString BrowserView::open(const QString& address, int timeoutMs)
{
    if (isBlank(address))
        return failed(QStringLiteral("No web address was given."));
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || (url.host().isEmpty() && !url.isLocalFile()))
        return failed(QStringLiteral("\"%1\" is not a web address.").arg(address.trimmed()));
    if (timeoutMs <= 0) {
        m_view->load(url);
        return {};
    }
    return waitForLoad(url.toString(), timeoutMs);
}

QString BrowserView::waitForLoad(const QString& address, int timeoutMs)
{
    // A step waits for its page, so that the next step sees it; the window goes on drawing and
    // answering meanwhile. Only the end of the load asked for here counts: a page that was still
    // loading is cancelled by this one and may report its own end first.
    const QUrl requested(address);
    const bool wasLoading = m_view->page()->isLoading();
    QEventLoop loop;
    bool started = false;
    bool finished = false;
    QString error;
    QPointer<BrowserView> self(this);
    const auto connection =
        connect(m_view->page(), &QWebEnginePage::loadingChanged, &loop,
                [&](const QWebEngineLoadingInfo& info) {
                    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                        started = true;
                        return;
                    }
                    if (wasLoading && !started && info.url() != requested)
                        return;
                    finished = true;
                    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                        error = info.errorString();
                    else if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
                        error = QStringLiteral("the loading was stopped");
                    loop.quit();
                });
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_view->load(requested);
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return QStringLiteral("The window of the web browser was closed.");
    disconnect(connection);
    // The engine may leave out the events of a load that went through quickly; what the page
    // shows then decides.
    if (!finished && m_view->url() == requested && !m_view->page()->isLoading())
        return {};
    if (!finished) {
        m_view->stop();
        return failed(QStringLiteral("The page %1 did not finish loading within %2 seconds.")
                          .arg(address)
                          .arg(timeoutMs / 1000.0));
    }
    if (!error.isEmpty())
        return failed(loadFailure(address, error));
    return {};
}

QString BrowserView::failed(const QString& reason)
{
    m_message->showMessage(reason);
    return reason;
}

void BrowserView::stop()
{
    m_view->stop();
}

void BrowserView::refresh()
{
    m_view->reload();
}

QString BrowserView::back()
{
    if (!m_view->history()->canGoBack())
        return QStringLiteral("The web browser has no page to go back to.");
    m_view->back();
    return {};
}

QString BrowserView::forward()
{
    if (!m_view->history()->canGoForward())
        return QStringLiteral("The web browser has no page to go forward to.");
    m_view->forward();
    return {};
}

QString BrowserView::address() const
{
    return m_view->url().toString();
}

QString BrowserView::title() const
{
    return m_view->title();
}

void BrowserView::setAddressWatcher(std::function<void(const QString&)> watcher)
{
    connect(m_view, &QWebEngineView::urlChanged, this,
            [watcher = std::move(watcher)](const QUrl& url) { watcher(url.toString()); });
}

QString BrowserView::loadMovie(const QString&)
{
    return QStringLiteral("A web browser plays no Flash movies.");
}

} // namespace kivo

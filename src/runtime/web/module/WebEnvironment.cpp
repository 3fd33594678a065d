#include "runtime/web/module/WebEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QRegularExpression>

#include <unistd.h>

namespace kivo {

namespace {

// The display number of DISPLAY (":99", ":99.0", "localhost:99"); -1 when there is none.
int displayNumber()
{
    static const QRegularExpression pattern(QStringLiteral(":(\\d+)(?:\\.\\d+)?$"));
    const QRegularExpressionMatch match = pattern.match(qEnvironmentVariable("DISPLAY"));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Whether an Xvfb process serves the display: the X protocol does not tell a virtual frame
// buffer from a real server, but the process list does.
bool displayIsVirtual()
{
    const int display = displayNumber();
    if (display < 0)
        return false;
    const QByteArray wanted = ':' + QByteArray::number(display);
    const QStringList processes =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (arguments.isEmpty() ||
            QFileInfo(QString::fromLocal8Bit(arguments.first())).fileName() !=
                QLatin1String("Xvfb"))
            continue;
        if (arguments.contains(wanted))
            return true;
    }
    return false;
}

} // namespace

WebEngineSettings webEngineSettingsFor(const WebHost& host)
{
    WebEngineSettings settings;
    const bool offscreen =
        host.platform == QLatin1String("offscreen") || host.platform == QLatin1String("minimal");
    settings.noSandbox = host.root || offscreen || host.virtualX;
    settings.softwareRendering = offscreen || host.virtualX || host.noOpenGl;
    return settings;
}

WebHost currentWebHost()
{
    WebHost host;
    host.platform = QGuiApplication::platformName();
    host.root = ::geteuid() == 0;
    host.virtualX = host.platform == QLatin1String("xcb") && displayIsVirtual();
    // A desktop whose graphics driver is missing or broken: Qt Quick, which the web view draws
    // through, would show nothing at all.
    if (!host.virtualX && host.platform != QLatin1String("offscreen") &&
        host.platform != QLatin1String("minimal")) {
        QOpenGLContext context;
        host.noOpenGl = !context.create();
    }
    return host;
}

QByteArray withChromiumFlags(const QByteArray& flags, const QList<QByteArray>& added)
{
    QByteArray result = flags.trimmed();
    const QList<QByteArray> present = result.split(' ');
    for (const QByteArray& flag : added) {
        if (present.contains(flag))
            continue;
        if (!result.isEmpty())
            result += ' ';
        result += flag;
    }
    return result;
}

void applyWebEngineSettings(const WebEngineSettings& settings)
{
    QList<QByteArray> flags;
    if (settings.noSandbox) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        flags << QByteArrayLiteral("--no-sandbox");
    }
    if (settings.softwareRendering) {
        flags << QByteArrayLiteral("--disable-gpu");
        // Qt Quick, which the web view draws through, must not ask for OpenGL either.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    if (!flags.isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                withChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags));
}

} // namespace kivo

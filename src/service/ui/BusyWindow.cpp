/*
 * Shows a small application-modal busy window while caller-supplied work runs on a worker thread,
 * and uses a process-wide flag so that no two such exchanges overlap. runBehindBusyWindow checks
 * the flag, sets it through ExchangeScope, shows the window, starts a QThread and runs a local
 * event loop until the thread's finished signal ends it. An exception thrown by the work is
 * carried back as an exception_ptr and thrown again only after the thread is joined and the window
 * hidden.
 */
#include "service/ui/BusyWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

#include <exception>

namespace kivo {

namespace {

// A function-local static, so the flag exists from first use and is read and written only on the
// calling (GUI) thread.
bool& exchangeRunning()
{
    static bool running = false;
    return running;
}

// Sets the running flag for one exchange and clears it on every way out.
class ExchangeScope
{
public:
    ExchangeScope() { exchangeRunning() = true; }
    // Runs on every way out, including the rethrow below, so a failed exchange never leaves the
    // flag set.
    ~ExchangeScope() { exchangeRunning() = false; }
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;
};

} // namespace

BusyWindow::BusyWindow(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QString::fromLatin1(kCaption));
    setWindowTitle(QString::fromLatin1(kCaption));
    // Nothing behind it may change the records while the exchange uses them.
    setWindowModality(Qt::ApplicationModal);
    // The window lives on runBehindBusyWindow's stack, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("busyFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#busyFrame { background-color: palette(base);"
                                        " border: 1px solid palette(mid); border-radius: 8px; }"
                                        "QLabel#busyHeading { font-weight: 600; }"));
    auto* heading = new QLabel(QString::fromLatin1(kSaving), frame);
    heading->setObjectName(QStringLiteral("busyHeading"));
    auto* note = new QLabel(QString::fromLatin1(kConnectionNeeded), frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(24, 18, 24, 18);
    inner->setSpacing(6);
    inner->addWidget(heading);
    inner->addWidget(note);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    adjustSize();
    if (parent != nullptr) {
        const QWidget* top = parent->window();
        // Centred on the parent's top-level window; without a parent it stays where the window
        // system places it.
        move(top->geometry().center() - rect().center());
    }
}

bool runBehindBusyWindow(QWidget* parent, const std::function<void()>& work)
{
    // The event loop below lets timers fire, and one may call here again; that call returns false
    // at once.
    if (exchangeRunning())
        return false;
    const ExchangeScope scope;
    BusyWindow busy(parent);
    busy.show();
    std::exception_ptr failure;
    QEventLoop wait;
    // The lambda captures by reference; this is sound because the function blocks until the thread
    // has ended.
    QThread* worker = QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Queued to the waiting thread, so a worker that finishes before exec starts still ends the
    // loop once it runs.
    QObject::connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    // Input is kept out by the busy window's modality; painting and timers go on.
    wait.exec();
    // Joins the thread fully before it is deleted.
    worker->wait();
    delete worker;
    busy.hide();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

bool serviceExchangeRunning()
{
    return exchangeRunning();
}

} // namespace kivo

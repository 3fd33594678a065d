#pragma once

#include <QWidget>

#include <functional>

namespace kivo {

// "Syncronizing": the small window that stands in front of the builder while an exchange with
// the custom functions service is under way.
class BusyWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kCaption = "Syncronizing";
    static constexpr const char* kSaving = "Saving, please wait.";
    static constexpr const char* kConnectionNeeded = "An internet connection is required.";

    explicit BusyWindow(QWidget* parent);
};

// Runs work on a worker thread while a busy window in front of parent keeps the user from
// changing anything; the builder goes on painting and answering the window system meanwhile.
// Returns once work has ended; whatever work threw is thrown again here, on the calling thread.
// work must not touch widgets. Exchanges never overlap: while one runs (a timer may fire in the
// meantime), another call does nothing and returns false, so that its caller can try later.
bool runBehindBusyWindow(QWidget* parent, const std::function<void()>& work);

// True while runBehindBusyWindow waits for its worker (an exchange is under way).
bool serviceExchangeRunning();

} // namespace kivo

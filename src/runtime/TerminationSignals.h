#pragma once

#include <QObject>

class QSocketNotifier;

namespace kivo {

// Turns SIGTERM and SIGINT into an ordinary request to end the program, delivered on the
// event loop. The builder stops a running program by sending it SIGTERM, and the program then
// closes its window and cleans up as if its user had closed it.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

Q_SIGNALS:
    void terminationRequested();

private:
    void drain();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kivo

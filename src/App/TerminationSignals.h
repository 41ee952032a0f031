#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace qm {

// SIGTERM, SIGINT and SIGHUP (logout, a service manager, Ctrl+C in a terminal) end the program
// through the event loop, so the stores are still drained and flushed; nothing is asked.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    static void handle(int signal);
    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qm

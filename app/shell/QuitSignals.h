#pragma once

#include <QObject>

#include <memory>
#include <string>

class QSocketNotifier;

namespace Ferrowind {

/// Turns SIGTERM, SIGINT and SIGHUP into a request to quit through the program's normal path, so that
/// whatever must be finished first (the recovery copy) is finished. The handler only writes the signal's
/// number into a pipe; the main thread reads it there and announces `received`. One object at a time.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    /// Catches the signals from now on; a null object and the reason when it cannot.
    static std::unique_ptr<QuitSignals> install(std::string* whyNot, QObject* parent = nullptr);
    /// The signals end the program at once again.
    ~QuitSignals() override;

signals:
    void received(int signalNumber);

private:
    QuitSignals(int readEnd, int writeEnd, QObject* parent);
    void readPending();

    int m_readEnd;
    int m_writeEnd;
    QSocketNotifier* m_notifier;
};

} // namespace Ferrowind

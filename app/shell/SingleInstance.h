#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace Ferrowind {

/// Keeps one running program per user: the first listens on a socket in a folder only its user can open;
/// a later start asks it to show its workspace and waits for its acknowledgement instead of running on.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    /// How long each side waits for the other.
    struct Timeouts {
        /// A later start waits this long for the running program to connect and acknowledge.
        std::chrono::milliseconds answer{5000};
        /// The running program drops a connection whose request is not complete by then.
        std::chrono::milliseconds request{1000};
    };

    /// What a later start learned from asking.
    enum class Answer {
        /// No program listens: this start runs.
        noneRunning,
        /// The running program acknowledged and shows itself: this start ends.
        shown,
        /// Something listens but did not acknowledge in time (a hung program or a stranger on the socket):
        /// this start runs and takes the socket over.
        noAnswer,
    };

    /// `folder` is the user's runtime folder; the socket lives in a 0700 folder of ours inside it.
    explicit SingleInstance(const QString& folder, Timeouts timeouts, QObject* parent = nullptr);
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Asks a running program to show itself and waits for its acknowledgement; reports a listener that
    /// does not answer in the log and on the standard error.
    Answer askRunningToShow();
    /// Starts listening; `show` is called whenever a later start asks. False when the socket cannot be
    /// made (then starts are not combined).
    bool listen(std::function<void()> show);

    /// The socket's path; empty when the folder is unsafe to use.
    const QString& socketPath() const { return m_socketPath; }

private:
    void accept();
    void answer(QLocalSocket& socket);

    QString m_socketPath;
    Timeouts m_timeouts;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_show;
};

} // namespace Ferrowind

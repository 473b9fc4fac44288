#pragma once

#include "InstanceRequest.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

namespace Ferrowind {

/// Keeps one running program per user: the first listens on a socket in a folder only its user can open;
/// a later start or command sends it one request and waits for its answer instead of running on.
///
/// Which program is the running one is decided by an flock on a lock file in that folder, held for the
/// program's whole life: the kernel drops it however the program ends. A start that cannot take the lock
/// never runs as a second program, however long the running one takes to answer (a stopped or very busy
/// program); the wait for the answer only decides what the start says and its exit status.
///
/// The request is one line holding one word of `instanceRequestNames` ("capture-area\n"); the answer is
/// "accepted\n" or "refused <why>\n". Anything else is refused, and a request not complete in time is
/// dropped.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    /// How long each side waits for the other.
    struct Timeouts {
        /// A later start waits this long for the running program to connect and answer.
        std::chrono::milliseconds answer{5000};
        /// The running program drops a connection whose request is not complete by then.
        std::chrono::milliseconds request{1000};
    };

    /// The longest request line, its line end included.
    static constexpr int maximumRequestSize = 64;
    /// The longest answer line a caller reads.
    static constexpr int maximumAnswerSize = 1024;

    /// What a later start learned from asking.
    struct Answer {
        enum class Kind {
            /// No program runs (this start now holds the lock), or the folder cannot be used to tell: this
            /// start may run.
            noneRunning,
            /// The running program does what was asked: this start ends.
            accepted,
            /// The running program cannot do what was asked; `reason` says why.
            refused,
            /// A program runs but did not answer in time (stopped, hung or very busy): this start must not
            /// run. `reason` says what happened.
            noAnswer,
        };
        Kind kind = Kind::noneRunning;
        QString reason;
    };

    /// Decides on a request the running program received: none when it accepts it (and then does it, after
    /// the answer has gone), else why not.
    using Handler = std::function<std::optional<QString>(InstanceRequest)>;

    /// `folder` is the user's runtime folder; the socket lives in a 0700 folder of ours inside it.
    explicit SingleInstance(const QString& folder, Timeouts timeouts, QObject* parent = nullptr);
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Becomes the running program when none runs (`noneRunning`); else sends `request` to the running one
    /// and waits for its answer. A program that is starting or ending and so not listening is asked again
    /// until the answer's time is up.
    Answer ask(InstanceRequest request);
    /// Starts listening; `handle` decides on every request a later start sends. False when another program
    /// runs (it holds the lock) or the socket cannot be made (then starts are not combined).
    bool listen(Handler handle);

    /// The socket's path; empty when the folder is unsafe to use.
    const QString& socketPath() const { return m_socketPath; }
    const Timeouts& timeouts() const { return m_timeouts; }

private:
    /// Takes the lock that makes this the running program, unless it holds it already; false while another
    /// program holds it. A lock file that cannot be used counts as taken, so the program still runs.
    bool becomeTheRunningProgram();
    /// Sends the request over a connected socket and reads the answer; none when the running program hung
    /// up without one (it is ending) and there is time to ask again.
    std::optional<Answer> exchange(QLocalSocket& socket, InstanceRequest request,
                                   const QDeadlineTimer& deadline) const;
    /// That the running program, `listener` when known, did not answer in time.
    Answer noAnswer(std::optional<pid_t> listener) const;
    void accept();
    /// Answers once a whole line, or more than a request may hold, has arrived.
    void readRequest(QLocalSocket& socket);
    void answer(QLocalSocket& socket, const QByteArray& line);
    /// Sends "accepted" without a refusal, else the refusal, and hangs up.
    static void reply(QLocalSocket& socket, const std::optional<QString>& refusal);

    QString m_socketPath;
    QString m_lockPath;
    /// The open lock file while this is the running program, else -1.
    int m_lock = -1;
    Timeouts m_timeouts;
    std::unique_ptr<QLocalServer> m_server;
    Handler m_handle;
};

} // namespace Ferrowind

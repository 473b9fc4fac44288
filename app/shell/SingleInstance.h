#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace Ferrowind {

/// Keeps one running program per user: the first listens on a socket in a folder only its user can open;
/// a later start asks it to show its workspace instead of running on.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    /// `folder` is the user's runtime folder; the socket lives in a 0700 folder of ours inside it.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Asks a running program to show itself. True when one answered: this start should end.
    bool askRunningToShow();
    /// Starts listening; `show` is called whenever a later start asks. False when the socket cannot be
    /// made (then starts are not combined).
    bool listen(std::function<void()> show);

    /// The socket's path; empty when the folder is unsafe to use.
    const QString& socketPath() const { return m_socketPath; }

private:
    void receive();

    QString m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_show;
};

} // namespace Ferrowind

#pragma once

#include <ChildProcess.h>

#include <QDBusConnection>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>

namespace Ferrowind::Testing {

/// A session bus of the test's own (`dbus-daemon --session`), gone with this object.
class PrivateSessionBus {
public:
    /// Absent, with the reason, when the daemon could not start.
    static Expected<std::unique_ptr<PrivateSessionBus>, std::string> start();

    const QString& address() const { return m_address; }
    /// A new connection of its own to the bus, named `name` within this process.
    QDBusConnection connect(const QString& name) const;

    ~PrivateSessionBus();

private:
    PrivateSessionBus(ChildProcess daemon, QString address)
        : m_daemon(std::move(daemon)), m_address(std::move(address)) {}

    ChildProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections;
};

/// A PipeWire daemon of the test's own, on a socket in a temporary folder, gone with this object.
class PrivatePipeWire {
public:
    static Expected<std::unique_ptr<PrivatePipeWire>, std::string> start();

    /// A new connection to the daemon, as the portal hands one out; the caller owns it.
    int connect() const;

private:
    PrivatePipeWire(std::unique_ptr<QTemporaryDir> folder, ChildProcess daemon)
        : m_folder(std::move(folder)), m_daemon(std::move(daemon)) {}

    std::unique_ptr<QTemporaryDir> m_folder;
    ChildProcess m_daemon; // after the folder: stops before the folder goes
};

} // namespace Ferrowind::Testing

/*
 * Starts the private daemons the portal tests run on. One is a session D-Bus daemon whose printed
 * address tests connect to by name. The other is a PipeWire daemon confined to a temporary runtime
 * folder, whose socket tests open directly. Each start waits until its daemon can be reached and
 * returns an error string otherwise.
 */
#include "PrivateServices.h"

#include <QFileInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace Ferrowind::Testing {

using namespace std::chrono_literals;

Expected<std::unique_ptr<PrivateSessionBus>, std::string> PrivateSessionBus::start() {
    ChildProcess::Options options;
    options.readsOutput = true;
    auto daemon = ChildProcess::start({"dbus-daemon", "--session", "--nofork", "--print-address"}, options);
    if (!daemon) {
        return unexpected(daemon.error());
    }
    // --print-address writes the bus address as the first line of output; ten seconds without it
    // is a failure.
    const std::optional<std::string> address = daemon->readLine(10s);
    if (!address || address->empty()) {
        return unexpected(std::string("dbus-daemon printed no address"));
    }
    return std::unique_ptr<PrivateSessionBus>(
        new PrivateSessionBus(std::move(*daemon), QString::fromStdString(*address)));
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const {
    // Names are kept so the destructor can disconnect each one; since connect is const, the list
    // has to be mutable.
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString& name : m_connections) {
        QDBusConnection::disconnectFromBus(name);
    }
}

Expected<std::unique_ptr<PrivatePipeWire>, std::string> PrivatePipeWire::start() {
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        return unexpected(std::string("no temporary folder"));
    }
    const std::string path = folder->path().toStdString();
    ChildProcess::Options options;
    // The daemon's own socket and nothing of the machine's session: no D-Bus, no session manager.
    options.environment = {"XDG_RUNTIME_DIR=" + path, "PIPEWIRE_RUNTIME_DIR=" + path,
                           "DBUS_SESSION_BUS_ADDRESS=disabled:", "PIPEWIRE_DEBUG=1"};
    auto daemon = ChildProcess::start({"pipewire"}, options);
    if (!daemon) {
        return unexpected(daemon.error());
    }
    const QString socket = folder->path() + "/pipewire-0";
    // Polls every 10 ms: 500 waits is about five seconds, and a daemon that has exited fails at
    // once.
    for (int waited = 0; !QFileInfo::exists(socket); ++waited) {
        if (waited == 500 || !daemon->isRunning()) {
            return unexpected(std::string("the PipeWire daemon made no socket"));
        }
        std::this_thread::sleep_for(10ms);
    }
    // The folder is kept together with the daemon, so the socket's folder lives as long as the
    // daemon does.
    return std::unique_ptr<PrivatePipeWire>(new PrivatePipeWire(std::move(folder), std::move(*daemon)));
}

// Returns a connected descriptor that the caller must close, or -1 after 200 tries 10 ms apart,
// about two seconds.
int PrivatePipeWire::connect() const {
    const std::string path = (m_folder->path() + "/pipewire-0").toStdString();
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zero-filled, so the path, copied with one byte to spare, stays terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The socket exists before the daemon listens on it: try for a while.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return fd;
        }
        std::this_thread::sleep_for(10ms);
    }
    close(fd);
    return -1;
}

} // namespace Ferrowind::Testing

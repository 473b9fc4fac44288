#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace Ferrowind {

namespace {

const QByteArray showRequest = "show\n";
constexpr int answerTimeoutMs = 2000;

/// Our folder inside `parent`: created 0700, and used only when it is a real folder that belongs to this
/// user and nobody else can enter, so that whoever reaches the socket is this user.
QString privateFolder(const QString& parent) {
    if (parent.isEmpty()) {
        return {};
    }
    const QString path = QDir(parent).filePath(QStringLiteral("Ferrowind"));
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid() || (status.st_mode & 0077) != 0) {
        return {};
    }
    return path;
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent) : QObject(parent) {
    const QString own = privateFolder(folder);
    if (!own.isEmpty()) {
        m_socketPath = QDir(own).filePath(QStringLiteral("instance"));
    }
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askRunningToShow() {
    if (m_socketPath.isEmpty()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(answerTimeoutMs)) {
        return false;
    }
    socket.write(showRequest);
    // The running program closes the connection once it has read the request.
    const bool delivered = socket.waitForBytesWritten(answerTimeoutMs);
    socket.waitForDisconnected(answerTimeoutMs);
    return delivered;
}

bool SingleInstance::listen(std::function<void()> show) {
    if (m_socketPath.isEmpty()) {
        return false;
    }
    m_show = std::move(show);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Nobody answered on it (askRunningToShow came first), so the socket is left from a program that
        // ended without removing it.
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath)) {
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::receive);
    return true;
}

void SingleInstance::receive() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one request is understood; anything longer is not read further.
            if (socket->bytesAvailable() < showRequest.size()) {
                return;
            }
            const bool understood = socket->read(showRequest.size()) == showRequest;
            socket->disconnectFromServer();
            if (understood && m_show) {
                m_show();
            }
        });
    }
}

} // namespace Ferrowind

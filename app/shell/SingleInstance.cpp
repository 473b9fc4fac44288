#include "SingleInstance.h"

#include "AppLogging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace Ferrowind {

namespace {

const QByteArray showRequest = "show\n";
const QByteArray shownAnswer = "shown\n";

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

/// Reads until the acknowledgement is complete, the peer hangs up or the deadline passes.
bool receivedAcknowledgement(QLocalSocket& socket, const QDeadlineTimer& deadline) {
    QByteArray received;
    while (received.size() < shownAnswer.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return false;
        }
        received += socket.read(shownAnswer.size() - received.size());
    }
    return received == shownAnswer;
}

void reportNoAnswer(const QString& socketPath, std::chrono::milliseconds waited, const QString& reason) {
    qCWarning(lcApp) << "nothing answered on" << socketPath << "within" << waited.count() << "ms:" << reason
                     << "- starting anyway";
    std::fprintf(stderr,
                 "Ferrowind: another Ferrowind seems to be running but did not answer within %lld seconds; "
                 "starting a new one.\n",
                 static_cast<long long>(std::chrono::ceil<std::chrono::seconds>(waited).count()));
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, Timeouts timeouts, QObject* parent)
    : QObject(parent), m_timeouts(timeouts) {
    const QString own = privateFolder(folder);
    if (!own.isEmpty()) {
        m_socketPath = QDir(own).filePath(QStringLiteral("instance"));
    }
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : SingleInstance(folder, Timeouts{}, parent) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Answer SingleInstance::askRunningToShow() {
    if (m_socketPath.isEmpty()) {
        return Answer::noneRunning;
    }
    const QDeadlineTimer deadline(m_timeouts.answer);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        // A socket nobody listens on is refused at once; one whose listener never accepts times out.
        if (socket.error() != QLocalSocket::SocketTimeoutError) {
            return Answer::noneRunning;
        }
        reportNoAnswer(m_socketPath, m_timeouts.answer, socket.errorString());
        return Answer::noAnswer;
    }
    socket.write(showRequest);
    if (socket.waitForBytesWritten(int(deadline.remainingTime())) &&
        receivedAcknowledgement(socket, deadline)) {
        qCInfo(lcApp) << "the running program shows itself; this start ends";
        return Answer::shown;
    }
    reportNoAnswer(m_socketPath, m_timeouts.answer,
                   socket.state() == QLocalSocket::ConnectedState ? QStringLiteral("no acknowledgement")
                                                                  : QStringLiteral("closed without one"));
    return Answer::noAnswer;
}

bool SingleInstance::listen(std::function<void()> show) {
    if (m_socketPath.isEmpty()) {
        return false;
    }
    m_show = std::move(show);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Nothing answered on it (askRunningToShow came first): the socket is left from a program that ended
        // without removing it, or held by one that no longer answers, which later starts then bypass.
        qCInfo(lcApp) << "taking over" << m_socketPath << "from a program that did not answer";
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath)) {
            qCWarning(lcApp) << "cannot listen on" << m_socketPath << ":" << m_server->errorString()
                             << "- later starts run on their own";
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // A caller that never completes its request is not waited for.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            qCDebug(lcApp) << "dropping an incomplete request";
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(m_timeouts.request);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, deadline] {
            if (socket->bytesAvailable() >= showRequest.size()) {
                deadline->stop();
                answer(*socket);
            }
        });
    }
}

void SingleInstance::answer(QLocalSocket& socket) {
    // Only the one request is understood; anything longer is not read further.
    const bool understood = socket.read(showRequest.size()) == showRequest;
    if (understood) {
        socket.write(shownAnswer);
    }
    socket.disconnectFromServer();
    if (understood && m_show) {
        m_show();
    }
}

} // namespace Ferrowind

#include "SingleInstance.h"

#include "AppLogging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ferrowind {

namespace {

const QByteArray acceptedAnswer = "accepted\n";
const QByteArray refusedPrefix = "refused ";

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

/// Reads one answer line, without its line end; none when the peer hangs up, sends more than an answer may
/// hold or the deadline passes first.
std::optional<QByteArray> receivedAnswer(QLocalSocket& socket, const QDeadlineTimer& deadline) {
    QByteArray received;
    while (!received.endsWith('\n')) {
        if (received.size() >= SingleInstance::maximumAnswerSize) {
            return std::nullopt;
        }
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return std::nullopt;
        }
        received += socket.read(SingleInstance::maximumAnswerSize - received.size());
    }
    received.chop(1);
    return received;
}

/// The process that listens on a connected socket, when the system says.
std::optional<pid_t> listenerProcess(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        credentials.pid <= 0) {
        return std::nullopt;
    }
    return credentials.pid;
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, Timeouts timeouts, QObject* parent)
    : QObject(parent), m_timeouts(timeouts) {
    const QString own = privateFolder(folder);
    if (!own.isEmpty()) {
        m_socketPath = QDir(own).filePath(QStringLiteral("instance"));
        m_lockPath = QDir(own).filePath(QStringLiteral("instance.lock"));
    }
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : SingleInstance(folder, Timeouts{}, parent) {}

SingleInstance::~SingleInstance() {
    // The server goes first, so that a later start that gets the lock finds no socket of ours.
    m_server.reset();
    if (m_lock >= 0) {
        ::close(m_lock);
    }
}

bool SingleInstance::becomeTheRunningProgram() {
    if (m_lock >= 0) {
        return true;
    }
    // Only locked, never written: the lock belongs to this file's inode, which must stay the same.
    const int file =
        ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) {
        qCWarning(lcApp) << "cannot open" << m_lockPath << ":" << ::strerror(errno)
                         << "- this start runs without knowing of others";
        return true;
    }
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(file);
        if (error == EWOULDBLOCK) {
            return false;
        }
        qCWarning(lcApp) << "cannot lock" << m_lockPath << ":" << ::strerror(error)
                         << "- this start runs without knowing of others";
        return true;
    }
    m_lock = file;
    return true;
}

SingleInstance::Answer SingleInstance::ask(InstanceRequest request) {
    if (m_socketPath.isEmpty() || becomeTheRunningProgram()) {
        return {};
    }
    const QDeadlineTimer deadline(m_timeouts.answer);
    QString problem;
    std::optional<pid_t> listener;
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            listener = listenerProcess(socket);
            if (std::optional<Answer> answer = exchange(socket, request, deadline)) {
                return *answer;
            }
            problem = QStringLiteral("closed without an answer");
        } else {
            problem = socket.errorString();
        }
        // Not listening, or hanging up unasked: the running program is starting or ending. Once it has
        // ended, this start is the one to run.
        if (becomeTheRunningProgram()) {
            return {};
        }
        if (deadline.hasExpired()) {
            break;
        }
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 0, 50)));
    }
    qCWarning(lcApp) << "the running program did not answer on" << m_socketPath << "within"
                     << m_timeouts.answer.count() << "ms:" << problem;
    return noAnswer(listener);
}

std::optional<SingleInstance::Answer> SingleInstance::exchange(QLocalSocket& socket, InstanceRequest request,
                                                               const QDeadlineTimer& deadline) const {
    socket.write(QByteArray(instanceRequestName(request).data()) + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
        return noAnswer(listenerProcess(socket));
    }
    const std::optional<QByteArray> line = receivedAnswer(socket, deadline);
    if (!line) {
        if (socket.state() != QLocalSocket::ConnectedState && !deadline.hasExpired()) {
            return std::nullopt;
        }
        return noAnswer(listenerProcess(socket));
    }
    if (*line + '\n' == acceptedAnswer) {
        qCDebug(lcApp) << "the running program accepted" << instanceRequestName(request).data();
        return Answer{Answer::Kind::accepted, {}};
    }
    if (line->startsWith(refusedPrefix)) {
        const QString reason = QString::fromUtf8(line->mid(refusedPrefix.size()));
        qCDebug(lcApp) << "the running program refused" << instanceRequestName(request).data() << ":"
                       << reason;
        return Answer{Answer::Kind::refused, reason};
    }
    qCWarning(lcApp) << "the running program's answer is not understood:" << line->size() << "bytes";
    return noAnswer(listenerProcess(socket));
}

SingleInstance::Answer SingleInstance::noAnswer(std::optional<pid_t> listener) const {
    const QString who = listener ? QStringLiteral("the running Ferrowind (process %1)").arg(*listener)
                                 : QStringLiteral("the running Ferrowind");
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(m_timeouts.answer).count();
    const QString waited =
        seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
    return {Answer::Kind::noAnswer,
            QStringLiteral("%1 did not answer within %2; it may be stopped or too busy").arg(who, waited)};
}

bool SingleInstance::listen(Handler handle) {
    if (m_socketPath.isEmpty()) {
        return false;
    }
    if (!becomeTheRunningProgram()) {
        qCWarning(lcApp) << "another program holds" << m_lockPath << "- not listening";
        return false;
    }
    m_handle = std::move(handle);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // This program holds the lock, so whatever is there is no running Ferrowind: a socket left by a
        // program that ended without removing it, or a stranger's.
        qCInfo(lcApp) << "taking over" << m_socketPath;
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
        deadline->setObjectName(QStringLiteral("requestDeadline"));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            qCDebug(lcApp) << "dropping an incomplete request";
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(m_timeouts.request);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(*socket); });
    }
}

void SingleInstance::readRequest(QLocalSocket& socket) {
    auto* deadline = socket.findChild<QTimer*>(QStringLiteral("requestDeadline"));
    if (deadline == nullptr || !deadline->isActive()) {
        return; // answered already: whatever follows a request is not read
    }
    const QByteArray start = socket.peek(maximumRequestSize);
    const qsizetype lineEnd = start.indexOf('\n');
    if (lineEnd < 0 && start.size() < maximumRequestSize) {
        return;
    }
    deadline->stop();
    if (lineEnd < 0) {
        qCWarning(lcApp) << "refusing a request longer than" << maximumRequestSize << "bytes";
        reply(socket, QStringLiteral("request too long"));
        return;
    }
    answer(socket, socket.read(lineEnd + 1).chopped(1));
}

void SingleInstance::answer(QLocalSocket& socket, const QByteArray& line) {
    const std::optional<InstanceRequest> request =
        enumFromName(instanceRequestNames, std::string_view(line.constData(), size_t(line.size())));
    std::optional<QString> refusal;
    if (!request) {
        // Only the exact words are understood; what was sent is not logged, as it may be anything.
        qCWarning(lcApp) << "refusing a request that is not one of ours:" << line.size() << "bytes";
        refusal = QStringLiteral("unknown request");
    } else {
        refusal = m_handle ? m_handle(*request) : QStringLiteral("not ready");
        if (refusal) {
            qCInfo(lcApp) << "refusing" << instanceRequestName(*request).data() << ":" << *refusal;
        } else {
            qCInfo(lcApp) << "accepted" << instanceRequestName(*request).data();
        }
    }
    reply(socket, refusal);
}

void SingleInstance::reply(QLocalSocket& socket, const std::optional<QString>& refusal) {
    // A reason is one line, and never longer than a caller reads.
    socket.write(refusal ? refusedPrefix + refusal->simplified().toUtf8().left(maximumAnswerSize / 2) + '\n'
                         : acceptedAnswer);
    socket.flush();
    socket.disconnectFromServer();
}

} // namespace Ferrowind

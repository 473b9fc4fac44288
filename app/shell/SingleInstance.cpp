#include "SingleInstance.h"

#include "AppLogging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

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

SingleInstance::Answer noAnswer(const QString& socketPath, std::chrono::milliseconds waited,
                                const QString& what) {
    // The caller says so in its one line on the standard error; the log has the details.
    qCDebug(lcApp) << "nothing answered on" << socketPath << "within" << waited.count() << "ms:" << what;
    return {SingleInstance::Answer::Kind::noAnswer,
            QStringLiteral("the running Ferrowind did not answer within %1 seconds")
                .arg(std::chrono::ceil<std::chrono::seconds>(waited).count())};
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

SingleInstance::Answer SingleInstance::ask(InstanceRequest request) {
    if (m_socketPath.isEmpty()) {
        return {};
    }
    const QDeadlineTimer deadline(m_timeouts.answer);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        // A socket nobody listens on is refused at once; one whose listener never accepts times out.
        if (socket.error() != QLocalSocket::SocketTimeoutError) {
            return {};
        }
        return noAnswer(m_socketPath, m_timeouts.answer, socket.errorString());
    }
    socket.write(QByteArray(instanceRequestName(request).data()) + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
        return noAnswer(m_socketPath, m_timeouts.answer, QStringLiteral("the request was not taken"));
    }
    const std::optional<QByteArray> line = receivedAnswer(socket, deadline);
    if (!line) {
        return noAnswer(m_socketPath, m_timeouts.answer,
                        socket.state() == QLocalSocket::ConnectedState
                            ? QStringLiteral("no answer")
                            : QStringLiteral("closed without one"));
    }
    if (*line + '\n' == acceptedAnswer) {
        qCDebug(lcApp) << "the running program accepted" << instanceRequestName(request).data();
        return {Answer::Kind::accepted, {}};
    }
    if (line->startsWith(refusedPrefix)) {
        const QString reason = QString::fromUtf8(line->mid(refusedPrefix.size()));
        qCDebug(lcApp) << "the running program refused" << instanceRequestName(request).data() << ":"
                       << reason;
        return {Answer::Kind::refused, reason};
    }
    return noAnswer(m_socketPath, m_timeouts.answer, QStringLiteral("an answer it does not understand"));
}

bool SingleInstance::listen(Handler handle) {
    if (m_socketPath.isEmpty()) {
        return false;
    }
    m_handle = std::move(handle);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Nothing answered on it (ask came first): the socket is left from a program that ended without
        // removing it, or held by one that no longer answers, which later starts then bypass.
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

/*
 * Carries out portal requests that answer through a Request object's Response signal, blocking the
 * calling thread in a local event loop until the answer or a cancellation arrives. `call` adds a
 * fresh handle token and subscribes to the predicted request path before it sends the method call.
 * It subscribes again if the portal replies with another path, then turns the response code into
 * results or a PortalError. PortalCancellation holds the waiting loop under a mutex, so another
 * thread can quit it. Helpers read a portal property and build tokens and request paths.
 */
#include "PortalRequest.h"
#include "PortalLogging.h"
#include "PortalTypes.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>

namespace Ferrowind {

namespace {

constexpr const char* requestInterface = "org.freedesktop.portal.Request";

/// Listens for one request path's Response while it lives.
class ResponseSubscription {
public:
    ResponseSubscription(QDBusConnection bus, QString path, QObject* receiver)
        : m_bus(std::move(bus)), m_path(std::move(path)), m_receiver(receiver) {
        m_bus.connect(PortalRequest::service, m_path, requestInterface, "Response", m_receiver,
                      SLOT(onResponse(uint, QVariantMap)));
    }
    ~ResponseSubscription() {
        m_bus.disconnect(PortalRequest::service, m_path, requestInterface, "Response", m_receiver,
                         SLOT(onResponse(uint, QVariantMap)));
    }
    ResponseSubscription(const ResponseSubscription&) = delete;
    ResponseSubscription& operator=(const ResponseSubscription&) = delete;

    const QString& path() const { return m_path; }

private:
    QDBusConnection m_bus;
    QString m_path;
    QObject* m_receiver;
};

// An unknown interface, method, object or service means the desktop lacks this portal, which is
// reported as unavailable; any other D-Bus error counts as failed and carries the bus's message.
PortalError callError(const QDBusError& error, const QString& interface, const QString& what) {
    if (error.type() == QDBusError::UnknownInterface || error.type() == QDBusError::UnknownMethod ||
        error.type() == QDBusError::UnknownObject || error.type() == QDBusError::ServiceUnknown) {
        return {
            PortalRefusal::unavailable,
            QStringLiteral("The desktop offers no %1 (%2 is missing).").arg(what, interface).toStdString()};
    }
    return {PortalRefusal::failed,
            QStringLiteral("The desktop’s %1 failed: %2").arg(what, error.message()).toStdString()};
}

} // namespace

// The flag is set before the loop is looked at. A wait that has not registered its loop yet sees
// the flag and never enters it; a registered loop gets a quit.
void PortalCancellation::cancel() {
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_loop != nullptr) {
        // The quit is queued because cancel runs on another thread; it runs on the loop's own
        // thread, even if it was posted before exec began.
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
}

void PortalCancellation::setWaitingLoop(QEventLoop* loop) {
    std::lock_guard lock(m_mutex);
    m_loop = loop;
}

// Returns absent both when Get fails, as with no such portal, and when the value is not an
// unsigned number.
std::optional<uint32_t> PortalRequest::property(const QDBusConnection& bus, const QString& interface,
                                                const QString& name) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
    message.setArguments({interface, name});
    const QDBusReply<QDBusVariant> reply = bus.call(message);
    if (!reply.isValid()) {
        return std::nullopt;
    }
    bool ok = false;
    const uint32_t value = reply.value().variant().toUInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString PortalRequest::newToken() {
    // The counter is atomic, so calls on different threads get distinct tokens; the first token is
    // "ferrowind1".
    static std::atomic<uint64_t> counter{0};
    return QStringLiteral("ferrowind%1").arg(++counter);
}

QString PortalRequest::requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1); // ":1.42" -> "1_42"
    sender.replace('.', '_');
    // For example, token ferrowind7 on bus name ":1.42" gives
    // /org/freedesktop/portal/desktop/request/1_42/ferrowind7.
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

Expected<QVariantMap, PortalError> PortalRequest::call(const QDBusConnection& bus, const QString& interface,
                                                       const QString& method, QVariantList arguments,
                                                       QVariantMap options, const QString& what,
                                                       PortalCancellation& cancellation) {
    registerPortalTypes();
    // Once a cancellation is made, nothing is sent, so no dialog can appear.
    if (cancellation.isCancelled()) {
        return unexpected(PortalError{PortalRefusal::cancelledByUser, "The capture was stopped."});
    }
    const QString token = newToken();
    options.insert("handle_token", token);
    arguments.append(options);

    PortalRequest request;
    QEventLoop loop;
    // The subscription is made before the call so that a Response sent right after the reply is
    // not missed. It is held by unique_ptr so it can be swapped for another path.
    auto subscription = std::make_unique<ResponseSubscription>(bus, requestPath(bus, token), &request);
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusReply<QDBusObjectPath> reply = bus.call(message);
    if (!reply.isValid()) {
        // Returning here destroys the subscription, which disconnects it from the signal.
        return unexpected(callError(reply.error(), interface, what));
    }
    // A portal older than the handle token answers on a path of its own choosing.
    if (reply.value().path() != subscription->path()) {
        qCDebug(lcPortal) << method << "answers on" << reply.value().path();
        subscription = std::make_unique<ResponseSubscription>(bus, reply.value().path(), &request);
    }

    // The answer arrives as a queued event for `request`, which lives on this thread; so does a cancel.
    QObject::connect(&request, &PortalRequest::answered, &loop, &QEventLoop::quit);
    cancellation.setWaitingLoop(&loop);
    // The loop is skipped where the answer is already recorded or the cancel came before the loop
    // was registered; either way nothing would quit it.
    if (!request.m_answered && !cancellation.isCancelled()) {
        loop.exec();
    }
    cancellation.setWaitingLoop(nullptr);

    // Only a cancellation leaves the loop without an answer.
    if (!request.m_answered) {
        // Withdraws the dialog that may still be open.
        bus.asyncCall(
            QDBusMessage::createMethodCall(service, subscription->path(), requestInterface, "Close"));
        return unexpected(PortalError{PortalRefusal::cancelledByUser, "The capture was stopped."});
    }
    // Code 0 grants the request and 1 means the user cancelled; any other code, including the
    // initial 2 of m_code, counts as refused.
    switch (request.m_code) {
    case 0:
        return request.m_results;
    case 1:
        qCInfo(lcPortal) << method << "cancelled by the user";
        return unexpected(PortalError{PortalRefusal::cancelledByUser,
                                      QStringLiteral("You cancelled the %1.").arg(what).toStdString()});
    default:
        qCWarning(lcPortal) << method << "refused with response" << request.m_code;
        return unexpected(PortalError{PortalRefusal::refused,
                                      QStringLiteral("The desktop refused the %1.").arg(what).toStdString()});
    }
}

void PortalRequest::onResponse(uint code, const QVariantMap& results) {
    // The flag is set before `answered` is emitted, so the check after the loop sees it.
    m_answered = true;
    m_code = code;
    m_results = results;
    emit answered();
}

} // namespace Ferrowind

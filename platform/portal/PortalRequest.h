#pragma once

#include <capture/CaptureError.h>
#include <common/Expected.h>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

class QEventLoop;

namespace Ferrowind {

/// Ends a wait for a portal's answer from another thread, for good: every later wait ends at once too.
class PortalCancellation {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class PortalRequest;
    /// The loop of the wait under way, which `cancel` quits; absent between waits.
    void setWaitingLoop(QEventLoop* loop);

    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    QEventLoop* m_loop = nullptr;
};

/// How a portal request ended when it did not grant what was asked.
enum class PortalRefusal { cancelledByUser, refused, unavailable, failed };

/// A portal's "no", with what the desktop said.
struct PortalError {
    PortalRefusal refusal = PortalRefusal::failed;
    std::string cause;

    CaptureError captureError() const {
        return refusal == PortalRefusal::cancelledByUser ? CaptureError::cancelled(cause)
                                                         : CaptureError::platform(cause);
    }
};

/// One call of a portal method that answers through a request object: the answer comes later as the
/// request's Response signal. The request's path is known before the call (it is made of our bus name and
/// a token of our own), so the answer is listened for before the call goes out and none is missed.
class PortalRequest final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";

    /// Calls `method` of `interface` with `arguments` followed by `options` (to which the handle token is
    /// added) and waits for the answer's results. Blocks the calling thread, which runs its own event loop
    /// meanwhile: never call it on the main thread. `what` names the request in errors ("screen sharing").
    static Expected<QVariantMap, PortalError> call(const QDBusConnection& bus, const QString& interface,
                                                   const QString& method, QVariantList arguments,
                                                   QVariantMap options, const QString& what,
                                                   PortalCancellation& cancellation);

    /// A portal's property ("version", …), or absent where the desktop has no such portal.
    static std::optional<uint32_t> property(const QDBusConnection& bus, const QString& interface,
                                            const QString& name);

    /// A fresh token for a handle or a session, unique within this process.
    static QString newToken();
    /// The path a request made with `token` gets on `bus`.
    static QString requestPath(const QDBusConnection& bus, const QString& token);

signals:
    void answered();

private slots:
    void onResponse(uint code, const QVariantMap& results);

private:
    bool m_answered = false;
    uint m_code = 2;
    QVariantMap m_results;
};

} // namespace Ferrowind

#pragma once

#include "PortalRequest.h"

#include <QDBusConnection>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Ferrowind {

/// What a screen-cast session shows: a whole monitor, or one window the portal's own chooser picks.
enum class ScreenCastSource : uint32_t { monitor = 1, window = 2 };

/// Where the restore token of monitor sessions is kept between runs, so that the desktop asks once.
struct RestoreTokenStore {
    std::function<QString()> load;
    std::function<void(const QString&)> save;
};

/// One PipeWire stream of a granted session, with what the portal said about it.
struct ScreenCastStreamInfo {
    uint32_t node = 0;
    std::optional<QPoint> position; ///< compositor (logical) coordinates, when the portal says
    std::optional<QSize> size;      ///< logical size, when the portal says
};

/// A granted screen-cast session: its streams and a connection to the PipeWire daemon that serves them.
/// Closes the session when destroyed.
class ScreenCastSession {
public:
    ScreenCastSession(QDBusConnection bus, QString handle, std::vector<ScreenCastStreamInfo> streams,
                      int pipeWireFd);
    ~ScreenCastSession();
    ScreenCastSession(const ScreenCastSession&) = delete;
    ScreenCastSession& operator=(const ScreenCastSession&) = delete;

    const std::vector<ScreenCastStreamInfo>& streams() const { return m_streams; }
    /// Records what the desktop granted; the session owns `pipeWireFd` from now on.
    void grant(std::vector<ScreenCastStreamInfo> streams, int pipeWireFd);
    /// The PipeWire connection, handed over once; -1 after that.
    int takePipeWireFd();

    const QDBusConnection& bus() const { return m_bus; }
    const QString& handle() const { return m_handle; }
    /// Whether the desktop lets this session move the pointer and scroll; absent when it was not asked.
    std::optional<bool> controlsPointer() const { return m_controlsPointer; }
    void setControlsPointer(bool controls) { m_controlsPointer = controls; }

private:
    QDBusConnection m_bus;
    QString m_handle;
    std::vector<ScreenCastStreamInfo> m_streams;
    int m_pipeWireFd = -1;
    std::optional<bool> m_controlsPointer;
};

/// The ScreenCast portal: creates a session, lets the desktop ask the user for a source, starts it and
/// opens the PipeWire connection. Blocks the calling thread until the user has answered: never call it on
/// the main thread.
class ScreenCastPortal {
public:
    static constexpr const char* interface = "org.freedesktop.portal.ScreenCast";

    struct Settings {
        QDBusConnection bus = QDBusConnection(QString());
        ScreenCastSource source = ScreenCastSource::monitor;
        /// Used for monitor sessions only: a window is picked anew each time.
        RestoreTokenStore restoreTokens;
        /// For a monitor: asks in the same dialog for control of the pointer (a RemoteDesktop session, for
        /// Auto-scroll), where the desktop offers it and can remember the answer as it remembers screen
        /// sharing. Such sessions keep their restore tokens in `pointerRestoreTokens`.
        bool withPointer = false;
        RestoreTokenStore pointerRestoreTokens;
    };

    static Expected<std::unique_ptr<ScreenCastSession>, PortalError> open(const Settings& settings,
                                                                          PortalCancellation& cancellation);

    /// The streams a Start answer lists.
    static std::vector<ScreenCastStreamInfo> streamsOf(const QVariantMap& results);
};

} // namespace Ferrowind

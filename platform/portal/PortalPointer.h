#pragma once

#include <QDBusConnection>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

namespace Ferrowind {

/// The pointer of a running screen-cast session whose desktop also lets this program move it and scroll
/// (a RemoteDesktop session): shared by the frame stream that opens the session and the poster that
/// scrolls. Safe to use from any thread.
class PortalPointer {
public:
    static constexpr const char* interface = "org.freedesktop.portal.RemoteDesktop";

    /// A session that controls the pointer: wheel events land at `aim`, in the logical coordinates of the
    /// stream `node` shows.
    struct Control {
        QDBusConnection bus;
        QString session;
        uint32_t node = 0;
        QPointF aim;
    };

    /// The running session controls the pointer.
    void attach(Control control);
    /// The user turned control of the pointer down in the desktop's dialog.
    void refuse();
    /// The session ended.
    void detach();

    bool isAttached() const;
    bool isRefused() const;

    /// Places the pointer at the aim, then scrolls `pixels` (positive: towards the end of the content).
    /// False without a session that controls the pointer.
    bool scroll(QPointF pixels);

private:
    mutable std::mutex m_mutex;
    std::optional<Control> m_control;
    bool m_refused = false;
};

} // namespace Ferrowind

#pragma once

#include <capture/DesktopFocus.h>
#include <capture/HotKeyService.h>
#include <capture/ScreenGrabber.h>
#include <capture/ScreenRecordingPermission.h>
#include <capture/ScrollEventPoster.h>
#include <capture/WindowList.h>

#include <QProcessEnvironment>
#include <QString>

#include <memory>

namespace Ferrowind {

/// The capture backends the program can run on.
enum class PlatformKind { x11, portal, sim, none };

/// The platform services of one backend, owned together. When there is no capture backend, the services
/// still exist but capture nothing, and `unavailableReason` says why.
struct Platform {
    /// What the services work with (a display connection, a simulated desktop); goes after them.
    std::shared_ptr<void> backend;
    std::unique_ptr<ScreenGrabber> grabber;
    std::unique_ptr<WindowList> windows;
    std::unique_ptr<DesktopFocus> focus;
    std::unique_ptr<ScrollEventPoster> scrollEvents;
    std::unique_ptr<ScreenRecordingPermission> screenRecording;
    /// Global shortcuts; a service that reports them unavailable where the desktop offers none to us.
    std::unique_ptr<HotKeyService> hotKeys;
    QString name; ///< "x11", "portal", "sim" or "none"
    /// Why nothing can be captured; empty when capture works.
    QString unavailableReason;

    bool canCapture() const { return unavailableReason.isEmpty(); }
};

/// The backend the session asks for: FERROWIND_PLATFORM (x11, portal, sim) when set, else a Wayland session
/// gets the portals, an X display gets x11, and anything else none. Absent for an unknown override.
std::optional<PlatformKind> choosePlatform(const QProcessEnvironment& environment);

/// Loads the backend the environment asks for. Call on the main thread: the simulated desktop's clock runs
/// on its event loop.
Platform loadPlatform(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace Ferrowind

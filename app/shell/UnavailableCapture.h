/*
 * Each class answers its capture interface without doing anything. Queries give an empty list or
 * no value, and actions and access requests report false. Only the screen recording permission
 * reports true, so the reasons a capture fails come from the grabber's failures.
 */
#pragma once

#include <capture/DesktopFocus.h>
#include <capture/ScreenGrabber.h>
#include <capture/ScreenRecordingPermission.h>
#include <capture/ScrollEventPoster.h>
#include <capture/WindowList.h>

namespace Ferrowind {

// The services of a session without a capture backend: nothing to capture, no windows, nothing known.

class UnavailableScreenGrabber final : public ScreenGrabber {
public:
    Expected<std::vector<CaptureDisplay>, CaptureError> displays() override;
    Expected<QImage, CaptureError> captureImage(const ContentFilter& filter,
                                                const StreamConfiguration& configuration) override;
    Expected<QImage, CaptureError> captureWindowImage(WindowID window,
                                                      const StreamConfiguration& configuration) override;
    Expected<std::unique_ptr<FrameStream>, CaptureError>
    makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) override;
};

class UnavailableWindowList final : public WindowList {
public:
    // An empty list comes back as a success, so callers get no windows instead of an error.
    Expected<std::vector<WindowInfo>, CaptureError> windows() override { return std::vector<WindowInfo>{}; }
};

class UnavailableDesktopFocus final : public DesktopFocus {
public:
    std::optional<QPoint> pointerPosition() override { return std::nullopt; }
    std::optional<int64_t> frontmostProcessID() override { return std::nullopt; }
    // No process ever has a focused window here, which matches frontmostProcessID never having
    // one.
    std::optional<FocusedWindow> focusedWindow(int64_t) override { return std::nullopt; }
    bool activateApplication(int64_t) override { return false; }
    bool warpPointer(QPoint) override { return false; }
};

class UnavailableScrollEventPoster final : public ScrollEventPoster {
public:
    bool postsWholeNotches() const override { return false; }
    bool hasPostingAccess() override { return false; }
    // Asking for posting access never succeeds, so hasPostingAccess stays false.
    bool requestPostingAccess() override { return false; }
    bool prepare() override { return false; }
    bool post(QPoint) override { return false; }
};

/// Granted: what stops a capture here is the missing backend, which the grabber's failures report, not a
/// permission the user could give.
class UnavailableScreenRecordingPermission final : public ScreenRecordingPermission {
public:
    bool hasAccess() override { return true; }
    // This returns true without asking anything of the system.
    bool requestAccess() override { return true; }
};

} // namespace Ferrowind

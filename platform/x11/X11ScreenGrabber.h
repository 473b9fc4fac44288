#pragma once

#include <capture/ScreenGrabber.h>

#include <string>

namespace Ferrowind {

/// Frames and still images of an X display. Every call works on a connection of its own, so that it may
/// run on any thread; every stream has its own connection and thread.
class X11ScreenGrabber final : public ScreenGrabber {
public:
    /// `displayName` as for `X11Connection::open`.
    explicit X11ScreenGrabber(std::string displayName) : m_displayName(std::move(displayName)) {}

    Expected<std::vector<CaptureDisplay>, CaptureError> displays() override;
    Expected<QImage, CaptureError> captureImage(const ContentFilter& filter,
                                                const StreamConfiguration& configuration) override;
    Expected<QImage, CaptureError> captureWindowImage(WindowID window,
                                                      const StreamConfiguration& configuration) override;
    Expected<std::unique_ptr<FrameStream>, CaptureError>
    makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) override;

private:
    std::string m_displayName;
};

} // namespace Ferrowind

/*
 * Declares a ScreenGrabber whose captures and streams all read one SimDesktop held by reference,
 * so the desktop must outlive the grabber and every stream it makes.
 */
#pragma once

#include <capture/ScreenGrabber.h>

namespace Ferrowind {

class SimDesktop;

/// Still images and frame streams of the simulated desktop.
class SimScreenGrabber final : public ScreenGrabber {
public:
    explicit SimScreenGrabber(SimDesktop& desktop) : m_desktop(desktop) {}

    Expected<std::vector<CaptureDisplay>, CaptureError> displays() override;
    Expected<QImage, CaptureError> captureImage(const ContentFilter& filter,
                                                const StreamConfiguration& configuration) override;
    Expected<QImage, CaptureError> captureWindowImage(WindowID window,
                                                      const StreamConfiguration& configuration) override;
    Expected<std::unique_ptr<FrameStream>, CaptureError>
    makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) override;

private:
    // Not owned. Captures render its state at the moment of the call.
    SimDesktop& m_desktop;
};

} // namespace Ferrowind

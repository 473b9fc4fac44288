#pragma once

#include "PortalPointer.h"
#include "ScreenCastPortal.h"

#include <capture/ScreenGrabber.h>

#include <chrono>
#include <functional>

namespace Ferrowind {

/// Frames and still images of a Wayland desktop, which shares them through the ScreenCast portal. The
/// desktop lists no displays to us: the toolkit's screens stand in for them.
class PortalScreenGrabber final : public ScreenGrabber {
public:
    struct Settings {
        ScreenCastPortal::Settings portal;
        std::function<std::vector<CaptureDisplay>()> displays;
        /// How long a still waits for the first picture once the desktop granted it.
        std::chrono::milliseconds firstFrameTimeout{5000};
        /// Where set, a scrolling capture's session asks for the pointer too, for Auto-scroll.
        std::shared_ptr<PortalPointer> pointer;
    };

    explicit PortalScreenGrabber(Settings settings) : m_settings(std::move(settings)) {}

    Expected<std::vector<CaptureDisplay>, CaptureError> displays() override;
    /// Blocks until the user answered the desktop: call it on a background thread.
    Expected<QImage, CaptureError> captureImage(const ContentFilter& filter,
                                                const StreamConfiguration& configuration) override;
    /// This program knows no windows by number here: `windowUnavailable`.
    Expected<QImage, CaptureError> captureWindowImage(WindowID window,
                                                      const StreamConfiguration& configuration) override;
    /// The window the user picks in the desktop's own chooser, at its own size. Blocks until the user
    /// answered: call it on a background thread.
    Expected<QImage, CaptureError> captureChosenWindowImage() override;
    Expected<std::unique_ptr<FrameStream>, CaptureError>
    makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) override;

private:
    Expected<QImage, CaptureError> still(ScreenCastSource source, const CaptureDisplay& display,
                                         const std::optional<QRectF>& area,
                                         const StreamConfiguration& configuration);

    Settings m_settings;
};

} // namespace Ferrowind

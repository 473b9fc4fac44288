#pragma once

#include "PortalPointer.h"
#include "ScreenCastPortal.h"
#include "ScreenshotPortal.h"

#include <capture/ScreenGrabber.h>

#include <chrono>
#include <functional>

namespace Ferrowind {

/// Frames and still images of a Wayland desktop, which shares them through the ScreenCast portal, and
/// stills of an area or a display through the Screenshot portal where the desktop has it. The desktop lists
/// no displays to us: the toolkit's screens stand in for them.
class PortalScreenGrabber final : public ScreenGrabber {
public:
    struct Settings {
        ScreenCastPortal::Settings portal;
        std::function<std::vector<CaptureDisplay>()> displays;
        /// How long a still waits for the first picture once the desktop granted it.
        std::chrono::milliseconds firstFrameTimeout{5000};
        /// Where set, a scrolling capture's session asks for the pointer too, for Auto-scroll.
        std::shared_ptr<PortalPointer> pointer;
        /// Where the Screenshot portal may hand its pictures over.
        std::vector<QString> screenshotFolders = ScreenshotPortal::defaultHandOverFolders();
    };

    explicit PortalScreenGrabber(Settings settings) : m_settings(std::move(settings)) {}

    Expected<std::vector<CaptureDisplay>, CaptureError> displays() override;
    /// Cut from a picture of the whole desktop where the Screenshot portal is there: it covers every
    /// screen, asks at most once ever and shows no screen-sharing indicator, where a screen-cast session
    /// shares one chosen monitor. Otherwise one frame of a screen-cast session. Blocks until the user
    /// answered the desktop: call it on a background thread.
    Expected<QImage, CaptureError> captureImage(const ContentFilter& filter,
                                                const StreamConfiguration& configuration) override;
    /// Where the desktop has the Screenshot portal: the toolkit cannot look at the screens on Wayland, so
    /// the overlay shows the portal's picture, and a still cut from it needs no second picture.
    bool picturesScreensBeforeSelection() override;
    /// Cut from one picture of the whole desktop through the Screenshot portal. Blocks until the desktop
    /// answered: call it on a background thread.
    Expected<std::map<uint32_t, QImage>, CaptureError>
    captureDisplayPictures(const std::vector<CaptureDisplay>& displays) override;
    /// This program knows no windows by number here: `windowUnavailable`.
    Expected<QImage, CaptureError> captureWindowImage(WindowID window,
                                                      const StreamConfiguration& configuration) override;
    /// The window the user picks in the desktop's own chooser, at its own size. Blocks until the user
    /// answered: call it on a background thread.
    Expected<QImage, CaptureError> captureChosenWindowImage() override;
    Expected<std::unique_ptr<FrameStream>, CaptureError>
    makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) override;

private:
    Expected<QImage, CaptureError> cutFromScreenshot(const CaptureDisplay& display,
                                                     const StreamConfiguration& configuration);
    Expected<QImage, CaptureError> still(ScreenCastSource source, const CaptureDisplay& display,
                                         const std::optional<QRectF>& area,
                                         const StreamConfiguration& configuration);

    Settings m_settings;
};

} // namespace Ferrowind

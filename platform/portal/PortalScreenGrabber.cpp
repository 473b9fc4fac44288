/*
 * Takes stills and frame streams of a Wayland desktop through its portals. captureImage finds the
 * asked display, then either cuts the area out of one Screenshot portal picture of the whole
 * desktop, or, where that portal is missing, opens a screen-cast session through PortalScreenCast
 * and waits for its first cropped frame. cutFromDesktop maps an area given in the display's
 * logical coordinates onto pixels of that desktop picture. captureDisplayPictures cuts every
 * display out of a single such picture, and makeStream only fills in settings for a
 * PortalFrameStream. Every path that calls a portal blocks until the desktop answers.
 */
#include "PortalScreenGrabber.h"
#include "PortalFrameStream.h"
#include "PortalLogging.h"
#include "PortalScreenCast.h"

#include <capture/CaptureSession.h>

#include <cmath>
#include <future>

namespace Ferrowind {

namespace {

/// `size` pixels of `image`, or `image` itself where it has that size already.
QImage scaledTo(QImage image, const StreamConfiguration& configuration) {
    const QSize size(static_cast<int>(configuration.width), static_cast<int>(configuration.height));
    // An empty size means no output size was asked for, so the image keeps its own.
    if (size.isEmpty() || image.size() == size) {
        return image;
    }
    // IgnoreAspectRatio stretches to exactly the asked size, even where its aspect differs from
    // the image's.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Rows are width * 4 bytes with no padding. The copy gives the image its own pixels, since a
// QImage built over outside memory only points at it and `frame` is not kept.
QImage imageOf(const CroppedFrame& frame, const StreamConfiguration& configuration) {
    // Blue, green, red, alpha bytes are the toolkit's 32-bit pixels on a little-endian machine.
    const QImage image =
        QImage(frame.pixels.data(), static_cast<int>(frame.width), static_cast<int>(frame.height),
               static_cast<int>(frame.width * 4), QImage::Format_RGB32)
            .copy();
    return scaledTo(image, configuration);
}

/// The area `configuration` names on `display`, out of a picture of the whole desktop: the picture spans
/// the frames of all `displays` at one scale.
Expected<QImage, CaptureError> cutFromDesktop(const QImage& desktop,
                                              const std::vector<CaptureDisplay>& displays,
                                              const CaptureDisplay& display,
                                              const StreamConfiguration& configuration) {
    // The union of all display frames in logical coordinates is what the desktop picture covers.
    QRect spanned;
    for (const CaptureDisplay& each : displays) {
        spanned |= each.frame;
    }
    // Picture pixels per logical unit, taken from the width. Two 1920x1080 displays side by side
    // span 3840x1080, so a 7680x2160 picture gives a scale of 2.
    const double scale = spanned.isEmpty() ? 0 : static_cast<double>(desktop.width()) / spanned.width();
    // The height must agree with the width's scale to within one pixel. A picture of some other
    // layout, or an empty span, is refused rather than cut wrongly.
    if (scale <= 0 || std::abs(desktop.height() - spanned.height() * scale) > 1) {
        qCWarning(lcPortal) << "a desktop picture of" << desktop.size() << "does not span the screens"
                            << spanned;
        return unexpected(CaptureError::platform("The desktop’s screenshot does not match its screens."));
    }
    // Picture pixels per pixel of the display; 1 unless the desktop pictures its screens at another scale.
    const double ratio = scale / display.scale;
    // Without a source rect the whole display is cut.
    const QRectF local =
        configuration.sourceRect.value_or(QRectF(QPointF(0, 0), QSizeF(display.frame.size())));
    // The area's top-left is shifted by the display's offset from the span's corner, then scaled.
    // An area at x 100 on a display at x 1920, with scale 2, starts at picture pixel (100 + 1920)
    // * 2 = 4040.
    const QPointF origin = (local.topLeft() + (display.frame.topLeft() - spanned.topLeft())) * scale;
    const QRect pixels(
        QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y()))),
        QSize(static_cast<int>(std::lround(static_cast<double>(configuration.width) * ratio)),
              static_cast<int>(std::lround(static_cast<double>(configuration.height) * ratio))));
    // This rejects an area that, after rounding, reaches past the picture's edge.
    if (pixels.isEmpty() || !desktop.rect().contains(pixels)) {
        return unexpected(CaptureError::platform("The desktop’s screenshot does not show the area."));
    }
    // RGB32 matches the pixels of streamed stills. Because the cut measures width * ratio,
    // scaledTo resizes it only where the ratio is not 1.
    return scaledTo(desktop.copy(pixels).convertToFormat(QImage::Format_RGB32), configuration);
}

} // namespace

Expected<std::vector<CaptureDisplay>, CaptureError> PortalScreenGrabber::displays() {
    return m_settings.displays();
}

Expected<QImage, CaptureError> PortalScreenGrabber::captureImage(const ContentFilter& filter,
                                                                 const StreamConfiguration& configuration) {
    // A failure to list the displays, or an unknown displayID, ends the capture here with that
    // error.
    const auto display = CaptureSession::findDisplay(displays(), filter.displayID);
    if (!display) {
        return unexpected(display.error());
    }
    if (ScreenshotPortal::isOffered(m_settings.portal.bus)) {
        return cutFromScreenshot(*display, configuration);
    }
    // The screen-cast path crops to the source rect inside the stream, and imageOf then scales to
    // the asked width and height.
    return still(ScreenCastSource::monitor, *display, configuration.sourceRect, configuration);
}

Expected<QImage, CaptureError>
PortalScreenGrabber::cutFromScreenshot(const CaptureDisplay& display,
                                       const StreamConfiguration& configuration) {
    PortalCancellation cancellation;
    const auto desktop =
        ScreenshotPortal::take({m_settings.portal.bus, m_settings.screenshotFolders}, cancellation);
    if (!desktop) {
        return unexpected(desktop.error().captureError());
    }
    // The displays are listed after the picture arrives, and cutFromDesktop needs the whole list
    // to know what the picture spans.
    const auto all = displays();
    if (!all) {
        return unexpected(all.error());
    }
    return cutFromDesktop(*desktop, *all, display, configuration);
}

// This is the same test that captureImage uses, so the overlay's picture and the still come from
// the same portal.
bool PortalScreenGrabber::picturesScreensBeforeSelection() {
    return ScreenshotPortal::isOffered(m_settings.portal.bus);
}

Expected<std::map<uint32_t, QImage>, CaptureError>
PortalScreenGrabber::captureDisplayPictures(const std::vector<CaptureDisplay>& displays) {
    PortalCancellation cancellation;
    // One portal request covers all the displays.
    const auto desktop =
        ScreenshotPortal::take({m_settings.portal.bus, m_settings.screenshotFolders}, cancellation);
    if (!desktop) {
        return unexpected(desktop.error().captureError());
    }
    std::map<uint32_t, QImage> pictures;
    for (const CaptureDisplay& display : displays) {
        StreamConfiguration whole;
        // The whole display in its own pixels. A frame 1366 wide at scale 1.25 gives
        // lround(1707.5) = 1708.
        whole.width = std::lround(display.frame.width() * display.scale);
        whole.height = std::lround(display.frame.height() * display.scale);
        auto picture = cutFromDesktop(*desktop, displays, display, whole);
        // One display that cannot be cut fails the whole map; no partial result is returned.
        if (!picture) {
            return unexpected(picture.error());
        }
        // emplace keeps the first picture when two displays share an ID.
        pictures.emplace(display.displayID, std::move(*picture));
    }
    return pictures;
}

Expected<QImage, CaptureError> PortalScreenGrabber::captureWindowImage(WindowID, const StreamConfiguration&) {
    return unexpected(CaptureFailure::windowUnavailable());
}

Expected<QImage, CaptureError> PortalScreenGrabber::captureChosenWindowImage() {
    // For a window source, PortalScreenCast::open does not compare the shared stream with the
    // display, so an empty display is passed. With no area, the stream is not cropped.
    return still(ScreenCastSource::window, CaptureDisplay{}, std::nullopt, StreamConfiguration{});
}

Expected<QImage, CaptureError> PortalScreenGrabber::still(ScreenCastSource source,
                                                          const CaptureDisplay& display,
                                                          const std::optional<QRectF>& area,
                                                          const StreamConfiguration& configuration) {
    // Both objects are shared with the handlers, which run from the stream and may still be called
    // after this method has returned on a timeout.
    auto frame = std::make_shared<std::promise<Expected<CroppedFrame, CaptureError>>>();
    // Whichever of onFrame and onStop comes first sets the promise. Setting it twice would throw
    // std::future_error.
    auto taken = std::make_shared<std::atomic<bool>>(false);
    PipeWireStream::Settings stream;
    stream.area = area;
    PipeWireStream::Handlers handlers;
    // Once a picture is taken, the stream is told to skip further frames.
    handlers.wantsFrame = [taken] { return !*taken; };
    handlers.onFrame = [frame, taken](CroppedFrame picture) {
        // exchange returns the old value, so only the first caller sees false.
        if (!taken->exchange(true)) {
            frame->set_value(std::move(picture));
        }
    };
    handlers.onStop = [frame, taken](const CaptureError& error) {
        if (!taken->exchange(true)) {
            frame->set_value(unexpected(error));
        }
    };
    // The settings are copied so that changing the source leaves m_settings as it is.
    ScreenCastPortal::Settings portal = m_settings.portal;
    portal.source = source;
    PortalCancellation cancellation;
    auto cast = PortalScreenCast::open(portal, display, stream, std::move(handlers), cancellation);
    if (!cast) {
        return unexpected(cast.error());
    }
    auto arrived = frame->get_future();
    // The wait is bounded. When `cast` goes out of scope, its members are destroyed in reverse
    // order, so the stream stops before the session closes.
    if (arrived.wait_for(m_settings.firstFrameTimeout) != std::future_status::ready) {
        return unexpected(CaptureError::platform("The desktop shared the screen but sent no picture of it."));
    }
    // The result is either the first frame or the error the stream stopped with.
    auto picture = arrived.get();
    if (!picture) {
        return unexpected(picture.error());
    }
    return imageOf(*picture, configuration);
}

Expected<std::unique_ptr<FrameStream>, CaptureError>
PortalScreenGrabber::makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) {
    const auto display = CaptureSession::findDisplay(displays(), filter.displayID);
    if (!display) {
        return unexpected(display.error());
    }
    PortalFrameStream::Settings settings;
    settings.portal = m_settings.portal;
    settings.portal.source = ScreenCastSource::monitor;
    settings.display = *display;
    // Without a source rect the stream covers the whole display, in its logical coordinates.
    settings.area = configuration.sourceRect.value_or(QRectF(QPointF(0, 0), QSizeF(display->frame.size())));
    settings.interval = configuration.minimumFrameInterval;
    // A queue depth that is not above zero keeps PortalFrameStream's default.
    settings.queueDepth = configuration.queueDepth > 0 ? configuration.queueDepth : settings.queueDepth;
    settings.pointer = m_settings.pointer;
    return std::unique_ptr<FrameStream>(std::make_unique<PortalFrameStream>(std::move(settings)));
}

} // namespace Ferrowind

/*
 * Serves still images and frame streams of a SimDesktop that the grabber only references. Display
 * lists pass straight through. Filtered captures are rendered over the desktop's native area.
 * Single-window captures are rendered from a private desktop holding a copy of that window alone.
 * Streams are SimFrameStreams that share the same desktop. imageOf turns each rendered PixelFrame
 * into a QImage.
 */
#include "SimScreenGrabber.h"
#include "SimDesktop.h"
#include "SimFrameStream.h"

#include <cstring>

namespace Ferrowind {

namespace {

QImage imageOf(const PixelFrame& frame) {
    QImage image(static_cast<int>(frame.width), static_cast<int>(frame.height), QImage::Format_RGBX8888);
    for (int y = 0; y < image.height(); ++y) {
        // Rows go one at a time through scanLine: the frame's rows are width × 4 bytes apart,
        // while the QImage addresses its rows by its own stride.
        std::memcpy(image.scanLine(y), frame.bytes.data() + y * frame.width * 4,
                    static_cast<size_t>(frame.width) * 4);
    }
    return image;
}

} // namespace

Expected<std::vector<CaptureDisplay>, CaptureError> SimScreenGrabber::displays() {
    return m_desktop.screens();
}

Expected<QImage, CaptureError> SimScreenGrabber::captureImage(const ContentFilter& filter,
                                                              const StreamConfiguration& configuration) {
    const std::optional<QRect> area = m_desktop.nativeArea(filter, configuration);
    if (!area) {
        // The desktop gives no native area for this filter and configuration, so nothing is
        // rendered.
        return unexpected(CaptureFailure::displayUnavailable());
    }
    return imageOf(m_desktop.render(filter, *area));
}

Expected<QImage, CaptureError>
SimScreenGrabber::captureWindowImage(WindowID window, const StreamConfiguration& configuration) {
    const SimWindow* found = m_desktop.window(window);
    if (found == nullptr || !found->isOnScreen) {
        return unexpected(CaptureFailure::windowUnavailable());
    }
    // The window alone, wherever it is and whatever covers it.
    SimDesktop alone;
    // Moved to the origin so that the requested area, starting at (0, 0), covers the window.
    // Because it is the only window on the private desktop, nothing can cover it.
    SimWindow copy = *found;
    copy.bounds.moveTopLeft(QPoint(0, 0));
    alone.addWindow(std::move(copy));
    const QRect area(0, 0, static_cast<int>(configuration.width), static_cast<int>(configuration.height));
    return imageOf(alone.render(ContentFilter{0, 1, window, std::nullopt}, area));
}

Expected<std::unique_ptr<FrameStream>, CaptureError>
SimScreenGrabber::makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) {
    return std::unique_ptr<FrameStream>(std::make_unique<SimFrameStream>(m_desktop, filter, configuration));
}

} // namespace Ferrowind

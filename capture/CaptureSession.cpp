/*
 * Turns a requested screen area, a display and an optional window into a content filter and a
 * stream configuration, then uses them for still screenshots or for a running scrolling capture.
 * displayCapture is the shared path: it finds the display, checks its scale and the window, clips
 * the area to the display, snaps it to whole pixels, and validates the size through configuration.
 * The screenshot overloads hand the result to the grabber or cut it from an earlier picture of the
 * display. start builds a frame stream and a sink, starts the stream, and marks the session
 * running so that stop and the destructor end it only once.
 */
#include "CaptureSession.h"
#include "WholePixels.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

// Takes a fresh window listing; a listing error passes through unchanged, and an identifier that
// is no longer listed becomes windowUnavailable.
Expected<WindowInfo, CaptureError> findWindow(WindowList& windows, WindowID windowID) {
    auto all = windows.windows();
    if (!all) {
        return unexpected(all.error());
    }
    const auto found = std::find_if(all->begin(), all->end(), [windowID](const WindowInfo& window) {
        return window.windowID == windowID;
    });
    if (found == all->end()) {
        return unexpected(CaptureFailure::windowUnavailable());
    }
    return *found;
}

/// The area in the native pixel space of window bounds.
bool isPositiveAndFinite(double value) {
    // Rejects zero, negative, infinite and NaN values; NaN fails the isfinite test.
    return std::isfinite(value) && value > 0;
}

} // namespace

Expected<CaptureDisplay, CaptureError>
CaptureSession::findDisplay(const Expected<std::vector<CaptureDisplay>, CaptureError>& displays,
                            uint32_t displayID) {
    if (!displays) {
        return unexpected(displays.error());
    }
    const auto found =
        std::find_if(displays->begin(), displays->end(),
                     [displayID](const CaptureDisplay& display) { return display.displayID == displayID; });
    if (found == displays->end()) {
        return unexpected(CaptureFailure::displayUnavailable());
    }
    return *found;
}

Expected<StreamConfiguration, CaptureFailure> CaptureSession::configuration(int64_t width, int64_t height,
                                                                            bool streaming) {
    // Example: a streaming 50 × 200 area fails with areaTooSmall(64), while a still only needs 1 ×
    // 1.
    const int64_t minimumSide = streaming ? minimumScrollingSide : 1;
    if (width < minimumSide || height < minimumSide) {
        return unexpected(CaptureFailure::areaTooSmall(minimumSide));
    }
    const int64_t maximumPixels = streaming ? StreamConfiguration::maximumStreamPixels : maximumStillPixels;
    // The sides are tested first, so the product is only formed when both are within maximumSide.
    // A still of 8192 × 8192 is 2^26 pixels, above 2^25, so it is imageTooLarge even when each
    // side is allowed.
    if (width > StreamConfiguration::maximumSide || height > StreamConfiguration::maximumSide ||
        width * height > maximumPixels) {
        return unexpected(CaptureFailure::imageTooLarge());
    }
    StreamConfiguration configuration;
    configuration.width = width;
    configuration.height = height;
    // The pointer is never part of a capture.
    configuration.showsCursor = false;
    return configuration;
}

Expected<DisplayCapture, CaptureError> CaptureSession::displayCapture(const CaptureServices& services,
                                                                      const QRectF& rect, uint32_t displayID,
                                                                      std::optional<WindowID> targetWindow,
                                                                      bool streaming) {
    const auto display = findDisplay(services.grabber.displays(), displayID);
    if (!display) {
        return unexpected(display.error());
    }
    const QRectF screenFrame(display->frame);
    // Checked first: the window test below converts with the scale.
    const double scale = display->scale;
    if (!isPositiveAndFinite(scale)) {
        return unexpected(CaptureFailure::displayUnavailable());
    }

    // Starts with neither an included window nor an excluded process; exactly one of the two is
    // set below.
    ContentFilter filter{display->displayID, display->scale, std::nullopt, std::nullopt};
    if (targetWindow) {
        const auto window = findWindow(services.windows, *targetWindow);
        if (!window) {
            return unexpected(window.error());
        }
        // The logical area must lie in the display frame, and its native-pixel form, as nativeRect
        // converts it, must lie inside the window bounds.
        if (!screenFrame.contains(rect) || !QRectF(window->bounds).contains(display->nativeRect(rect))) {
            return unexpected(CaptureFailure::areaOutsideWindow());
        }
        filter.includedWindow = targetWindow;
    } else {
        // Without a target window, everything on the display is captured except this program's own
        // windows.
        filter.excludedProcessID = services.ownProcessID;
    }
    // With a target window the area already lies inside the frame, so clipping only changes areas
    // captured without one.
    const QRectF visible = rect & screenFrame;
    if (visible.isEmpty()) {
        return unexpected(CaptureFailure::invalidRegion());
    }
    // Display-local pixels, origin top-left; only whole pixels inside the area are captured.
    const double x = (visible.x() - screenFrame.x()) * scale;
    const double y = (visible.y() - screenFrame.y()) * scale;
    const WholePixels columns = WholePixels::between(x, x + visible.width() * scale);
    const WholePixels rows = WholePixels::between(y, y + visible.height() * scale);
    const auto left = static_cast<double>(columns.first);
    const auto top = static_cast<double>(rows.first);
    const int64_t width = columns.count();
    const int64_t height = rows.count();

    auto configured = configuration(width, height, streaming);
    if (!configured) {
        return unexpected(configured.error());
    }
    // Shadows are left out only when a window is targeted.
    configured->ignoresShadows = targetWindow.has_value();
    // Dividing by the scale turns the snapped pixels back into display-local logical points, so in
    // the example above the source starts at 122 / 2 = 61.
    configured->sourceRect = QRectF(left / scale, top / scale, static_cast<double>(configured->width) / scale,
                                    static_cast<double>(configured->height) / scale);
    return DisplayCapture{filter, *configured};
}

Expected<QImage, CaptureError> CaptureSession::screenshot(const CaptureServices& services, const QRectF& rect,
                                                          uint32_t displayID) {
    const auto capture = displayCapture(services, rect, displayID, std::nullopt, false);
    if (!capture) {
        return unexpected(capture.error());
    }
    return services.grabber.captureImage(capture->filter, capture->configuration);
}

Expected<QImage, CaptureError> CaptureSession::screenshot(const CaptureServices& services, const QRectF& rect,
                                                          uint32_t displayID, const QImage& displayPicture) {
    const auto capture = displayCapture(services, rect, displayID, std::nullopt, false);
    if (!capture) {
        return unexpected(capture.error());
    }
    // The same whole pixels a still taken now would hold.
    const StreamConfiguration& configuration = capture->configuration;
    // Multiplying by the scale and rounding recovers the whole-pixel origin that displayCapture
    // chose, for example 61 × 2 = 122.
    const QRectF source = configuration.sourceRect.value_or(QRectF());
    const QRect pixels(static_cast<int>(std::lround(source.x() * capture->filter.scale)),
                       static_cast<int>(std::lround(source.y() * capture->filter.scale)),
                       static_cast<int>(configuration.width), static_cast<int>(configuration.height));
    // Fails instead of cutting a partial image when the picture does not cover the whole pixel
    // rectangle.
    if (!displayPicture.rect().contains(pixels)) {
        return unexpected(CaptureError::platform("The picture of the screen does not show the area."));
    }
    return displayPicture.copy(pixels);
}

Expected<QImage, CaptureError> CaptureSession::screenshot(const CaptureServices& services,
                                                          WindowID windowID) {
    const auto window = findWindow(services.windows, windowID);
    if (!window) {
        return unexpected(window.error());
    }
    // Window bounds are already in pixels.
    if (window->bounds.width() < 1 || window->bounds.height() < 1) {
        return unexpected(CaptureFailure::windowUnavailable());
    }
    // The window bounds are used unchanged as the pixel size, so the still limits of 1 × 1 and
    // 2^25 pixels apply.
    auto configured = configuration(window->bounds.width(), window->bounds.height(), false);
    if (!configured) {
        return unexpected(configured.error());
    }
    // Window stills always leave out the window's shadow.
    configured->ignoresShadows = true;
    return services.grabber.captureWindowImage(windowID, *configured);
}

Expected<std::vector<WindowInfo>, CaptureError>
CaptureSession::availableWindows(const CaptureServices& services) {
    auto all = services.windows.windows();
    if (!all) {
        return unexpected(all.error());
    }
    std::vector<WindowInfo> capturable;
    for (WindowInfo& window : *all) {
        // Keeps windows of other processes that are on layer 0, on screen and at least 64 pixels
        // on each side, in the listing's own order.
        if (window.processID != services.ownProcessID && window.layer == 0 && window.isOnScreen &&
            window.bounds.width() >= minimumWindowSide && window.bounds.height() >= minimumWindowSide) {
            capturable.push_back(std::move(window));
        }
    }
    return capturable;
}

Expected<std::unique_ptr<CaptureSession>, CaptureError>
CaptureSession::start(const CaptureServices& services, const QRectF& rect, uint32_t displayID,
                      std::optional<WindowID> targetWindow, ScrollDirection direction,
                      FrameSink::Handlers handlers, FrameSink::Options options) {
    auto capture = displayCapture(services, rect, displayID, targetWindow, true);
    if (!capture) {
        return unexpected(capture.error());
    }
    // The frame interval and the queue depth apply only to streams, so they are set after the
    // shared path has built the configuration.
    capture->configuration.minimumFrameInterval = minimumFrameInterval;
    capture->configuration.queueDepth = queueDepth;

    auto stream = services.grabber.makeStream(capture->filter, capture->configuration);
    if (!stream) {
        return unexpected(stream.error());
    }
    auto sink = std::make_unique<FrameSink>(direction, std::move(handlers), std::move(options));
    std::unique_ptr<CaptureSession> session(new CaptureSession(std::move(sink), std::move(*stream)));
    // If start fails, the session is destroyed with m_running still false, so its destructor never
    // calls stop on a stream that never ran.
    const auto started = session->m_stream->start(session->m_sink->queue(), *session->m_sink);
    if (!started) {
        return unexpected(started.error());
    }
    session->m_running = true;
    return session;
}

CaptureSession::CaptureSession(std::unique_ptr<FrameSink> sink, std::unique_ptr<FrameStream> stream)
    : m_sink(std::move(sink)), m_stream(std::move(stream)) {}

CaptureSession::~CaptureSession() {
    stop();
}

Expected<void, CaptureError> CaptureSession::stop() {
    // A second call, or a call after a failed start, does nothing and succeeds.
    if (!m_running) {
        return {};
    }
    // Cleared before the call, so a failed stop is not tried again by the destructor.
    m_running = false;
    return m_stream->stop();
}

} // namespace Ferrowind

#pragma once

#include <capture/CaptureError.h>
#include <capture/FrameSink.h>
#include <capture/FrameStream.h>
#include <capture/ScreenGrabber.h>
#include <capture/StreamConfiguration.h>
#include <capture/WindowList.h>
#include <common/Expected.h>

#include <QImage>
#include <QRectF>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace Ferrowind {

/// The platform services a capture uses, and this program's own process (whose windows never appear in a
/// capture).
struct CaptureServices {
    ScreenGrabber& grabber;
    WindowList& windows;
    int64_t ownProcessID = 0;
};

/// What to capture of a display and at which size.
struct DisplayCapture {
    ContentFilter filter;
    StreamConfiguration configuration;

    bool operator==(const DisplayCapture&) const = default;
};

/// One running frame stream of one screen area, feeding its frame sink. Created and used on the main
/// thread; the static operations may block on the platform and can run on a background thread instead.
class CaptureSession {
public:
    static constexpr int64_t minimumScrollingSide = 64;
    static constexpr int64_t maximumStillPixels = int64_t{1} << 25;
    static constexpr int64_t minimumWindowSide = 64;
    /// At most 30 frames a second (rounded up, so that a second never holds a 31st frame).
    static constexpr std::chrono::nanoseconds minimumFrameInterval{(1'000'000'000 + 29) / 30};
    static constexpr int queueDepth = 3;

    /// The configuration for a pixel size: a scrolling capture (`streaming`) needs at least 64 × 64 and at
    /// most `StreamConfiguration::maximumStreamPixels`, a still at least 1 × 1 and at most 2^25; each side at
    /// most `StreamConfiguration::maximumSide`.
    static Expected<StreamConfiguration, CaptureFailure> configuration(int64_t width, int64_t height,
                                                                       bool streaming);

    /// The filter and configuration for an area of a display, for a still or a scrolling capture
    /// (`streaming`). `rect` is in global logical coordinates; it is clipped to the display. With a target
    /// window the area must lie inside it.
    static Expected<DisplayCapture, CaptureError> displayCapture(const CaptureServices& services,
                                                                 const QRectF& rect, uint32_t displayID,
                                                                 std::optional<WindowID> targetWindow,
                                                                 bool streaming);

    /// A still image of an area of a display, without this program's windows.
    static Expected<QImage, CaptureError> screenshot(const CaptureServices& services, const QRectF& rect,
                                                     uint32_t displayID);
    /// A still image of an area of a display, cut from `displayPicture`, the whole display pictured earlier
    /// at its size in pixels.
    static Expected<QImage, CaptureError> screenshot(const CaptureServices& services, const QRectF& rect,
                                                     uint32_t displayID, const QImage& displayPicture);
    /// A still image of one window alone.
    static Expected<QImage, CaptureError> screenshot(const CaptureServices& services, WindowID window);
    /// The display with this identifier among those a backend listed; `displayUnavailable` when there is
    /// none, the backend's error when it could not list them.
    static Expected<CaptureDisplay, CaptureError>
    findDisplay(const Expected<std::vector<CaptureDisplay>, CaptureError>& displays, uint32_t displayID);
    /// The windows that may be captured, front to back: other programs' normal windows on screen, at least
    /// 64 × 64.
    static Expected<std::vector<WindowInfo>, CaptureError> availableWindows(const CaptureServices& services);

    /// Starts a scrolling capture of an area inside one window, or of the area alone where the desktop
    /// lists no windows.
    static Expected<std::unique_ptr<CaptureSession>, CaptureError>
    start(const CaptureServices& services, const QRectF& rect, uint32_t displayID,
          std::optional<WindowID> targetWindow, ScrollDirection direction, FrameSink::Handlers handlers,
          FrameSink::Options options = {});

    /// Stops the stream if it still runs.
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    /// Ends the stream; frames already queued are still handled.
    Expected<void, CaptureError> stop();

    std::future<bool> hasAcceptedFrame() { return m_sink->hasAcceptedFrame(); }
    std::future<Expected<CaptureProgress, CaptureError>> continueInNewPart() {
        return m_sink->continueInNewPart();
    }
    std::future<std::optional<CapturedScreenshot>> snapshot() { return m_sink->snapshot(); }

    FrameSink& sink() { return *m_sink; }

private:
    CaptureSession(std::unique_ptr<FrameSink> sink, std::unique_ptr<FrameStream> stream);

    // The sink outlives the stream: the stream delivers to it until it is stopped.
    std::unique_ptr<FrameSink> m_sink;
    std::unique_ptr<FrameStream> m_stream;
    bool m_running = false;
};

} // namespace Ferrowind

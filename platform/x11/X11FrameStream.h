#pragma once

#include <capture/FrameStream.h>

#include <QRect>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace Ferrowind {

class X11CaptureSource;
class X11Connection;
class X11ShmImage;

/// Frames of an area of an X display: read through shared memory from the target window's off-screen
/// pixmap (or the root), whenever the server reports changed pixels and at most once per interval, on a
/// connection and thread of the stream's own. A window that goes away ends the stream with
/// `windowUnavailable`; a server that goes away ends it with a platform error.
class X11FrameStream final : public FrameStream {
public:
    struct Settings {
        std::string displayName;
        QRect area;                     ///< root pixels
        std::optional<uint32_t> window; ///< the client window to read; absent for the screen
        std::chrono::nanoseconds interval{33'333'334};
        int queueDepth = 3; ///< frames waiting on the queue beyond which frames are skipped
    };

    explicit X11FrameStream(Settings settings);
    ~X11FrameStream() override;

    Expected<void, CaptureError> start(SerialQueue& queue, FrameOutput& output) override;
    Expected<void, CaptureError> stop() override;

private:
    void run();
    /// Reads and queues one frame.
    void deliverFrame();
    void waitForEvents(std::chrono::steady_clock::time_point until);
    void end(const CaptureError& error);
    void release();

    Settings m_settings;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11CaptureSource> m_source;
    std::unique_ptr<X11ShmImage> m_image;
    SerialQueue* m_queue = nullptr;
    FrameOutput* m_output = nullptr;
    std::shared_ptr<std::atomic<int>> m_waiting = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> m_stopping{false};
    int m_wakeUp = -1; ///< an eventfd that interrupts the thread's wait
    std::thread m_thread;
};

} // namespace Ferrowind

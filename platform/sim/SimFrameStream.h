#pragma once

#include <capture/FrameStream.h>
#include <capture/StreamConfiguration.h>
#include <stitching/PixelFrame.h>

#include <chrono>
#include <optional>

namespace Ferrowind {

class SimDesktop;

/// A frame stream of an area of the simulated desktop. Frames fall due with the desktop's clock; the desktop
/// must outlive the stream.
class SimFrameStream final : public FrameStream {
public:
    SimFrameStream(SimDesktop& desktop, ContentFilter filter, StreamConfiguration configuration);
    ~SimFrameStream() override;

    Expected<void, CaptureError> start(SerialQueue& queue, FrameOutput& output) override;
    Expected<void, CaptureError> stop() override;

    bool isRunning() const { return m_queue != nullptr; }

private:
    friend class SimDesktop;
    /// Delivers the frames due up to `now`.
    void deliverFramesUntil(std::chrono::nanoseconds now);
    void deliverFrame();
    void deliverStop(const CaptureError& error);

    SimDesktop& m_desktop;
    ContentFilter m_filter;
    StreamConfiguration m_configuration;
    std::chrono::nanoseconds m_interval;
    std::chrono::nanoseconds m_nextFrameTime{0};
    std::optional<PixelFrame> m_lastPicture;
    SerialQueue* m_queue = nullptr;
    FrameOutput* m_output = nullptr;
};

} // namespace Ferrowind

/*
 * Delivers simulated capture frames from a SimDesktop. start attaches the stream once its display
 * is known. The desktop's advance then calls deliverFramesUntil, and each frame that falls due is
 * rendered, given a status, converted to padded blue, green, red, alpha rows and queued for the
 * output on the caller's queue. stop detaches the stream, and the destructor stops it as well.
 */
#include "SimFrameStream.h"
#include "SimDesktop.h"

#include <algorithm>
#include <memory>

namespace Ferrowind {

SimFrameStream::SimFrameStream(SimDesktop& desktop, ContentFilter filter, StreamConfiguration configuration)
    : m_desktop(desktop), m_filter(std::move(filter)), m_configuration(std::move(configuration)),
      m_interval(std::max(m_configuration.minimumFrameInterval, SimDesktop::shortestFrameInterval)) {}

SimFrameStream::~SimFrameStream() {
    stop();
}

Expected<void, CaptureError> SimFrameStream::start(SerialQueue& queue, FrameOutput& output) {
    if (isRunning()) {
        return unexpected(CaptureError::platform("The stream is already running."));
    }
    // Refused when the filter names a display the desktop does not have.
    if (!m_desktop.nativeArea(m_filter, m_configuration)) {
        return unexpected(CaptureFailure::displayUnavailable());
    }
    m_queue = &queue;
    m_output = &output;
    m_desktop.attach(*this);
    return {};
}

Expected<void, CaptureError> SimFrameStream::stop() {
    if (isRunning()) {
        m_desktop.detach(*this);
        m_queue = nullptr;
        m_output = nullptr;
    }
    return {};
}

void SimFrameStream::deliverFramesUntil(std::chrono::nanoseconds now) {
    // One frame per interval up to now. Advancing 100 ms from a due time of 0 delivers three
    // frames, at 0, about 33.3 and about 66.7 ms; the fourth falls just after 100 ms because the
    // interval is rounded up.
    while (isRunning() && m_nextFrameTime <= now) {
        deliverFrame();
        m_nextFrameTime += m_interval;
    }
}

void SimFrameStream::deliverFrame() {
    const std::optional<QRect> area = m_desktop.nativeArea(m_filter, m_configuration);
    // If the display has gone, the frame is skipped without using up a scripted status, but the
    // due time still moves on.
    if (!area) {
        return;
    }
    PixelFrame picture = m_desktop.render(m_filter, *area);
    // Only complete frames update m_lastPicture, so after a scripted idle or blank frame the next
    // picture is still compared with the last complete one.
    const FrameStatus natural = picture == m_lastPicture ? FrameStatus::idle : FrameStatus::complete;
    const FrameStatus status = m_desktop.nextScriptedStatus(natural);
    if (status == FrameStatus::complete) {
        m_lastPicture = picture;
    }

    // Blue, green, red, alpha rows with padding after each, as a capture service hands them over.
    const int64_t stride = picture.width * 4 + SimDesktop::rowPadding;
    // Rows are stride bytes apart and the padding keeps its fill value: a frame 100 pixels wide
    // has a stride of 432 bytes.
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(stride * picture.height), 0xEE);
    for (int64_t y = 0; y < picture.height; ++y) {
        const uint8_t* source = picture.bytes.data() + y * picture.width * 4;
        uint8_t* target = bytes->data() + y * stride;
        for (int64_t x = 0; x < picture.width * 4; x += 4) {
            // Red and blue swap places; green and alpha stay.
            target[x] = source[x + 2];
            target[x + 1] = source[x + 1];
            target[x + 2] = source[x];
            target[x + 3] = source[x + 3];
        }
    }
    FrameOutput* output = m_output;
    const StreamFrame frame{status, picture.width, picture.height, stride, {}};
    // The shared bytes keep the pixels alive until the queued task runs, and the output must still
    // exist then.
    m_queue->dispatch([output, frame, bytes] {
        StreamFrame delivered = frame;
        delivered.bytes = *bytes;
        output->didOutputFrame(delivered);
    });
}

void SimFrameStream::deliverStop(const CaptureError& error) {
    // Kept before stop clears it, so didStop still reaches the output. A stream that is not
    // running has no output and reports nothing.
    FrameOutput* output = m_output;
    stop();
    if (output != nullptr) {
        output->didStop(error);
    }
}

} // namespace Ferrowind

#include "PortalFrameStream.h"
#include "PortalLogging.h"

#include <algorithm>

namespace Ferrowind {

namespace {

constexpr std::chrono::nanoseconds shortestInterval{(1'000'000'000 + 29) / 30};

} // namespace

PortalFrameStream::PortalFrameStream(Settings settings) : m_settings(std::move(settings)) {
    m_settings.interval = std::max(m_settings.interval, shortestInterval);
    m_settings.queueDepth = std::max(m_settings.queueDepth, 1);
}

PortalFrameStream::~PortalFrameStream() {
    stop();
}

Expected<void, CaptureError> PortalFrameStream::start(SerialQueue& queue, FrameOutput& output) {
    if (m_opening.joinable() || m_cancellation.isCancelled()) {
        return unexpected(CaptureError::platform("The stream is already running."));
    }
    m_queue = &queue;
    m_output = &output;
    m_opening = std::thread([this] { open(); });
    return {};
}

void PortalFrameStream::open() {
    PipeWireStream::Settings stream;
    stream.area = m_settings.area;
    stream.interval = m_settings.interval;
    PipeWireStream::Handlers handlers;
    handlers.wantsFrame = [waiting = m_waiting, depth = m_settings.queueDepth] { return *waiting < depth; };
    handlers.onFrame = [queue = m_queue, output = m_output, waiting = m_waiting](CroppedFrame frame) {
        ++*waiting;
        queue->dispatch([output, waiting, frame = std::make_shared<CroppedFrame>(std::move(frame))] {
            output->didOutputFrame(StreamFrame{FrameStatus::complete, frame->width, frame->height,
                                               frame->width * 4, frame->pixels});
            --*waiting;
        });
    };
    handlers.onStop = [output = m_output](const CaptureError& error) { output->didStop(error); };

    auto cast = PortalScreenCast::open(m_settings.portal, m_settings.display, std::move(stream),
                                       std::move(handlers), m_cancellation);
    if (!cast) {
        if (!m_cancellation.isCancelled()) {
            qCWarning(lcPortal).noquote()
                << "screen sharing failed:" << QString::fromStdString(cast.error().cause);
            m_output->didStop(cast.error());
        }
        return;
    }
    m_cast = std::move(*cast);
}

Expected<void, CaptureError> PortalFrameStream::stop() {
    m_cancellation.cancel();
    if (m_opening.joinable()) {
        m_opening.join();
    }
    // The stream first: its frames stop before the session that shares them closes.
    if (m_cast) {
        m_cast->stream.reset();
        m_cast.reset();
    }
    return {};
}

} // namespace Ferrowind

/*
 * Runs a screen cast through the desktop portal on a thread of its own and forwards its frames to
 * a FrameOutput through a SerialQueue. start records the queue and output and starts the opening
 * thread; open asks PortalScreenCast for the session and stream, wiring the PipeWire handlers to
 * the queue, and hands the pointer over when one is set. A shared count of frames dispatched but
 * not yet output limits how many wait. stop cancels a pending open, joins it and tears down in
 * order; a stopped stream cannot start again.
 */
#include "PortalFrameStream.h"
#include "PortalLogging.h"

#include <algorithm>

namespace Ferrowind {

namespace {

// Rounded up to 33,333,334 ns, so frames come at most 30 times a second.
constexpr std::chrono::nanoseconds shortestInterval{(1'000'000'000 + 29) / 30};

} // namespace

PortalFrameStream::PortalFrameStream(Settings settings) : m_settings(std::move(settings)) {
    m_settings.interval = std::max(m_settings.interval, shortestInterval);
    // A depth below one would make wantsFrame refuse every frame.
    m_settings.queueDepth = std::max(m_settings.queueDepth, 1);
}

PortalFrameStream::~PortalFrameStream() {
    stop();
}

Expected<void, CaptureError> PortalFrameStream::start(SerialQueue& queue, FrameOutput& output) {
    // A second start while opening runs, or any start after stop, is refused, since the
    // cancellation stays set.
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
    // Example with depth 2: while two frames wait on the queue, further frames are skipped before
    // any copying.
    handlers.wantsFrame = [waiting = m_waiting, depth = m_settings.queueDepth] { return *waiting < depth; };
    handlers.onFrame = [queue = m_queue, output = m_output, waiting = m_waiting](CroppedFrame frame) {
        // Counted before dispatch and released after didOutputFrame, so the count covers the whole
        // time a frame is pending.
        ++*waiting;
        queue->dispatch([output, waiting, frame = std::make_shared<CroppedFrame>(std::move(frame))] {
            output->didOutputFrame(StreamFrame{FrameStatus::complete, frame->width, frame->height,
                                               frame->width * 4, frame->pixels});
            --*waiting;
        });
    };
    handlers.onStop = [output = m_output](const CaptureError& error) { output->didStop(error); };

    ScreenCastPortal::Settings portal = m_settings.portal;
    portal.withPointer = m_settings.pointer != nullptr;
    auto cast = PortalScreenCast::open(portal, m_settings.display, std::move(stream), std::move(handlers),
                                       m_cancellation);
    if (!cast) {
        // A failure caused by stop is not reported; a user's refusal is reported but not logged as
        // a warning.
        if (!m_cancellation.isCancelled()) {
            if (!cast.error().cancelledByUser) {
                qCWarning(lcPortal).noquote()
                    << "screen sharing failed:" << QString::fromStdString(cast.error().cause);
            }
            m_output->didStop(cast.error());
        }
        return;
    }
    if (m_settings.pointer) {
        aimPointer(*cast->session);
    }
    m_cast = std::move(*cast);
}

void PortalFrameStream::aimPointer(const ScreenCastSession& session) {
    const std::optional<bool> controls = session.controlsPointer();
    // An empty answer leaves the pointer neither attached nor refused.
    if (controls == true) {
        // The monitor's stream shows the display: the area's display-local coordinates are the stream's.
        m_settings.pointer->attach(
            {session.bus(), session.handle(), session.streams().front().node, m_settings.area.center()});
    } else if (controls == false) {
        qCInfo(lcPortal) << "the user did not let Ferrowind control the pointer";
        m_settings.pointer->refuse();
    }
}

Expected<void, CaptureError> PortalFrameStream::stop() {
    // Cancelling before the join lets a pending open see the cancellation it was given.
    m_cancellation.cancel();
    if (m_opening.joinable()) {
        m_opening.join();
    }
    if (m_settings.pointer) {
        m_settings.pointer->detach();
    }
    // The stream first: its frames stop before the session that shares them closes.
    if (m_cast) {
        m_cast->stream.reset();
        m_cast.reset();
    }
    return {};
}

} // namespace Ferrowind

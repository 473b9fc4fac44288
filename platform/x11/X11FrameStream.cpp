#include "X11FrameStream.h"
#include "X11CaptureSource.h"
#include "X11Connection.h"
#include "X11Logging.h"
#include "X11Reply.h"
#include "X11ShmImage.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace Ferrowind {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::nanoseconds shortestInterval{(1'000'000'000 + 29) / 30};
/// A window read off screen shows no change when what covered it goes away, and the receiver may have
/// turned away the frames that came while it was covered: after this long without a frame, the area is read
/// again anyway.
constexpr std::chrono::milliseconds refreshInterval{500};
/// The first image decides where the whole capture starts, so the stream gives a window that was covered
/// until now (by the selection) more time to repaint than a still does: a busy machine can take a while.
constexpr std::chrono::milliseconds firstImageQuiet{200};
constexpr std::chrono::milliseconds longestFirstImageWait{1500};

} // namespace

X11FrameStream::X11FrameStream(Settings settings) : m_settings(std::move(settings)) {
    m_settings.interval = std::max(m_settings.interval, shortestInterval);
    m_settings.queueDepth = std::max(m_settings.queueDepth, 1);
}

X11FrameStream::~X11FrameStream() {
    stop();
}

Expected<void, CaptureError> X11FrameStream::start(SerialQueue& queue, FrameOutput& output) {
    if (m_thread.joinable()) {
        return unexpected(CaptureError::platform("The stream is already running."));
    }
    auto connection = X11Connection::open(m_settings.displayName);
    if (!connection) {
        return unexpected(connection.error());
    }
    m_connection = std::move(*connection);
    auto source = X11CaptureSource::create(*m_connection, m_settings.window);
    if (!source) {
        release();
        return unexpected(source.error());
    }
    m_source = std::move(*source);
    if (!m_source->watchScreenArea(m_settings.area)) {
        release();
        return unexpected(CaptureError::platform("The X server cannot report changes on the screen."));
    }
    auto image = X11ShmImage::create(*m_connection, m_settings.area.width(), m_settings.area.height());
    if (!image) {
        release();
        return unexpected(image.error());
    }
    m_image = std::move(*image);
    m_wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeUp < 0) {
        release();
        return unexpected(CaptureError::platform("The stream could not make its wake-up event."));
    }
    m_queue = &queue;
    m_output = &output;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return {};
}

Expected<void, CaptureError> X11FrameStream::stop() {
    if (m_thread.joinable()) {
        m_stopping = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wakeUp, &one, sizeof one);
        m_thread.join();
    }
    release();
    return {};
}

void X11FrameStream::release() {
    // The source and the image give their server resources back on the connection: before it closes.
    m_image.reset();
    m_source.reset();
    m_connection.reset();
    if (m_wakeUp >= 0) {
        close(m_wakeUp);
        m_wakeUp = -1;
    }
    m_queue = nullptr;
    m_output = nullptr;
}

void X11FrameStream::run() {
    // The first frame shows the window once it has repainted what covered it until now (the selection):
    // what the server had on screen before that is no image of the window.
    m_source->settle(firstImageQuiet, longestFirstImageWait, &m_stopping);
    auto nextFrame = Clock::now();
    auto lastFrame = nextFrame;
    while (!m_stopping) {
        while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection->get())}) {
            m_source->handle(*event);
        }
        if (!m_connection->isUsable()) {
            end(CaptureError::platform("The X display closed the connection."));
            return;
        }
        if (m_source->isGone()) {
            end(CaptureFailure::windowUnavailable());
            return;
        }
        const auto now = Clock::now();
        if (now >= nextFrame && *m_waiting < m_settings.queueDepth &&
            (m_source->takeDamage() || now >= lastFrame + refreshInterval)) {
            deliverFrame();
            // Frames keep to a grid of intervals, so that waking late does not lower the rate; after a pause
            // the grid starts again.
            nextFrame += m_settings.interval;
            if (nextFrame < now) {
                nextFrame = now + m_settings.interval;
            }
            lastFrame = now;
        }
        // Changes that come early wait for the interval; without changes, only events wake the thread.
        waitForEvents(now < nextFrame ? nextFrame : now + m_settings.interval);
    }
}

void X11FrameStream::deliverFrame() {
    const std::optional<X11CaptureSource::Drawable> drawable = m_source->drawable();
    if (!drawable) {
        return; // not shown now: nothing to read until it is mapped again
    }
    const QRect rect = m_settings.area.translated(-drawable->origin);
    const auto pixels = m_image->read(drawable->id, rect);
    if (!pixels) {
        // A window resized or moved past the area shows nothing of it; a destroyed one ends the stream
        // with the events that follow.
        return;
    }
    // The frame's own copy: the sink handles it on its queue, after the next read has begun.
    auto bytes = std::make_shared<std::vector<uint8_t>>(pixels->begin(), pixels->end());
    const StreamFrame frame{
        FrameStatus::complete, rect.width(), rect.height(), int64_t(rect.width()) * 4, {}};
    FrameOutput* output = m_output;
    std::shared_ptr<std::atomic<int>> waiting = m_waiting;
    ++*waiting;
    m_queue->dispatch([output, frame, bytes, waiting] {
        StreamFrame delivered = frame;
        delivered.bytes = *bytes;
        output->didOutputFrame(delivered);
        --*waiting;
    });
}

void X11FrameStream::waitForEvents(Clock::time_point until) {
    xcb_flush(m_connection->get());
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    pollfd sources[] = {{xcb_get_file_descriptor(m_connection->get()), POLLIN, 0}, {m_wakeUp, POLLIN, 0}};
    poll(sources, 2, static_cast<int>(std::clamp<int64_t>(left.count(), 0, 1000)));
}

void X11FrameStream::end(const CaptureError& error) {
    if (!m_stopping) {
        qCWarning(lcX11).noquote() << "frame stream ended:" << QString::fromStdString(error.cause);
        m_output->didStop(error);
    }
}

} // namespace Ferrowind

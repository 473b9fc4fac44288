/*
 * Holds the simulated desktop's screens and its window stack, front window first, and turns them
 * into frames. render paints the background and then each shown window's scrolled content, back to
 * front. nativeArea maps a capture configuration to the native rectangle it shows. Wheel events
 * change only the scroll offset of the frontmost on-screen window under the point, clamped to its
 * content. advance moves the desktop clock and has every attached stream deliver the frames due by
 * then; scripted statuses are used up one per rendered frame, across all streams, in the order
 * they were scripted.
 */
#include "SimDesktop.h"
#include "SimFrameStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Ferrowind {

void SimDesktop::addScreen(const CaptureDisplay& screen) {
    m_screens.push_back(screen);
}

void SimDesktop::addWindow(SimWindow window) {
    // Inserted at the front because m_windows is kept front to back.
    m_windows.insert(m_windows.begin(), std::move(window));
}

void SimDesktop::removeWindow(WindowID window) {
    // Removes every window with that ID; an unknown ID changes nothing.
    std::erase_if(m_windows, [window](const SimWindow& candidate) { return candidate.windowID == window; });
}

void SimDesktop::moveWindow(WindowID window, QPoint topLeft) {
    // An unknown ID is ignored. Only the position changes; size, content and scroll offset stay.
    if (SimWindow* found = mutableWindow(window)) {
        found->bounds.moveTopLeft(topLeft);
    }
}

void SimDesktop::raiseWindow(WindowID window) {
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [window](const SimWindow& candidate) {
        return candidate.windowID == window;
    });
    if (found != m_windows.end()) {
        // rotate moves the found window to the front and shifts the windows that were before it
        // back by one, keeping their order: with A, B, C front to back, raising C gives C, A, B.
        std::rotate(m_windows.begin(), found, found + 1);
    }
}

const SimWindow* SimDesktop::window(WindowID window) const {
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [window](const SimWindow& candidate) {
        return candidate.windowID == window;
    });
    // Gives the first match, which is the frontmost window with that ID. The pointer points into
    // m_windows, and adding, removing or reordering windows invalidates it.
    return found == m_windows.end() ? nullptr : &*found;
}

SimWindow* SimDesktop::mutableWindow(WindowID window) {
    // Reuses the const lookup. Casting the constness away is sound because this object itself is
    // not const here.
    return const_cast<SimWindow*>(std::as_const(*this).window(window));
}

bool SimDesktop::postScroll(QPoint point, QPoint pixels) {
    // Windows that are not on screen are passed over, so the scroll reaches the frontmost visible
    // window under the point.
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [point](const SimWindow& candidate) {
        return candidate.isOnScreen && candidate.bounds.contains(point);
    });
    if (found == m_windows.end()) {
        return false;
    }
    // The largest offset shows the end of the content; content no larger than the window gives 0.
    // Content 800 high in a window 600 high allows offsets 0 to 200, so an offset of 150 scrolled
    // by 100 is clamped to 200.
    const auto maximumX =
        static_cast<int>(std::max<int64_t>(0, found->content.width - found->bounds.width()));
    const auto maximumY =
        static_cast<int>(std::max<int64_t>(0, found->content.height - found->bounds.height()));
    found->scrollOffset = QPoint(std::clamp(found->scrollOffset.x() + pixels.x(), 0, maximumX),
                                 std::clamp(found->scrollOffset.y() + pixels.y(), 0, maximumY));
    return true;
}

bool SimDesktop::postScrollNotches(QPoint point, QPoint notches) {
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [point](const SimWindow& candidate) {
        return candidate.isOnScreen && candidate.bounds.contains(point);
    });
    if (found == m_windows.end()) {
        return false;
    }
    // Two notches with the default 60 notchPixels scroll 120 pixels. postScroll repeats the lookup
    // and finds the same window.
    return postScroll(point, notches * found->notchPixels);
}

PixelFrame SimDesktop::render(const ContentFilter& filter, const QRect& nativeArea) const {
    // Four bytes per pixel, red, green, blue, alpha, first filled with the opaque background
    // colour.
    PixelFrame frame{nativeArea.width(), nativeArea.height(),
                     std::vector<uint8_t>(static_cast<size_t>(nativeArea.width()) * nativeArea.height() * 4)};
    for (size_t i = 0; i < frame.bytes.size(); i += 4) {
        frame.bytes[i] = static_cast<uint8_t>(backgroundColor >> 16);
        frame.bytes[i + 1] = static_cast<uint8_t>(backgroundColor >> 8);
        frame.bytes[i + 2] = static_cast<uint8_t>(backgroundColor);
        frame.bytes[i + 3] = 0xFF;
    }
    // Painted back to front, so that windows in front cover those behind.
    for (auto window = m_windows.rbegin(); window != m_windows.rend(); ++window) {
        // Painted only when the window is on screen, the filter names no single window or names
        // this one, and its process is not the excluded one.
        const bool shown = window->isOnScreen &&
                           (!filter.includedWindow || *filter.includedWindow == window->windowID) &&
                           (!filter.excludedProcessID || *filter.excludedProcessID != window->processID);
        const QRect visible = window->bounds & nativeArea;
        if (!shown || visible.isEmpty()) {
            continue;
        }
        // The column in the content where the visible part starts. A window at x 100, scrolled by
        // 40 and clipped to start at x 150, starts at content column 90. contentWidth cuts rows
        // off where the content ends.
        const int contentX = visible.x() - window->bounds.x() + window->scrollOffset.x();
        const int contentWidth =
            std::min<int>(visible.width(), static_cast<int>(window->content.width) - contentX);
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const int64_t contentY = y - window->bounds.y() + window->scrollOffset.y();
            if (contentWidth <= 0 || contentY >= window->content.height) {
                continue; // beyond the end of the content: the desktop shows through
            }
            // The target offset is relative to nativeArea and the source offset to the content,
            // both at four bytes per pixel; each row is one copy.
            std::memcpy(frame.bytes.data() +
                            ((y - nativeArea.y()) * frame.width + (visible.x() - nativeArea.x())) * 4,
                        window->content.bytes.data() + (contentY * window->content.width + contentX) * 4,
                        static_cast<size_t>(contentWidth) * 4);
        }
    }
    return frame;
}

std::optional<QRect> SimDesktop::nativeArea(const ContentFilter& filter,
                                            const StreamConfiguration& configuration) const {
    // The screen is chosen by filter.displayID. An unknown display gives no area, and that also
    // makes SimFrameStream::start refuse.
    const auto screen =
        std::find_if(m_screens.begin(), m_screens.end(), [&filter](const CaptureDisplay& candidate) {
            return candidate.displayID == filter.displayID;
        });
    if (screen == m_screens.end()) {
        return std::nullopt;
    }
    // Without a sourceRect the whole screen frame is used. The source origin is scaled to native
    // pixels and added to the screen's native origin, while the size is the configuration's width
    // and height. Source x 10 on a scale-2 screen at native x 1920 starts at 1940.
    const QRectF source = configuration.sourceRect.value_or(QRectF(QPointF(0, 0), screen->frame.size()));
    const QPoint origin(static_cast<int>(std::lround(source.x() * screen->scale)),
                        static_cast<int>(std::lround(source.y() * screen->scale)));
    return QRect(screen->nativeOrigin + origin,
                 QSize(static_cast<int>(configuration.width), static_cast<int>(configuration.height)));
}

void SimDesktop::advance(std::chrono::nanoseconds elapsed) {
    // A long step lets a stream deliver several frames in one call.
    m_clock += elapsed;
    // Delivery may stop a stream, so walk over a copy of the list.
    const std::vector<SimFrameStream*> streams = m_streams;
    for (SimFrameStream* stream : streams) {
        stream->deliverFramesUntil(m_clock);
    }
}

void SimDesktop::scriptFrameStatuses(std::vector<FrameStatus> statuses) {
    // Appended, so statuses from several calls are used in the order they were given.
    m_scriptedStatuses.insert(m_scriptedStatuses.end(), statuses.begin(), statuses.end());
}

FrameStatus SimDesktop::nextScriptedStatus(FrameStatus natural) {
    if (m_scriptedStatuses.empty()) {
        return natural;
    }
    const FrameStatus scripted = m_scriptedStatuses.front();
    m_scriptedStatuses.pop_front();
    return scripted;
}

void SimDesktop::stopStreams(const CaptureError& error) {
    // Copied because deliverStop calls stop, which detaches the stream and edits m_streams.
    const std::vector<SimFrameStream*> streams = m_streams;
    for (SimFrameStream* stream : streams) {
        stream->deliverStop(error);
    }
}

void SimDesktop::attach(SimFrameStream& stream) {
    // The first frame falls due at the current time, so the next advance delivers it, even with
    // zero elapsed.
    stream.m_nextFrameTime = m_clock;
    m_streams.push_back(&stream);
}

void SimDesktop::detach(SimFrameStream& stream) {
    // Called when the stream stops; after that, advance no longer reaches it.
    std::erase(m_streams, &stream);
}

} // namespace Ferrowind

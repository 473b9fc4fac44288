#pragma once

#include <capture/CaptureError.h>
#include <capture/FrameOutput.h>
#include <capture/ScreenGrabber.h>
#include <capture/StreamConfiguration.h>
#include <capture/StreamFrame.h>
#include <capture/WindowList.h>
#include <stitching/PixelFrame.h>

#include <QPoint>
#include <QRect>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace Ferrowind {

class SimFrameStream;

/// A window of the simulated desktop. Its content is an image larger than the window; the window shows
/// the part of it at `scrollOffset`.
struct SimWindow {
    WindowID windowID = 0;
    int64_t processID = 0;
    QString applicationName;
    QString title;
    QRect bounds; ///< native pixels
    int layer = 0;
    bool isOnScreen = true;
    PixelFrame content; ///< red, green, blue, alpha; at least as large as the window
    QPoint scrollOffset;
    int notchPixels = 60; ///< how far one wheel notch scrolls
};

/// A deterministic desktop for tests and for running without a display server: screens, stacked windows
/// whose content scrolls when wheel events are posted over them, and frame streams that advance only with
/// the desktop's own clock. Everything happens on the thread that drives it, except the frame tasks it
/// queues for the streams' outputs.
class SimDesktop {
public:
    static constexpr uint32_t backgroundColor = 0x2B3A4A;
    static constexpr std::chrono::nanoseconds shortestFrameInterval{(1'000'000'000 + 29) / 30};
    /// Bytes after each row of a delivered frame, so that receivers must honour the stride.
    static constexpr int64_t rowPadding = 32;

    SimDesktop() = default;
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    void addScreen(const CaptureDisplay& screen);
    const std::vector<CaptureDisplay>& screens() const { return m_screens; }

    /// Adds the window in front of all others.
    void addWindow(SimWindow window);
    void removeWindow(WindowID window);
    void moveWindow(WindowID window, QPoint topLeft);
    /// Brings the window in front of all others (covering whatever it overlaps).
    void raiseWindow(WindowID window);
    const SimWindow* window(WindowID window) const;
    /// Front to back.
    const std::vector<SimWindow>& windows() const { return m_windows; }

    /// Scrolls the frontmost window under the point (native pixels) by whole pixels; positive values move
    /// towards the end (down, right) of its content. Clamped to the content. False when no window is there.
    bool postScroll(QPoint point, QPoint pixels);
    /// The same in wheel notches of the window's `notchPixels`.
    bool postScrollNotches(QPoint point, QPoint notches);

    /// The filtered desktop in a rectangle of native pixels, opaque red, green, blue, alpha.
    PixelFrame render(const ContentFilter& filter, const QRect& nativeArea) const;
    /// The native pixel rectangle a capture configuration shows; absent when its display is unknown.
    std::optional<QRect> nativeArea(const ContentFilter& filter,
                                    const StreamConfiguration& configuration) const;

    /// Moves the clock on; every running stream delivers the frames that fall due, at most 30 a second.
    /// A frame whose picture did not change since the stream's last frame is delivered as `idle`.
    void advance(std::chrono::nanoseconds elapsed);
    /// The next frames of every stream carry these statuses instead (idle, blank, …), in order.
    void scriptFrameStatuses(std::vector<FrameStatus> statuses);
    /// Every running stream ends with this error, as a platform that stops capturing would.
    void stopStreams(const CaptureError& error);

private:
    friend class SimFrameStream;
    void attach(SimFrameStream& stream);
    void detach(SimFrameStream& stream);
    SimWindow* mutableWindow(WindowID window);
    FrameStatus nextScriptedStatus(FrameStatus natural);

    std::vector<CaptureDisplay> m_screens;
    std::vector<SimWindow> m_windows;
    std::vector<SimFrameStream*> m_streams;
    std::deque<FrameStatus> m_scriptedStatuses;
    std::chrono::nanoseconds m_clock{0};
};

} // namespace Ferrowind

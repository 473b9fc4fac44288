#pragma once

#include <capture/DesktopFocus.h>
#include <capture/StreamConfiguration.h>
#include <capture/WindowList.h>

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace Ferrowind {

/// The window a scrolling capture is bound to: where its area lies, and how to tell whether the window is
/// still in place, uncovered and focused.
struct AutoScrollTarget {
    /// One entry of the window list that Auto-scroll looks at. `bounds` are native pixels.
    struct Window {
        WindowID id = 0;
        int64_t processID = 0;
        QRect bounds;
        QString appName;
        std::optional<QString> windowName;

        bool operator==(const Window&) const = default;
    };

    QRectF area; ///< the capture area, global logical coordinates
    int64_t processID = 0;
    QString title; ///< the application name, or application name + " – " + window name
    WindowID windowID = 0;
    QRect originalBounds;    ///< the window's bounds when the capture started, native pixels
    QRectF apertureInQuartz; ///< the capture area in native pixels

    /// The normal windows of other programs that are on screen and not empty, front to back. A list that
    /// cannot be read is empty.
    static std::vector<Window> windows(WindowList& windowList, int64_t ownProcessID);

    /// The target for a capture area: the front window at the aperture's centre, which must contain the
    /// whole aperture. Absent otherwise.
    static std::optional<AutoScrollTarget> create(const std::vector<Window>& windows, const QRectF& area,
                                                  const QRectF& apertureInQuartz);

    /// The target's entry while it is still visible: in place (its bounds unchanged) and with no window in
    /// front of it over the aperture.
    std::optional<Window> visibleWindow(const std::vector<Window>& windows) const;

    /// Whether `window` (the target's entry) is its application's focused window; absent when unknown.
    std::optional<bool> isFocused(const Window& window, DesktopFocus& focus) const;

    /// Whether the target is visible and the front window: at `point` (native pixels) when given, and
    /// focused in its application (or, when focus is unknown, its application's front window).
    bool isFrontWindow(const std::vector<Window>& windows, DesktopFocus& focus,
                       std::optional<QPointF> point = std::nullopt) const;

    bool operator==(const AutoScrollTarget&) const = default;
};

} // namespace Ferrowind

/*
 * Binds a scrolling capture to the window under its area, and later checks that this window is
 * still in place, uncovered and focused. windows() turns the platform list into filtered entries,
 * and create() picks the target from them. Each check takes a freshly read list. isFrontWindow
 * chains visibleWindow, an optional hit test at a point and isFocused, and falls back to process
 * order when focus is unknown.
 */
#include "AutoScrollTarget.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

/// Focused-window geometry may differ from the window list by a frame border or rounding.
constexpr int focusTolerance = 3;

// True only when the target is the earliest entry of its process, which in a front-to-back list is
// that process's front window.
bool isFirstWindowOfItsProcess(const std::vector<AutoScrollTarget::Window>& windows,
                               const AutoScrollTarget& target) {
    const auto first =
        std::find_if(windows.begin(), windows.end(), [&target](const AutoScrollTarget::Window& window) {
            return window.processID == target.processID;
        });
    return first != windows.end() && first->id == target.windowID;
}

bool isWithinTolerance(int a, int b) {
    return std::abs(a - b) <= focusTolerance;
}

} // namespace

std::vector<AutoScrollTarget::Window> AutoScrollTarget::windows(WindowList& windowList,
                                                                int64_t ownProcessID) {
    std::vector<Window> result;
    const auto all = windowList.windows();
    if (!all) {
        return result;
    }
    for (const WindowInfo& info : *all) {
        // Drops entries with no ID, this program's own windows, windows on a non-zero layer,
        // off-screen windows and windows with empty bounds.
        if (info.windowID == 0 || info.processID == ownProcessID || info.layer != 0 || !info.isOnScreen ||
            info.bounds.isEmpty()) {
            continue;
        }
        Window window{info.windowID, info.processID, info.bounds,
                      info.applicationName.isEmpty() ? QStringLiteral("Selected app") : info.applicationName,
                      std::nullopt};
        // A null title leaves windowName absent, while an empty non-null title is kept.
        if (!info.title.isNull()) {
            window.windowName = info.title;
        }
        result.push_back(std::move(window));
    }
    return result;
}

std::optional<AutoScrollTarget> AutoScrollTarget::create(const std::vector<Window>& windows,
                                                         const QRectF& area, const QRectF& apertureInQuartz) {
    const QPointF centre = apertureInQuartz.center();
    // The first entry containing the centre is the front one there; if it does not hold the whole
    // aperture, no target is made.
    const auto front = std::find_if(windows.begin(), windows.end(), [&centre](const Window& window) {
        return QRectF(window.bounds).contains(centre);
    });
    if (front == windows.end() || !QRectF(front->bounds).contains(apertureInQuartz)) {
        return std::nullopt;
    }
    QString title = front->appName;
    const QString name = front->windowName.value_or(QString()).trimmed();
    // Example: Editor with window notes.txt gives "Editor – notes.txt", while a window named
    // Editor or a blank name adds nothing.
    if (!name.isEmpty() && name != front->appName) {
        title += QStringLiteral(" – ") + name;
    }
    return AutoScrollTarget{area, front->processID, title, front->id, front->bounds, apertureInQuartz};
}

std::optional<AutoScrollTarget::Window>
AutoScrollTarget::visibleWindow(const std::vector<Window>& windows) const {
    const auto entry = std::find_if(windows.begin(), windows.end(), [this](const Window& window) {
        return window.id == windowID && window.processID == processID;
    });
    // A moved or resized window counts as not visible.
    if (entry == windows.end() || entry->bounds != originalBounds) {
        return std::nullopt;
    }
    // Only entries before the target, those in front of it, are checked, and any overlap with the
    // aperture hides it.
    const bool covered = std::any_of(windows.begin(), entry, [this](const Window& window) {
        return QRectF(window.bounds).intersects(apertureInQuartz);
    });
    if (covered) {
        return std::nullopt;
    }
    return *entry;
}

std::optional<bool> AutoScrollTarget::isFocused(const Window& window, DesktopFocus& focus) const {
    const std::optional<FocusedWindow> focused = focus.focusedWindow(processID);
    if (!focused) {
        return std::nullopt;
    }
    const QRect& a = focused->bounds;
    const QRect& b = window.bounds;
    // The tolerance is inclusive: a focused x of 100 and a target x of 103 match, while 104 gives
    // a definite false.
    if (!isWithinTolerance(a.x(), b.x()) || !isWithinTolerance(a.y(), b.y()) ||
        !isWithinTolerance(a.width(), b.width()) || !isWithinTolerance(a.height(), b.height())) {
        return false;
    }
    // When both titles are known they must match exactly; otherwise geometry alone decides.
    if (window.windowName && !window.windowName->isEmpty() && !focused->title.isEmpty()) {
        return *window.windowName == focused->title;
    }
    return true;
}

bool AutoScrollTarget::isFrontWindow(const std::vector<Window>& windows, DesktopFocus& focus,
                                     std::optional<QPointF> point) const {
    const std::optional<Window> visible = visibleWindow(windows);
    if (!visible) {
        return false;
    }
    if (point) {
        const auto atPoint = std::find_if(windows.begin(), windows.end(), [&point](const Window& window) {
            return QRectF(window.bounds).contains(*point);
        });
        if (atPoint == windows.end() || atPoint->id != windowID) {
            return false;
        }
    }
    if (const std::optional<bool> focused = isFocused(*visible, focus)) {
        return *focused;
    }
    // When focus is unknown, fall back to process order.
    return isFirstWindowOfItsProcess(windows, *this);
}

} // namespace Ferrowind

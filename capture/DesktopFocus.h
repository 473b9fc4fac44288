#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

namespace Ferrowind {

/// The focused window of an application, as the desktop reports it. `bounds` are native pixels.
struct FocusedWindow {
    QRect bounds;
    QString title;

    bool operator==(const FocusedWindow&) const = default;
};

/// The pointer and which application and window have the input focus, as a platform backend sees them.
/// Used on the main thread. Answers a backend cannot give are absent ("unknown").
class DesktopFocus {
public:
    virtual ~DesktopFocus() = default;
    /// The pointer in the native pixel space of window bounds; absent when unknown.
    virtual std::optional<QPoint> pointerPosition() = 0;
    /// The process of the application that has the input focus; absent when none or unknown.
    virtual std::optional<int64_t> frontmostProcessID() = 0;
    /// The focused window of an application; absent when it cannot be told.
    virtual std::optional<FocusedWindow> focusedWindow(int64_t processID) = 0;
    /// Asks the desktop to give the focus to an application. False when no such application runs;
    /// true only means the request was made: whether it became active shows in `frontmostProcessID()`.
    virtual bool activateApplication(int64_t processID) = 0;
    /// Moves the pointer to `position` (native pixels) as if the user had moved it, so that wheel events
    /// land there. False when this backend cannot move the pointer.
    virtual bool warpPointer(QPoint position) = 0;
};

} // namespace Ferrowind

#include "X11DesktopFocus.h"
#include "X11Connection.h"

namespace Ferrowind {

std::optional<QPoint> X11DesktopFocus::pointerPosition() {
    return std::nullopt;
}

std::optional<int64_t> X11DesktopFocus::frontmostProcessID() {
    return std::nullopt;
}

std::optional<FocusedWindow> X11DesktopFocus::focusedWindow(int64_t) {
    return std::nullopt;
}

bool X11DesktopFocus::activateApplication(int64_t) {
    return false;
}

} // namespace Ferrowind

#include "SimScrollEventPoster.h"
#include "SimDesktop.h"
#include "SimDesktopFocus.h"

namespace Ferrowind {

bool SimScrollEventPoster::requestPostingAccess() {
    m_accessGranted = m_accessGranted || m_grantedOnRequest;
    return m_accessGranted;
}

bool SimScrollEventPoster::post(QPoint delta) {
    const std::optional<QPoint> pointer = m_focus.pointerPosition();
    if (!m_available || !pointer) {
        return false;
    }
    // An event over no window is lost, as on a real desktop; it was still posted.
    if (m_notches) {
        m_desktop.postScrollNotches(*pointer, delta);
    } else {
        m_desktop.postScroll(*pointer, delta);
    }
    if (m_observer) {
        m_observer(*pointer, delta);
    }
    return true;
}

} // namespace Ferrowind

#pragma once

#include <capture/ScrollEventPoster.h>

#include <functional>

namespace Ferrowind {

class SimDesktop;
class SimDesktopFocus;

/// Wheel events on the simulated desktop, posted at the simulated pointer: exact pixels, or whole notches
/// of the receiving window's `notchPixels`.
class SimScrollEventPoster final : public ScrollEventPoster {
public:
    SimScrollEventPoster(SimDesktop& desktop, SimDesktopFocus& focus) : m_desktop(desktop), m_focus(focus) {}

    void setPostsWholeNotches(bool notches) { m_notches = notches; }
    /// Whether posting is allowed already, and whether asking for it grants it.
    void setPostingAccess(bool granted, bool grantedOnRequest = false) {
        m_accessGranted = granted;
        m_grantedOnRequest = grantedOnRequest;
    }
    /// When false, no event can be posted at all.
    void setAvailable(bool available) { m_available = available; }
    /// Called with the pointer position and the delta of every posted event.
    void observePosts(std::function<void(QPoint position, QPoint delta)> observer) {
        m_observer = std::move(observer);
    }

    bool postsWholeNotches() const override { return m_notches; }
    bool hasPostingAccess() override { return m_accessGranted; }
    bool requestPostingAccess() override;
    bool prepare() override { return m_available; }
    bool post(QPoint delta) override;

private:
    SimDesktop& m_desktop;
    SimDesktopFocus& m_focus;
    bool m_notches = false;
    bool m_accessGranted = true;
    bool m_grantedOnRequest = false;
    bool m_available = true;
    std::function<void(QPoint, QPoint)> m_observer;
};

} // namespace Ferrowind

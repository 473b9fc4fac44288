#pragma once

#include "PortalPointer.h"

#include <capture/ScrollEventPoster.h>

#include <memory>

namespace Ferrowind {

/// Wheel events of a Wayland desktop, sent in pixels through the pointer of the running screen-cast
/// session where the desktop granted its control in the same dialog. Without such a session nothing can be
/// posted: Auto-scroll is unavailable and the user scrolls by hand.
class PortalScrollEventPoster final : public ScrollEventPoster {
public:
    explicit PortalScrollEventPoster(std::shared_ptr<PortalPointer> pointer)
        : m_pointer(std::move(pointer)) {}

    bool postsWholeNotches() const override { return false; }
    /// False only when the user turned control down for the running session.
    bool hasPostingAccess() override { return !m_pointer->isRefused(); }
    /// The desktop asks with the next capture's dialog, not now.
    bool requestPostingAccess() override { return false; }
    bool prepare() override { return m_pointer->isAttached(); }
    bool post(QPoint delta) override { return m_pointer->scroll(QPointF(delta)); }

private:
    std::shared_ptr<PortalPointer> m_pointer;
};

} // namespace Ferrowind

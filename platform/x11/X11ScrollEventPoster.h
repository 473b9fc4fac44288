#pragma once

#include <capture/ScrollEventPoster.h>

#include <memory>

namespace Ferrowind {

class X11Connection;

/// Wheel events through XTEST at the pointer: every event is one whole notch (buttons 4 to 7), whose
/// distance the receiving toolkit decides.
class X11ScrollEventPoster final : public ScrollEventPoster {
public:
    explicit X11ScrollEventPoster(std::shared_ptr<X11Connection> connection);

    bool postsWholeNotches() const override { return true; }
    /// Granted when the server has XTEST: X lets every client post input.
    bool hasPostingAccess() override { return m_hasTest; }
    bool requestPostingAccess() override { return m_hasTest; }
    bool prepare() override;
    /// Posts |delta| notches, one button press and release each.
    bool post(QPoint delta) override;

private:
    bool click(uint8_t button, int count);

    std::shared_ptr<X11Connection> m_connection;
    bool m_hasTest;
};

} // namespace Ferrowind

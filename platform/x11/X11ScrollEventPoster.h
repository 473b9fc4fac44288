#pragma once

#include <capture/ScrollEventPoster.h>

#include <memory>

namespace Ferrowind {

class X11Connection;

/// Wheel events through XTEST: each event is one whole notch (buttons 4 to 7) at the pointer.
class X11ScrollEventPoster final : public ScrollEventPoster {
public:
    explicit X11ScrollEventPoster(std::shared_ptr<X11Connection> connection)
        : m_connection(std::move(connection)) {}

    bool postsWholeNotches() const override { return true; }
    bool hasPostingAccess() override;
    bool requestPostingAccess() override { return hasPostingAccess(); }
    bool prepare() override { return hasPostingAccess(); }
    bool post(QPoint delta) override;

private:
    std::shared_ptr<X11Connection> m_connection;
};

} // namespace Ferrowind

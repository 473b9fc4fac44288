#pragma once

#include <capture/WindowList.h>

#include <memory>

namespace Ferrowind {

class X11Connection;

/// The managed top-level windows of an X display, front to back, as the window manager reports them.
class X11WindowList final : public WindowList {
public:
    explicit X11WindowList(std::shared_ptr<X11Connection> connection) : m_connection(std::move(connection)) {}

    Expected<std::vector<WindowInfo>, CaptureError> windows() override;

private:
    std::shared_ptr<X11Connection> m_connection;
};

} // namespace Ferrowind

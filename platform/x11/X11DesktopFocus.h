#pragma once

#include <capture/DesktopFocus.h>

#include <memory>

namespace Ferrowind {

class X11Connection;

/// The pointer, the active window and window activation on an X display (EWMH).
class X11DesktopFocus final : public DesktopFocus {
public:
    explicit X11DesktopFocus(std::shared_ptr<X11Connection> connection)
        : m_connection(std::move(connection)) {}

    std::optional<QPoint> pointerPosition() override;
    std::optional<int64_t> frontmostProcessID() override;
    std::optional<FocusedWindow> focusedWindow(int64_t processID) override;
    bool activateApplication(int64_t processID) override;

private:
    std::shared_ptr<X11Connection> m_connection;
};

} // namespace Ferrowind

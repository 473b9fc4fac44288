#pragma once

#include <capture/WindowList.h>

#include <functional>
#include <optional>
#include <vector>

namespace Ferrowind {

/// Lets the user pick one window to capture. Used on the main thread; answers later, on the main thread,
/// with the chosen window's number or with nothing when the user cancelled.
class CaptureWindowChooser {
public:
    using Answer = std::function<void(std::optional<WindowID>)>;

    virtual ~CaptureWindowChooser() = default;
    virtual void chooseCaptureWindow(const std::vector<WindowInfo>& windows, Answer answer) = 0;
};

} // namespace Ferrowind

#pragma once

#include <controller/CaptureWindowChooser.h>

namespace Ferrowind {

/// Asks through the modal "Capture Window" dialog, centred on the screen.
class QtCaptureWindowChooser final : public CaptureWindowChooser {
public:
    void chooseCaptureWindow(const std::vector<WindowInfo>& windows, Answer answer) override;
};

} // namespace Ferrowind

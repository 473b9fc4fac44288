#include "AreaCaptureMode.h"

namespace Ferrowind {

std::string_view areaCaptureModeName(AreaCaptureMode mode) {
    return mode == AreaCaptureMode::still ? "still" : "scrolling";
}

std::optional<AreaCaptureMode> areaCaptureModeFromName(std::string_view name) {
    for (const AreaCaptureMode mode : {AreaCaptureMode::scrolling, AreaCaptureMode::still}) {
        if (areaCaptureModeName(mode) == name) {
            return mode;
        }
    }
    return std::nullopt;
}

} // namespace Ferrowind

#pragma once

#include <optional>
#include <string_view>

namespace Ferrowind {

/// What a selected area becomes: a scrolling capture or a still image.
enum class AreaCaptureMode { scrolling, still };

/// The stored name ("scrolling", "still") and back.
std::string_view areaCaptureModeName(AreaCaptureMode mode);
std::optional<AreaCaptureMode> areaCaptureModeFromName(std::string_view name);

} // namespace Ferrowind

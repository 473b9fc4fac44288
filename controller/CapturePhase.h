#pragma once

#include <string_view>

namespace Ferrowind {

/// Where the capture controller is: nothing running, choosing an area, starting a stream or a still image,
/// receiving frames, handing a capture over, or showing a capture.
enum class CapturePhase { idle, selecting, starting, capturing, finishing, preview };

std::string_view capturePhaseName(CapturePhase phase);

} // namespace Ferrowind

#pragma once

#include <stitching/PixelFrame.h>

#include <array>
#include <optional>
#include <string_view>

namespace Ferrowind {

/// The way new content enters a scrolling capture: at the bottom, top, right or left edge of the frames.
enum class ScrollDirection { down, up, right, left };

inline constexpr std::array<ScrollDirection, 4> allScrollDirections = {
    ScrollDirection::down, ScrollDirection::up, ScrollDirection::right, ScrollDirection::left};

/// The stored name of a direction ("down", …) and back.
std::string_view scrollDirectionName(ScrollDirection direction);
std::optional<ScrollDirection> scrollDirectionFromName(std::string_view name);

/// "Down", "Up", "Right", "Left".
std::string_view title(ScrollDirection direction);
bool isHorizontal(ScrollDirection direction);
/// True when the parts of a capture are shown and exported in reverse order of capture.
bool reversesParts(ScrollDirection direction);

/// The frame turned so that new content arrives at the bottom, as the stitcher expects (`restoring` false),
/// or turned back from that orientation (`restoring` true). Absent for a malformed frame. Downwards the
/// frame is already oriented: a frame handed over as a temporary is moved, not copied.
std::optional<PixelFrame> oriented(ScrollDirection direction, PixelFrame frame, bool restoring);

} // namespace Ferrowind

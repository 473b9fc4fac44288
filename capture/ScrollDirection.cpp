#include "ScrollDirection.h"
#include "PixelTransforms.h"

namespace Ferrowind {

namespace {

struct DirectionNames {
    ScrollDirection direction;
    std::string_view name;
    std::string_view title;
};

constexpr std::array<DirectionNames, 4> directionNames = {{
    {ScrollDirection::down, "down", "Down"},
    {ScrollDirection::up, "up", "Up"},
    {ScrollDirection::right, "right", "Right"},
    {ScrollDirection::left, "left", "Left"},
}};

const DirectionNames& namesOf(ScrollDirection direction) {
    return directionNames[static_cast<size_t>(direction)];
}

} // namespace

std::string_view scrollDirectionName(ScrollDirection direction) {
    return namesOf(direction).name;
}

std::optional<ScrollDirection> scrollDirectionFromName(std::string_view name) {
    for (const DirectionNames& entry : directionNames) {
        if (entry.name == name) {
            return entry.direction;
        }
    }
    return std::nullopt;
}

std::string_view title(ScrollDirection direction) {
    return namesOf(direction).title;
}

bool isHorizontal(ScrollDirection direction) {
    return direction == ScrollDirection::right || direction == ScrollDirection::left;
}

bool reversesParts(ScrollDirection direction) {
    return direction == ScrollDirection::up || direction == ScrollDirection::left;
}

std::optional<PixelFrame> oriented(ScrollDirection direction, const PixelFrame& frame, bool restoring) {
    switch (direction) {
    case ScrollDirection::down:
        return frame;
    case ScrollDirection::up:
        return PixelTransforms::reflectedVertically(frame);
    case ScrollDirection::right:
        // Content entering at the right edge comes out at the bottom after a clockwise turn.
        return restoring ? PixelTransforms::rotatedCounterClockwise(frame)
                         : PixelTransforms::rotatedClockwise(frame);
    case ScrollDirection::left:
        return restoring ? PixelTransforms::rotatedClockwise(frame)
                         : PixelTransforms::rotatedCounterClockwise(frame);
    }
    return std::nullopt;
}

} // namespace Ferrowind

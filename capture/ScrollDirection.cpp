/*
 * Gives scroll directions a stored name and a title, classifies them, and turns frames so the
 * stitcher always sees new content at the bottom.
 */
#include "ScrollDirection.h"
#include "PixelTransforms.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

// The stored names are written by SavedArea::toJson and parsed back by scrollDirectionFromName.
constexpr NameTable<ScrollDirection, 4> names{{
    {ScrollDirection::down, "down"},
    {ScrollDirection::up, "up"},
    {ScrollDirection::right, "right"},
    {ScrollDirection::left, "left"},
}};

constexpr NameTable<ScrollDirection, 4> titles{{
    {ScrollDirection::down, "Down"},
    {ScrollDirection::up, "Up"},
    {ScrollDirection::right, "Right"},
    {ScrollDirection::left, "Left"},
}};

} // namespace

std::string_view scrollDirectionName(ScrollDirection direction) {
    return nameOf(names, direction);
}

std::optional<ScrollDirection> scrollDirectionFromName(std::string_view name) {
    return enumFromName(names, name);
}

std::string_view title(ScrollDirection direction) {
    return nameOf(titles, direction);
}

bool isHorizontal(ScrollDirection direction) {
    return direction == ScrollDirection::right || direction == ScrollDirection::left;
}

bool reversesParts(ScrollDirection direction) {
    return direction == ScrollDirection::up || direction == ScrollDirection::left;
}

// Up is a reflection, which is its own inverse, so restoring uses the same call. Right and left
// rotate one way to orient and the other way to restore.
std::optional<PixelFrame> oriented(ScrollDirection direction, PixelFrame frame, bool restoring) {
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
    // Reached only for a value outside the four enumerators.
    return std::nullopt;
}

} // namespace Ferrowind

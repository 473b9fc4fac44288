/*
 * Finds the pixel box of a UTF-16 range of a read line by uniting the boxes of the characters it
 * touches.
 */
#include "TextObservation.h"

namespace Ferrowind {

std::optional<QRectF> TextObservation::boxOfRange(qsizetype start, qsizetype length) const {
    if (length <= 0) {
        return std::nullopt;
    }
    std::optional<QRectF> united;
    for (const CharacterBox& character : characters) {
        // Half-open overlap: a character at [2, 3) misses the range [0, 2).
        const bool overlaps = character.start < start + length && start < character.start + character.length;
        if (overlaps) {
            united = united ? united->united(character.box) : character.box;
        }
    }
    return united;
}

} // namespace Ferrowind

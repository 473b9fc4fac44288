/*
 * Keeps the per-part edit map sparse. Reads of a missing part give an empty list, and writing an
 * empty list drops the key. Comparison counts a key found on one side only as a change.
 */
#include "PartEdits.h"

namespace Ferrowind {

std::vector<ScreenshotEdit> editsOfPart(const PartEdits& partEdits, int part) {
    const auto found = partEdits.find(part);
    // Returns a copy, so changing the result never alters the map.
    return found == partEdits.end() ? std::vector<ScreenshotEdit>() : found->second;
}

void setEditsOfPart(PartEdits& partEdits, int part, std::vector<ScreenshotEdit> edits) {
    if (edits.empty()) {
        partEdits.erase(part);
    } else {
        partEdits[part] = std::move(edits);
    }
}

std::set<int> changedParts(const PartEdits& before, const PartEdits& after) {
    std::set<int> changed;
    const auto differsIn = [](const PartEdits& other, int part, const std::vector<ScreenshotEdit>& edits) {
        const auto found = other.find(part);
        return found == other.end() || found->second != edits;
    };
    // Both passes are needed to catch parts present on one side only; the set absorbs parts found
    // by both passes.
    for (const auto& [part, edits] : before) {
        if (differsIn(after, part, edits)) {
            changed.insert(part);
        }
    }
    for (const auto& [part, edits] : after) {
        if (differsIn(before, part, edits)) {
            changed.insert(part);
        }
    }
    return changed;
}

} // namespace Ferrowind

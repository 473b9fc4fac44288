#pragma once

#include <capture/CapturedPart.h>

#include <vector>

namespace Ferrowind {

/// The parts of one capture in display order (already reversed for directions that reverse parts).
struct CapturedScreenshot {
    std::vector<CapturedPart> parts;

    bool operator==(const CapturedScreenshot&) const = default;
};

} // namespace Ferrowind

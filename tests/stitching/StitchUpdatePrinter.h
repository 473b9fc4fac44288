#pragma once

#include <stitching/StitchUpdate.h>

#include <ostream>

namespace Ferrowind {

// Lets GoogleTest print updates by name.
inline void PrintTo(StitchUpdate update, std::ostream* out) {
    *out << stitchUpdateName(update);
}

} // namespace Ferrowind

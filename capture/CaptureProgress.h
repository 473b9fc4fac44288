#pragma once

#include <stitching/StitchUpdate.h>

#include <cstdint>

namespace Ferrowind {

/// One report of the frame sink to the controller.
struct CaptureProgress {
    StitchUpdate update = StitchUpdate::started;
    int64_t extent = 0;   ///< rows of the current part's stitched image, in the oriented row direction
    int64_t part = 1;     ///< 1-based number of the part being stitched
    int64_t sequence = 0; ///< per-session report counter: 1 for the first report, strictly increasing
    /// With a lost overlap: the view showed nothing but background, so how far it moved is unknown.
    bool distanceUnknown = false;
    /// Rows at the end of the extent placed by the distance the posted scroll events should move alone,
    /// which no content has confirmed yet.
    int64_t unconfirmedRows = 0;

    bool operator==(const CaptureProgress&) const = default;
};

} // namespace Ferrowind

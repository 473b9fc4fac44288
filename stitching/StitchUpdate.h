#pragma once

#include <string_view>

namespace Ferrowind {

/// What the stitcher did with one frame.
enum class StitchUpdate {
    started,      ///< first frame accepted; the image is that frame
    appended,     ///< the content moved forward; the new rows were added
    unchanged,    ///< same position or scrolled back; nothing added
    lostOverlap,  ///< could not be aligned, malformed or of another size; nothing added
    recovered,    ///< aligned again at offset 0 after a lost overlap
    reachedLimit, ///< adding the frame would pass a part limit, or the frame itself is too large
};

std::string_view stitchUpdateName(StitchUpdate update);

} // namespace Ferrowind

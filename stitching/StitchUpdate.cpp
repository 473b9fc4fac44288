#include "StitchUpdate.h"

namespace Ferrowind {

std::string_view stitchUpdateName(StitchUpdate update) {
    switch (update) {
    case StitchUpdate::started:
        return "started";
    case StitchUpdate::appended:
        return "appended";
    case StitchUpdate::unchanged:
        return "unchanged";
    case StitchUpdate::lostOverlap:
        return "lostOverlap";
    case StitchUpdate::recovered:
        return "recovered";
    case StitchUpdate::reachedLimit:
        return "reachedLimit";
    }
    return "unknown";
}

} // namespace Ferrowind

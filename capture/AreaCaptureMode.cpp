/*
 * Maps each area capture mode to its stored name and back through one two-entry table, so both
 * directions stay in step.
 */
#include "AreaCaptureMode.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

constexpr NameTable<AreaCaptureMode, 2> names{{
    {AreaCaptureMode::scrolling, "scrolling"},
    {AreaCaptureMode::still, "still"},
}};

} // namespace

std::string_view areaCaptureModeName(AreaCaptureMode mode) {
    return nameOf(names, mode);
}

std::optional<AreaCaptureMode> areaCaptureModeFromName(std::string_view name) {
    return enumFromName(names, name);
}

} // namespace Ferrowind

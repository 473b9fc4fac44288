/*
 * Converts still-capture actions to and from their stored names, and gives each one its display
 * title.
 */
#include "StillCaptureAction.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

// The names are what gets stored, so changing one here stops values saved under the old name from
// being read back.
constexpr NameTable<StillCaptureAction, 4> names{{
    {StillCaptureAction::area, "area"},
    {StillCaptureAction::window, "window"},
    {StillCaptureAction::display, "display"},
    {StillCaptureAction::lastArea, "lastArea"},
}};

} // namespace

std::string_view stillCaptureActionName(StillCaptureAction action) {
    return nameOf(names, action);
}

std::optional<StillCaptureAction> stillCaptureActionFromName(std::string_view name) {
    return enumFromName(names, name);
}

QString stillCaptureActionTitle(StillCaptureAction action) {
    switch (action) {
    case StillCaptureAction::area:
        return QStringLiteral("Capture Area");
    case StillCaptureAction::window:
        return QStringLiteral("Capture Window");
    case StillCaptureAction::display:
        return QStringLiteral("Capture Display");
    case StillCaptureAction::lastArea:
        return QStringLiteral("Repeat Last Area");
    }
    // Reached only for a value outside the enumeration, which gets an empty title.
    return {};
}

} // namespace Ferrowind

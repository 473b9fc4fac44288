#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace Ferrowind {

/// A capture of a single image that a global shortcut can start.
enum class StillCaptureAction { area, window, display, lastArea };

inline constexpr std::array<StillCaptureAction, 4> allStillCaptureActions = {
    StillCaptureAction::area, StillCaptureAction::window, StillCaptureAction::display,
    StillCaptureAction::lastArea};

/// The stored name ("area", "window", "display", "lastArea") and back.
std::string_view stillCaptureActionName(StillCaptureAction action);
std::optional<StillCaptureAction> stillCaptureActionFromName(std::string_view name);

/// "Capture Area", "Capture Window", "Capture Display", "Repeat Last Area".
QString stillCaptureActionTitle(StillCaptureAction action);

} // namespace Ferrowind

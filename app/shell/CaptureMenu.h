#pragma once

#include "CaptureMenuState.h"
#include "MenuItem.h"

#include <app/common/CaptureMenuCommands.h>

#include <vector>

namespace Ferrowind {

/// The status menu for a state: what a running capture offers, or the capture commands between captures,
/// then About and Quit. The items call `commands`, which must outlive them.
std::vector<MenuItem> captureMenu(const CaptureMenuState& state, CaptureMenuCommands& commands);

/// The capture commands alone, as the workspace's capture menu offers them between captures.
std::vector<MenuItem> captureCommands(const CaptureMenuState& state, CaptureMenuCommands& commands);

} // namespace Ferrowind

#pragma once

#include <capture/CaptureError.h>
#include <capture/ScreenGrabber.h>
#include <common/Expected.h>

#include <vector>

namespace Ferrowind {

class X11Connection;

/// The monitors of an X display (RandR), or its one screen when the server has no RandR. Each display is
/// identified by its monitor name (`CaptureDisplay::idForName`) and scaled by the desktop's font
/// resolution (Xft.dpi over 96), as the toolkit scales its windows.
Expected<std::vector<CaptureDisplay>, CaptureError> x11Displays(X11Connection& connection);

} // namespace Ferrowind

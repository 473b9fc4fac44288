#pragma once

#include <capture/CaptureError.h>
#include <capture/ScreenGrabber.h>
#include <common/Expected.h>

#include <vector>

namespace Ferrowind {

class X11Connection;

/// The monitors of an X display (RandR), the primary first, or its one screen when the server has no RandR.
/// Each display is identified by its monitor name (`CaptureDisplay::idForName`) and has the frame and scale
/// the toolkit gives the screen of that name (`x11ToolkitScale`), so that the toolkit's windows and the
/// capture agree on every monitor.
Expected<std::vector<CaptureDisplay>, CaptureError> x11Displays(X11Connection& connection);

} // namespace Ferrowind

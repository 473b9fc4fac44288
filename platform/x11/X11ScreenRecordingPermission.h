#pragma once

#include <capture/ScreenRecordingPermission.h>

namespace Ferrowind {

/// An X display lets every client read the screen: access is always granted.
class X11ScreenRecordingPermission final : public ScreenRecordingPermission {
public:
    bool hasAccess() override { return true; }
    bool requestAccess() override { return true; }
};

} // namespace Ferrowind

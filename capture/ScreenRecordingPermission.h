#pragma once

namespace Ferrowind {

/// Whether this program may capture the screen, as the platform decides it.
class ScreenRecordingPermission {
public:
    virtual ~ScreenRecordingPermission() = default;
    virtual bool hasAccess() = 0;
    /// Asks the user (or the desktop) for access; true when it is granted.
    virtual bool requestAccess() = 0;
};

} // namespace Ferrowind

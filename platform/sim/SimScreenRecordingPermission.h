#pragma once

#include <capture/ScreenRecordingPermission.h>

namespace Ferrowind {

/// A scripted screen-recording permission.
class SimScreenRecordingPermission final : public ScreenRecordingPermission {
public:
    /// Whether access is granted already, and whether asking for it grants it.
    void setAccess(bool granted, bool grantedOnRequest = false) {
        m_granted = granted;
        m_grantedOnRequest = grantedOnRequest;
    }

    bool hasAccess() override { return m_granted; }
    bool requestAccess() override {
        m_granted = m_granted || m_grantedOnRequest;
        return m_granted;
    }

private:
    bool m_granted = true;
    bool m_grantedOnRequest = false;
};

} // namespace Ferrowind

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Ferrowind {

/// What decides the toolkit's scale of its windows on an X display, besides the desktop's font resolution:
/// the environment variables a user may set for it.
struct X11ScaleSettings {
    bool desktopScaling = true; ///< QT_ENABLE_HIGHDPI_SCALING is not 0
    std::string roundingPolicy; ///< QT_SCALE_FACTOR_ROUNDING_POLICY; empty: the scale as it is
    std::string screenFactors;  ///< QT_SCREEN_SCALE_FACTORS: "2;1" by position or "DP-1=2;HDMI-1=1"
    double globalFactor = 1;    ///< QT_SCALE_FACTOR

    /// The settings of this process.
    static X11ScaleSettings fromEnvironment();
};

/// The scale the toolkit gives the windows of one screen, in device pixels per logical unit: the desktop's
/// scale (Xft.dpi over 96) rounded by the policy, or instead the screen's own factor when one is set for its
/// name or its position, times the global factor. The toolkit's windows and screens use this scale, so the
/// capture does too: a logical rectangle maps to the pixels the user sees it cover.
double x11ToolkitScale(const X11ScaleSettings& settings, double desktopScale, std::string_view screenName,
                       size_t screenIndex);

} // namespace Ferrowind

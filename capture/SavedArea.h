#pragma once

#include <capture/AreaCaptureMode.h>
#include <capture/ScreenGrabber.h>
#include <capture/ScrollDirection.h>

#include <QByteArray>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

namespace Ferrowind {

/// The last captured area, kept so that it can be captured again: the display it was on, the area relative
/// to that display's top-left corner (logical coordinates), and how it was captured.
struct SavedArea {
    /// Where a saved area lies today.
    struct Region {
        QRectF rect; ///< global logical coordinates
        CaptureDisplay display;
        bool operator==(const Region&) const = default;
    };

    uint32_t displayID = 0;
    QRectF localRect;
    AreaCaptureMode mode = AreaCaptureMode::still;
    std::optional<ScrollDirection> direction; ///< only for a scrolling capture

    /// The saved form of an area selected on a display; the direction is kept only for `scrolling`.
    static SavedArea of(const QRectF& rect, const CaptureDisplay& display, AreaCaptureMode mode,
                        ScrollDirection direction);

    /// {"displayID": 1, "localRect": [[x, y], [w, h]], "mode": "scrolling", "direction": "down"}; the
    /// direction is left out when absent.
    QByteArray toJson() const;
    /// Absent for anything that is not a well-formed saved area.
    static std::optional<SavedArea> fromJson(const QByteArray& json);

    /// The area on its display among `displays`; absent when that display is gone or no longer holds the
    /// whole area.
    std::optional<Region> region(const std::vector<CaptureDisplay>& displays) const;

    bool operator==(const SavedArea&) const = default;
};

} // namespace Ferrowind

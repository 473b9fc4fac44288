#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace Ferrowind {

/// Where the controls shelf of a running capture goes: beside the capture area, never over it when there
/// is room anywhere on the screen. Global logical coordinates (y down).
struct CaptureShelfPlacement {
    enum class Layout {
        wide,    ///< 742 × 60, everything on one row
        compact, ///< 342 × 120, three rows
    };

    Layout layout = Layout::wide;
    QRectF frame;

    static QSizeF size(Layout layout);

    /// The placement for a capture area `outside` on a screen whose visible area is `within`; absent when
    /// no shelf fits the screen at all.
    static std::optional<CaptureShelfPlacement> place(const QRectF& outside, const QRectF& within);

    /// A rectangle of `size` beside `outside` at distance `gap`, wholly inside `within`: below, else above,
    /// right, left, centred on `outside` as far as `within` allows. Absent when none fits.
    static std::optional<QRectF> adjacentFrame(const QSizeF& size, const QRectF& outside,
                                               const QRectF& within, double gap);
    /// The corner of `within` (bottom-left, bottom-right, top-left, top-right) where a rectangle of `size`
    /// covers least of `outside`; ties keep the earlier corner.
    static QRectF fallbackFrame(const QSizeF& size, const QRectF& outside, const QRectF& within);

    bool operator==(const CaptureShelfPlacement&) const = default;
};

} // namespace Ferrowind

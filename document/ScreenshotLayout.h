#pragma once

#include "ScreenshotCut.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace Ferrowind {

/// The geometry of a part's crop and cuts: which source pixels survive, where they land in the output, and
/// the mapping of points and rectangles between source space and output space (both top-left, y down).
class ScreenshotLayout {
public:
    /// A kept piece: `source` in source space and the same-sized `output` in output space.
    struct Region {
        QRectF source;
        QRectF output;
        bool operator==(const Region&) const = default;
    };

    /// A kept interval along one axis, [start, end) in source space, landing at `outputStart`.
    struct Segment {
        double start = 0;
        double end = 0;
        double outputStart = 0;
        double length() const { return end - start; }
        bool operator==(const Segment&) const = default;
    };

    /// Keeps `crop` (standardised and expanded to whole pixels) less the bands of `cuts`. A null, infinite or
    /// empty crop keeps nothing.
    ScreenshotLayout(const QRectF& crop, std::vector<ScreenshotCut> cuts);

    const QRectF& crop() const { return m_crop; }
    const std::vector<ScreenshotCut>& cuts() const { return m_cuts; }
    const QSizeF& size() const { return m_size; }
    /// Row-major: the pieces of the top kept band from left to right, then the next band.
    const std::vector<Region>& regions() const { return m_regions; }
    const std::vector<Segment>& columns() const { return m_columns; }
    const std::vector<Segment>& rows() const { return m_rows; }

    /// The output pieces of a source rectangle, one per region it overlaps, in region order.
    std::vector<QRectF> outputRects(const QRectF& sourceRect) const;
    /// The source pieces of an output rectangle, one per region it overlaps, in region order.
    std::vector<QRectF> sourceRects(const QRectF& outputRect) const;

    /// Where a source point lands: a point in a removed band lands on the joint after it; points outside
    /// the crop keep their distance from the output's edge.
    QPointF projectedPoint(const QPointF& sourcePoint) const;
    /// The source point under an output point, clamped into the output first.
    QPointF sourcePoint(const QPointF& outputPoint) const;
    /// Where a source point lands when it lies on kept pixels on both axes (segment ends count as kept);
    /// none when it was cut or cropped away.
    std::optional<QPointF> keptPoint(const QPointF& sourcePoint) const;

    bool operator==(const ScreenshotLayout&) const = default;

private:
    QRectF m_crop;
    std::vector<ScreenshotCut> m_cuts;
    QSizeF m_size{0, 0};
    std::vector<Region> m_regions;
    std::vector<Segment> m_columns;
    std::vector<Segment> m_rows;
};

} // namespace Ferrowind

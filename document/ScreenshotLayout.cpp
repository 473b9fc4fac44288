/*
 * Turns a crop and a list of cuts into kept segments per axis and a grid of kept regions, then
 * maps points and rectangles between source and output space through them. The constructor
 * computes everything once: keptSegments per axis, the output size from the segment totals, and
 * one region per row and column pair. The mapping methods only read these vectors. An unusable
 * crop leaves every vector empty and the size zero, which the point methods check for.
 */
#include "ScreenshotLayout.h"

#include "PixelGeometry.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

using Segment = ScreenshotLayout::Segment;

struct Band {
    double low;
    double high;
};

/// The kept intervals of [low, high) once the bands of `cuts` along `axis` are removed. Cuts are widened to
/// whole pixels and clipped to the range; overlapping, touching and repeated bands merge into their union.
std::vector<Segment> keptSegments(double low, double high, const std::vector<ScreenshotCut>& cuts,
                                  ScreenshotCut::Axis axis) {
    std::vector<Band> bands;
    for (const ScreenshotCut& cut : cuts) {
        if (cut.axis != axis) {
            continue;
        }
        // Widening to whole pixels: a cut from 12.2 to 10.4 (its ends may come in either order)
        // becomes the band [10, 13). Clipping to the range can leave nothing, and the check below
        // discards that.
        const double a = std::max(std::floor(std::min(cut.start, cut.end)), low);
        const double b = std::min(std::ceil(std::max(cut.start, cut.end)), high);
        if (a < b) {
            bands.push_back({a, b});
        }
    }
    std::stable_sort(bands.begin(), bands.end(), [](const Band& x, const Band& y) { return x.low < y.low; });

    std::vector<Segment> segments;
    double cursor = low;
    double total = 0;
    // Example: range [0, 100) with bands [10, 20) and [15, 30) gives segments [0, 10) at 0 and
    // [30, 100) at 10, 80 long in all. The cursor takes the larger high edge, so overlapping bands
    // never emit an empty or backward segment.
    for (const Band& band : bands) {
        if (cursor < band.low) {
            segments.push_back({cursor, band.low, total});
            total += band.low - cursor;
        }
        cursor = std::max(cursor, band.high);
    }
    if (high > cursor) {
        segments.push_back({cursor, high, total});
    }
    return segments;
}

double totalLength(const std::vector<Segment>& segments) {
    return segments.empty() ? 0.0 : segments.back().outputStart + segments.back().length();
}

/// Source to output along one axis; values beyond the crop keep their distance from the output's edges.
double projectedValue(double value, double cropMin, double cropMax, const std::vector<Segment>& segments,
                      double outputLength) {
    // Before the crop: a value 5 pixels before it maps to -5.
    if (value < cropMin) {
        return value - cropMin;
    }
    for (const Segment& segment : segments) {
        // Segments ascend, so the first one ending at or after the value owns it. A value inside a
        // removed band before that segment clamps to the segment's output start: with the segments
        // above, 20 maps to 10, the joint.
        if (value <= segment.end) {
            return segment.outputStart + std::max(value - segment.start, 0.0);
        }
    }
    // Past the last segment. A value in a trailing cut band, short of cropMax, clamps to the
    // output length.
    return outputLength + std::max(value - cropMax, 0.0);
}

/// Output to source along one axis, clamped into the output; the output's far edge maps to the last end.
double sourceValue(double value, const std::vector<Segment>& segments, double outputLength) {
    const double clamped = std::clamp(value, 0.0, outputLength);
    for (const Segment& segment : segments) {
        // Strict less-than sends an output coordinate on a joint to the start of the next segment:
        // with the segments above, 10 maps to 30, not 10.
        if (clamped < segment.outputStart + segment.length()) {
            return clamped - segment.outputStart + segment.start;
        }
    }
    // Reached only by the far edge itself. sourcePoint returns early on empty segments, so back()
    // has an element.
    const Segment& last = segments.back();
    return clamped - last.outputStart + last.start;
}

/// Source to output along one axis for a value on kept pixels, both segment ends included.
std::optional<double> keptValue(double value, const std::vector<Segment>& segments) {
    for (const Segment& segment : segments) {
        // Ends are closed, so both sides of a joint count as kept: 10 and 30 above both map to 10,
        // and the first segment wins.
        if (segment.start <= value && value <= segment.end) {
            return segment.outputStart + (value - segment.start);
        }
    }
    return std::nullopt;
}

/// Intersects `rect` with each region's `from` rectangle and moves the overlap to its `to` rectangle.
template <typename From, typename To>
std::vector<QRectF> mappedPieces(const QRectF& rect, const std::vector<ScreenshotLayout::Region>& regions,
                                 From from, To to) {
    const QRectF standard = standardized(rect);
    std::vector<QRectF> pieces;
    for (const ScreenshotLayout::Region& region : regions) {
        const QRectF overlap = standard.intersected(from(region));
        if (overlap.width() > 0 && overlap.height() > 0) {
            // A region's source and output have the same size, so moving by the difference of
            // their top-left corners maps the whole overlap.
            pieces.push_back(overlap.translated(to(region).topLeft() - from(region).topLeft()));
        }
    }
    return pieces;
}

} // namespace

ScreenshotLayout::ScreenshotLayout(const QRectF& crop, std::vector<ScreenshotCut> cuts)
    : m_crop(expandedToWholePixels(crop)), m_cuts(std::move(cuts)) {
    if (!isUsable(m_crop)) {
        return;
    }
    // Vertical cuts remove x bands (columns), and horizontal cuts remove y bands (rows).
    m_columns = keptSegments(m_crop.left(), m_crop.right(), m_cuts, ScreenshotCut::Axis::vertical);
    m_rows = keptSegments(m_crop.top(), m_crop.bottom(), m_cuts, ScreenshotCut::Axis::horizontal);
    m_size = QSizeF(totalLength(m_columns), totalLength(m_rows));
    // Rows outer and columns inner give the row-major region order in which the rect mappings
    // report their pieces.
    for (const Segment& row : m_rows) {
        for (const Segment& column : m_columns) {
            m_regions.push_back({QRectF(column.start, row.start, column.length(), row.length()),
                                 QRectF(column.outputStart, row.outputStart, column.length(), row.length())});
        }
    }
}

std::vector<QRectF> ScreenshotLayout::outputRects(const QRectF& sourceRect) const {
    return mappedPieces(
        sourceRect, m_regions, [](const Region& region) { return region.source; },
        [](const Region& region) { return region.output; });
}

std::vector<QRectF> ScreenshotLayout::sourceRects(const QRectF& outputRect) const {
    return mappedPieces(
        outputRect, m_regions, [](const Region& region) { return region.output; },
        [](const Region& region) { return region.source; });
}

QPointF ScreenshotLayout::projectedPoint(const QPointF& point) const {
    if (m_regions.empty()) {
        return {0, 0};
    }
    return {projectedValue(point.x(), m_crop.left(), m_crop.right(), m_columns, m_size.width()),
            projectedValue(point.y(), m_crop.top(), m_crop.bottom(), m_rows, m_size.height())};
}

QPointF ScreenshotLayout::sourcePoint(const QPointF& point) const {
    if (m_columns.empty() || m_rows.empty()) {
        return {0, 0};
    }
    return {sourceValue(point.x(), m_columns, m_size.width()),
            sourceValue(point.y(), m_rows, m_size.height())};
}

std::optional<QPointF> ScreenshotLayout::keptPoint(const QPointF& point) const {
    const std::optional<double> x = keptValue(point.x(), m_columns);
    const std::optional<double> y = keptValue(point.y(), m_rows);
    if (!x || !y) {
        return std::nullopt;
    }
    return QPointF(*x, *y);
}

} // namespace Ferrowind

/*
 * Chooses a frame and a layout for the controls shelf from the capture area and the screen's
 * visible area. place() tries ever smaller margins, and at each one the wide layout before the
 * compact one, asking adjacentFrame for a spot beside the area. Only when none fits does it fall
 * back to a screen corner through fallbackFrame, compact first. Each margin serves both as the
 * inset from the screen edge and as the gap from the area.
 */
#include "CaptureShelfPlacement.h"

#include <algorithm>
#include <array>

namespace Ferrowind {

namespace {

// Tried in order: a 10-unit inset and gap first, then tighter ones, down to touching the screen
// edge and the area.
constexpr std::array<double, 3> margins = {10, 2, 0};
constexpr double fallbackMargin = 10;

double overlapArea(const QRectF& a, const QRectF& b) {
    const QRectF common = a.intersected(b);
    // Disjoint rectangles give an empty intersection, counted as no overlap.
    return common.isEmpty() ? 0 : common.width() * common.height();
}

bool fits(const QSizeF& size, const QRectF& within) {
    return within.width() >= size.width() && within.height() >= size.height();
}

} // namespace

QSizeF CaptureShelfPlacement::size(Layout layout) {
    return layout == Layout::wide ? QSizeF(742, 60) : QSizeF(342, 120);
}

std::optional<CaptureShelfPlacement> CaptureShelfPlacement::place(const QRectF& outside,
                                                                  const QRectF& within) {
    for (const double margin : margins) {
        const QRectF inset = within.adjusted(margin, margin, -margin, -margin);
        for (const Layout layout : {Layout::wide, Layout::compact}) {
            if (const auto frame = adjacentFrame(size(layout), outside, inset, margin)) {
                return CaptureShelfPlacement{layout, *frame};
            }
        }
    }
    // Nothing beside the area: a corner, where the smaller shelf hides less of it.
    const QRectF inset = within.adjusted(fallbackMargin, fallbackMargin, -fallbackMargin, -fallbackMargin);
    for (const Layout layout : {Layout::compact, Layout::wide}) {
        if (fits(size(layout), inset)) {
            return CaptureShelfPlacement{layout, fallbackFrame(size(layout), outside, inset)};
        }
    }
    // Reached only when even the compact shelf is larger than the screen less the fallback margin.
    return std::nullopt;
}

std::optional<QRectF> CaptureShelfPlacement::adjacentFrame(const QSizeF& size, const QRectF& outside,
                                                           const QRectF& within, double gap) {
    if (!fits(size, within)) {
        return std::nullopt;
    }
    const double w = size.width();
    const double h = size.height();
    // The shelf is centred on the area, then clamped to stay inside `within`. Example: a 742-wide
    // shelf on a screen from 0 to 1920, with the area centred at x 100: 100 − 371 is −271, which
    // is raised to 0, and min(1178, 0) keeps 0.
    const double cx = std::min(within.right() - w, std::max(within.left(), outside.center().x() - w / 2));
    const double cy = std::min(within.bottom() - h, std::max(within.top(), outside.center().y() - h / 2));
    const std::array<QRectF, 4> candidates = {
        QRectF(cx, outside.bottom() + gap, w, h),   // below
        QRectF(cx, outside.top() - h - gap, w, h),  // above
        QRectF(outside.right() + gap, cy, w, h),    // right
        QRectF(outside.left() - w - gap, cy, w, h), // left
    };
    // The first candidate that lies wholly inside wins, so below is used whenever it fits.
    for (const QRectF& candidate : candidates) {
        if (within.contains(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

QRectF CaptureShelfPlacement::fallbackFrame(const QSizeF& size, const QRectF& outside, const QRectF& within) {
    const double w = size.width();
    const double h = size.height();
    const std::array<QRectF, 4> corners = {
        QRectF(within.left(), within.bottom() - h, w, h),      // bottom-left
        QRectF(within.right() - w, within.bottom() - h, w, h), // bottom-right
        QRectF(within.left(), within.top(), w, h),             // top-left
        QRectF(within.right() - w, within.top(), w, h),        // top-right
    };
    QRectF best = corners[0];
    double bestOverlap = overlapArea(best, outside);
    for (const QRectF& corner : corners) {
        const double overlap = overlapArea(corner, outside);
        // The comparison is strict, so a later corner replaces an earlier one only when it covers
        // less of the area.
        if (overlap < bestOverlap) {
            best = corner;
            bestOverlap = overlap;
        }
    }
    return best;
}

} // namespace Ferrowind

/*
 * Computes how one rendered capture is placed on PDF pages. The constructor derives a scale that
 * fits the image across the content area without enlarging it, and the number of pixels that fit
 * along one page. slices cuts the capture into page ranges, moving cuts off text lines. sliceRect,
 * drawnRect and lineRect then map each slice and each line into page points, flipping the y axis.
 */
#include "PDFPageLayout.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

// A4 in points (210 × 297 mm), to the hundredth.
constexpr double a4Short = 595.28;
// 297 mm is 297 / 25.4 × 72 = 841.89 points; 210 mm gives 595.28 the same way.
constexpr double a4Long = 841.89;

} // namespace

QRectF pdfPageRect(bool horizontal) {
    return horizontal ? QRectF(0, 0, a4Long, a4Short) : QRectF(0, 0, a4Short, a4Long);
}

PDFPageLayout::PDFPageLayout(QSize imageSize, bool horizontal, QRectF page)
    : m_imageSize(imageSize), m_horizontal(horizontal), m_page(page),
      m_content(page.adjusted(margin, margin, -margin, -margin)) {
    const double cross = horizontal ? imageSize.height() : imageSize.width();
    const double spaceAcross = horizontal ? m_content.height() : m_content.width();
    const double spaceAlong = horizontal ? m_content.width() : m_content.height();
    // For example, an image 1094.56 px across on upright A4 gets 547.28 / 1094.56 = 0.5, while a
    // 400 px image stays at 1. A zero cross size avoids division by zero.
    m_scale = cross > 0 ? std::min(spaceAcross / cross, 1.0) : 1.0;
    // At scale 0.5, 793.89 / 0.5 = 1587.78 gives 1587 px. The minimum of 1 guarantees that each
    // slice advances.
    m_sliceLength = std::max(1, static_cast<int>(std::floor(spaceAlong / m_scale)));
}

std::pair<double, double> PDFPageLayout::along(const QRectF& rect) const {
    return m_horizontal ? std::pair(rect.left(), rect.right()) : std::pair(rect.top(), rect.bottom());
}

std::vector<std::pair<int, int>> PDFPageLayout::slices(const std::vector<ScreenshotText::Line>& lines) const {
    const int total = m_horizontal ? m_imageSize.width() : m_imageSize.height();
    const int shift = m_sliceLength / 8;
    std::vector<std::pair<int, int>> result;
    for (int start = 0; start < total;) {
        int end = std::min(total, start + m_sliceLength);
        // Only a slice that ends before the capture does needs a cut; the last slice takes the
        // rest.
        if (start + m_sliceLength < total) {
            const int limit = end - shift;
            // Each pass moves the cut to the highest top among the lines that straddle it, then
            // checks again, since the new cut may straddle another line. A line that only touches
            // the cut does not straddle it. The candidate is always below cut, so the loop ends.
            // The cut never passes limit, which lies above start, so no slice is empty.
            for (int cut = end;;) {
                std::optional<int> candidate;
                for (const ScreenshotText::Line& line : lines) {
                    const auto [low, high] = along(line.bounds);
                    if (low < cut && cut < high) {
                        const int top = static_cast<int>(std::floor(low));
                        candidate = candidate ? std::min(*candidate, top) : top;
                    }
                }
                // With slice length 1587 and shift 198, limit is 1389. A line spanning 1570–1600
                // moves the cut to 1570. A block of lines reaching up to 1300 is cut at the last
                // position not above 1389.
                if (!candidate || *candidate < limit) {
                    end = cut;
                    break;
                }
                cut = *candidate;
            }
        }
        result.emplace_back(start, end);
        start = end;
    }
    return result;
}

QRect PDFPageLayout::sliceRect(int start, int end) const {
    return m_horizontal ? QRect(start, 0, end - start, m_imageSize.height())
                        : QRect(0, start, m_imageSize.width(), end - start);
}

QRectF PDFPageLayout::drawnRect(const QRect& slice) const {
    const double width = m_scale * slice.width();
    const double height = m_scale * slice.height();
    // Centred on the page across its width, with the slice's top on the content area's top. In
    // these y-up rectangles, bottom() is the highest y.
    return QRectF(m_page.center().x() - width / 2, m_content.bottom() - height, width, height);
}

std::optional<QRectF> PDFPageLayout::lineRect(const QRectF& bounds, const QRect& slice) const {
    // A line belongs only to the slice holding its centre along the capture, so a line crossing a
    // cut is placed on one page.
    const double centre = m_horizontal ? bounds.center().x() : bounds.center().y();
    const auto [start, end] = m_horizontal ? std::pair(slice.left(), slice.left() + slice.width())
                                           : std::pair(slice.top(), slice.top() + slice.height());
    if (centre < start || centre >= end) {
        return std::nullopt;
    }
    const QRectF drawn = drawnRect(slice);
    // The content area's top is the slice's top edge (y upwards), whichever way the capture runs.
    const QRectF onPage(drawn.left() + m_scale * (bounds.left() - slice.left()),
                        m_content.bottom() - m_scale * (bounds.bottom() - slice.top()),
                        m_scale * bounds.width(), m_scale * bounds.height());
    // A line that crosses the cut keeps only the part lying on its own slice.
    const QRectF clipped = onPage.intersected(drawn);
    if (clipped.width() <= 0 || clipped.height() <= 0) {
        return std::nullopt;
    }
    return clipped;
}

} // namespace Ferrowind

#pragma once

#include <text/ScreenshotTextLine.h>

#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>
#include <vector>

namespace Ferrowind {

/// The media box of a searchable PDF in points: A4 upright, or on its side for a capture that scrolled
/// sideways.
QRectF pdfPageRect(bool horizontal);

/// How one rendered part is cut into page-sized slices and where each slice and each line of text land on
/// the page. Page coordinates are PDF points with the origin at the bottom-left, y upwards; image
/// coordinates are pixels with the origin at the top-left. A vertical capture is sliced top to bottom, a
/// horizontal one left to right.
class PDFPageLayout {
public:
    /// Margin between the page's edge and the image on every side, in points.
    static constexpr double margin = 24;

    PDFPageLayout(QSize imageSize, bool horizontal, QRectF page);

    /// Points per pixel: the image fills the page across and is never enlarged.
    double scale() const { return m_scale; }
    /// The most pixels along the capture that fit on one page.
    int sliceLength() const { return m_sliceLength; }

    /// The slices in order, as pixel ranges along the capture [start, end). A cut that would cross a line
    /// moves back to just above (before) that line, but never by more than an eighth of a slice, so that
    /// a block of text taller than that is cut where the move stops. No slices for an empty image.
    std::vector<std::pair<int, int>> slices(const std::vector<ScreenshotText::Line>& lines) const;

    /// The slice [start, end) as a rectangle of image pixels.
    QRect sliceRect(int start, int end) const;
    /// Where the slice is drawn on its page: centred across, against the top of the content area.
    QRectF drawnRect(const QRect& slice) const;
    /// Where a line whose centre lies in the slice covers the page, clipped to the drawn slice; absent for
    /// a line that belongs to another slice or covers nothing of this one.
    std::optional<QRectF> lineRect(const QRectF& bounds, const QRect& slice) const;

private:
    /// The extent of a rectangle along the capture.
    std::pair<double, double> along(const QRectF& rect) const;

    QSize m_imageSize;
    bool m_horizontal;
    QRectF m_page;
    QRectF m_content;
    double m_scale = 1;
    int m_sliceLength = 1;
};

} // namespace Ferrowind

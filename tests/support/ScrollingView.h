#pragma once

#include <stitching/PixelFrame.h>

#include <cstdint>

namespace Ferrowind::Testing {

/// What a scrolling view shows besides its page.
struct ViewTraits {
    int64_t headerRows = 0; ///< a fixed bar at the top that the page scrolls beneath
    int64_t footerRows = 0; ///< the same at the bottom
    int64_t shadowRows = 0; ///< a shadow each bar casts over the page next to it
    int noise = 0;          ///< each colour channel of each frame is off by up to ± this many levels
};

/// A view of `frameHeight` rows onto a tall page: the page scrolls between fixed bars, and every frame may
/// differ from the page by a level or two. `top` is the page row shown first below the header.
class ScrollingView {
public:
    ScrollingView(PixelFrame page, int64_t frameHeight, ViewTraits traits);

    const PixelFrame& page() const { return m_page; }
    int64_t frameHeight() const { return m_frameHeight; }
    /// Page rows shown between the bars.
    int64_t contentRows() const { return m_frameHeight - m_traits.headerRows - m_traits.footerRows; }
    /// The highest top at which the view still shows only page rows.
    int64_t lastTop() const { return m_page.height - contentRows(); }

    /// The frame at `top`; `capture` chooses the noise, so that two captures of one top differ.
    PixelFrame frameAt(int64_t top, uint32_t capture = 0) const;

    /// What stitching the view from top 0 down to `top` should give, without noise: the header once, the
    /// page rows seen, the footer once. Rows under a shadow are as the first (at the top) or the last
    /// frame (at the bottom) showed them.
    PixelFrame expectedImage(int64_t top) const;

private:
    PixelFrame cleanFrameAt(int64_t top) const;

    PixelFrame m_page;
    int64_t m_frameHeight;
    ViewTraits m_traits;
    PixelFrame m_header;
    PixelFrame m_footer;
};

/// True when both have the same size and every channel differs by at most `tolerance`.
bool nearlyEqual(const PixelFrame& first, const PixelFrame& second, int tolerance);

} // namespace Ferrowind::Testing

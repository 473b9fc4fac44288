/*
 * Renders the frames a simulated scrolling view shows, and the image a capture of it should give.
 * A frame is a header bar, the page rows from the current top, and a footer bar, with a shadow
 * darkening the rows next to each bar. frameAt adds per-capture noise to cleanFrameAt, while
 * expectedImage joins the first frame's top, the page rows between and the last frame's bottom.
 * nearlyEqual compares two frames byte by byte within a tolerance.
 */
#include "ScrollingView.h"
#include "SyntheticPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Ferrowind::Testing {

namespace {

/// A toolbar: a tinted background with a row of buttons and a title, and a line along its inner edge.
PixelFrame makeBar(int64_t width, int64_t rows, uint32_t seed, bool lineAtBottom) {
    PixelFrame bar = makeBlankPage(width, rows, 0xECEFF4);
    if (rows <= 0) {
        return bar;
    }
    // The text source has at least 40 rows, so rows 4 up to 4 + textRows (at most 28) lie inside
    // it.
    const PixelFrame text = makePage(width, std::max<int64_t>(rows, 40), seed);
    const int64_t textRows = std::min<int64_t>(rows, 24);
    // Text is centred vertically: a 30-row bar with 24 text rows starts it at row 3.
    std::memcpy(bar.bytes.data() + (rows - textRows) / 2 * width * 4, text.bytes.data() + 4 * width * 4,
                static_cast<size_t>(textRows * width * 4));
    // Buttons 24 wide, every 32 pixels, within the left third: width 300 gives buttons at x = 8,
    // 40 and 72.
    for (int64_t x = 8; x + 24 < width / 3; x += 32) {
        fillRect(bar, x, rows / 4, x + 24, rows / 4 + std::max<int64_t>(1, rows / 8), 0x3B6EA5);
    }
    const int64_t line = lineAtBottom ? rows - 1 : 0;
    fillRect(bar, 0, line, width, line + 1, 0xA0A4AA);
    return bar;
}

uint8_t darkened(uint8_t level, int64_t distance, int64_t shadowRows) {
    // Darkest next to the bar, fading out over the shadow's rows.
    const int64_t strength = 60 * (shadowRows - distance) / shadowRows;
    return static_cast<uint8_t>(level * (100 - strength) / 100);
}

} // namespace

// The bars read m_page.width, so m_page must be initialised before them; the two seeds give the
// header and footer different content.
ScrollingView::ScrollingView(PixelFrame page, int64_t frameHeight, ViewTraits traits)
    : m_page(std::move(page)), m_frameHeight(frameHeight), m_traits(traits),
      m_header(makeBar(m_page.width, traits.headerRows, 101, true)),
      m_footer(makeBar(m_page.width, traits.footerRows, 202, false)) {}

PixelFrame ScrollingView::cleanFrameAt(int64_t top) const {
    const int64_t rowBytes = m_page.width * 4;
    PixelFrame frame{m_page.width, m_frameHeight,
                     std::vector<uint8_t>(static_cast<size_t>(m_frameHeight * rowBytes))};
    // std::copy, not memcpy: a view without a header or footer has empty bars, whose data() may be null.
    auto out = std::copy(m_header.bytes.begin(), m_header.bytes.end(), frame.bytes.begin());
    // top must leave contentRows() page rows below it, since no bounds check is made.
    const auto content = m_page.bytes.begin() + top * rowBytes;
    out = std::copy(content, content + contentRows() * rowBytes, out);
    std::copy(m_footer.bytes.begin(), m_footer.bytes.end(), out);

    const int64_t shadow = m_traits.shadowRows;
    for (int64_t d = 0; d < shadow; ++d) {
        // -1 marks a missing bar; the shadow goes down from the header and up from the footer.
        // Header 40 and footer 30 in a 500-row frame shade rows 40+d and 469−d.
        for (const int64_t y : {m_traits.headerRows > 0 ? m_traits.headerRows + d : -1,
                                m_traits.footerRows > 0 ? m_frameHeight - m_traits.footerRows - 1 - d : -1}) {
            if (y < 0) {
                continue;
            }
            uint8_t* row = frame.bytes.data() + y * rowBytes;
            for (int64_t x = 0; x < rowBytes; ++x) {
                // Byte 3 of each pixel, the unused channel, is left unchanged.
                if (x % 4 != 3) {
                    row[x] = darkened(row[x], d, shadow);
                }
            }
        }
    }
    return frame;
}

PixelFrame ScrollingView::frameAt(int64_t top, uint32_t capture) const {
    PixelFrame frame = cleanFrameAt(top);
    if (m_traits.noise == 0) {
        return frame;
    }
    // A different pattern of small level changes for every capture and every top.
    uint64_t state = (uint64_t{capture} << 32) ^ static_cast<uint64_t>(top) ^ 0x9E3779B97F4A7C15ULL;
    const int span = 2 * m_traits.noise + 1;
    for (size_t i = 0; i < frame.bytes.size(); ++i) {
        if (i % 4 == 3) {
            continue;
        }
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // High bits become a change in [−noise, noise]; noise 2 gives span 5 and changes from −2
        // to 2.
        const int change = static_cast<int>((state >> 33) % static_cast<uint64_t>(span)) - m_traits.noise;
        frame.bytes[i] = static_cast<uint8_t>(std::clamp(frame.bytes[i] + change, 0, 255));
    }
    return frame;
}

PixelFrame ScrollingView::expectedImage(int64_t top) const {
    const int64_t rowBytes = m_page.width * 4;
    const PixelFrame first = cleanFrameAt(0);
    const PixelFrame last = cleanFrameAt(top);
    // upper is the header and its shadow, the rows taken from the first frame; lower is the footer
    // and its shadow, taken from the last.
    const int64_t upper = m_traits.headerRows + (m_traits.headerRows > 0 ? m_traits.shadowRows : 0);
    const int64_t lower = m_traits.footerRows + (m_traits.footerRows > 0 ? m_traits.shadowRows : 0);
    const int64_t height = top + m_frameHeight;
    PixelFrame image{m_page.width, height, {}};
    image.bytes.reserve(static_cast<size_t>(height * rowBytes));
    const auto append = [&image](const PixelFrame& source, int64_t from, int64_t to) {
        const int64_t bytes = source.width * 4;
        image.bytes.insert(image.bytes.end(), source.bytes.begin() + from * bytes,
                           source.bytes.begin() + to * bytes);
    };
    append(first, 0, upper);
    // With header 40, shadow 6, footer 30, frame 500 and top 200: first-frame rows 0–46, page rows
    // 6–624, last-frame rows 464–500, for 700 rows, which equals top + frame height.
    append(m_page, upper - m_traits.headerRows, top + m_frameHeight - m_traits.headerRows - lower);
    append(last, m_frameHeight - lower, m_frameHeight);
    return image;
}

bool nearlyEqual(const PixelFrame& first, const PixelFrame& second, int tolerance) {
    if (first.width != second.width || first.height != second.height ||
        first.bytes.size() != second.bytes.size()) {
        return false;
    }
    for (size_t i = 0; i < first.bytes.size(); ++i) {
        // Bytes promote to int, so the difference can be negative before abs.
        if (std::abs(first.bytes[i] - second.bytes[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace Ferrowind::Testing

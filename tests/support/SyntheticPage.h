#pragma once

#include <stitching/PixelFrame.h>

#include <cstdint>

namespace Ferrowind::Testing {

/// A tall page that looks like screen content: runs of glyph-like marks in text lines, blank gaps between
/// paragraphs and coloured blocks. The same seed always gives the same page.
PixelFrame makePage(int64_t width, int64_t height, uint32_t seed = 1);

/// A page of identical stripes repeating every `period` rows: no offset can be told apart from another.
PixelFrame makeStripedPage(int64_t width, int64_t height, int64_t period);

/// A page of one colour.
PixelFrame makeBlankPage(int64_t width, int64_t height, uint32_t rgb = 0xFFFFFF);

/// A page of `textRows` rows of text as `makePage` draws them, with `blankRows` of background inserted
/// after the first `textRows / 2` of them: a tall empty region in the middle of a page.
PixelFrame makePageWithBlankStretch(int64_t width, int64_t textRows, int64_t blankRows, uint32_t seed = 1);

/// Rows [top, top + height) of a page: the frame a viewport at `top` shows.
PixelFrame cutFrame(const PixelFrame& page, int64_t top, int64_t height);

/// Copies rows [0, rows) of `source` over the same rows of `frame` (a header that stays in place).
void overlayRows(PixelFrame& frame, const PixelFrame& source, int64_t rows);

/// Fills columns [left, right) of rows [top, bottom) with one colour.
void fillRect(PixelFrame& frame, int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t rgb);

/// Reads the pixel at (x, y) as 0xRRGGBB.
uint32_t pixelAt(const PixelFrame& frame, int64_t x, int64_t y);

} // namespace Ferrowind::Testing

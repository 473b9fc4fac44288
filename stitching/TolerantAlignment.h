#pragma once

#include <stitching/PixelFrame.h>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Ferrowind {

/// Where a new frame lies against the previous one when exact row signatures cannot tell: rows that stay in
/// place at the top and the bottom of the view (a fixed bar, with any shadow it casts) are set aside, and
/// the rows between them are compared with a tolerance for small level differences (dithering, video
/// decoding, changing subpixel smoothing).
struct TolerantAlignment {
    int64_t offset = 0;
    /// First frame row below the fixed top bar and its shadow: rows above it never show scrolled content.
    int64_t contentTop = 0;
    /// End of the frame rows above the fixed bottom bar and its shadow.
    int64_t contentBottom = 0;
    /// Rows at the top and at the bottom that stayed in place: a bar, or content beside it that happened
    /// to show the same in both frames.
    int64_t stillTop = 0;
    int64_t stillBottom = 0;
    /// The offset is the expected one, which the rows agreed with without showing anything.
    bool expected = false;

    bool operator==(const TolerantAlignment&) const = default;

    /// What the caller knows from elsewhere: how far the content moved, and the rows of the fixed bars
    /// found so far at the top and at the bottom.
    struct Expectation {
        int64_t offset = 0;
        int64_t fixedTop = 0;
        int64_t fixedBottom = 0;
    };

    /// The alignment of `next` against the previous frame, or absent when no offset clearly beats every
    /// rival, when the rows between the bars hold too little to tell, or for frames narrower than 32.
    /// `previousRows` are where the previous frame's rows start (as many as `next` has, of its width).
    /// `previousColors` and `nextColors` are the frames' colour samples as the row signatures hold them;
    /// fixed bars are found by them. Only the previous frame's rows between the bars are read, so they may
    /// be the end of the stitched image rather than the last frame itself. An expectation is taken only
    /// when the rows between the known bars agree with its offset and none of them could tell it from
    /// another (a blank stretch).
    static std::optional<TolerantAlignment>
    between(std::span<const uint8_t* const> previousRows, const std::vector<uint32_t>& previousColors,
            const PixelFrame& next, const std::vector<uint32_t>& nextColors,
            const std::optional<Expectation>& expected = std::nullopt);

    /// Rows at the top and at the bottom whose colour samples stayed within the tolerance, each at most
    /// two fifths of the frame; `{height, 0}` when every row did.
    static std::pair<int64_t, int64_t> stillRows(const std::vector<uint32_t>& previousColors,
                                                 const std::vector<uint32_t>& nextColors);

    /// Whether a frame shows nothing but background between `top` and `bottom` rows from its ends: too
    /// few of those rows could tell one offset from another. By the colour samples of its rows.
    static bool showsNothing(const std::vector<uint32_t>& colors, int64_t top, int64_t bottom);
};

} // namespace Ferrowind

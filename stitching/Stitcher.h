#pragma once

#include <stitching/OffsetVotes.h>
#include <stitching/PixelFrame.h>
#include <stitching/StitchUpdate.h>
#include <stitching/TolerantAlignment.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Ferrowind {

/// Stitches equal-sized frames of one scrolling area into one tall image, always downwards.
///
/// Each frame is aligned with the last stitched frame (or, failing that, with the end of the stitched image);
/// when the content moved up by k rows, exactly those k new rows are appended. A value type: copies are
/// independent, and cheap, because they share the committed rows until either one changes them. Used from
/// one thread at a time.
///
/// Offsets: an offset d between an older frame ("from") and a newer one ("to") means row i + d of "from"
/// shows what row i of "to" shows; positive when the content moved up.
class Stitcher {
public:
    static constexpr int64_t maximumFrameSide = 32768;
    static constexpr int64_t maximumPartHeight = 32768;
    static constexpr int64_t maximumBytes = 134'217'728;

    /// Per-row signatures of a frame. `inset`, `bands` and `colors` are empty for frames narrower than 32.
    struct FrameRows {
        std::vector<uint64_t> full;               ///< whole sampled row
        std::vector<uint64_t> inset;              ///< left and right margins ignored
        std::vector<std::vector<uint64_t>> bands; ///< four vertical quarters of the inner region
        std::vector<uint32_t> colors; ///< 24 samples per row: RGB in bits 0–23, edge flag in bit 24

        bool operator==(const FrameRows&) const = default;
    };

    /// Two consecutive row signatures that differ.
    struct Transition {
        uint64_t upperRow = 0;
        uint64_t lowerRow = 0;

        bool operator==(const Transition&) const = default;
    };

    struct Alignment {
        int64_t offset = 0;
        int64_t score = 0; ///< per mille
    };

    /// `partHeightLimit` is clamped to 1 … 32768, `maximumTrailingRows` raised to at least 2.
    Stitcher(int64_t partHeightLimit, int64_t maximumTrailingRows);

    /// `expectedOffset`: how far the content moved since the last stitched frame, when the caller knows it
    /// from elsewhere (the scroll events it posted). Used only where the frame's rows cannot tell: a blank
    /// stretch, whose frames look alike wherever the content stands.
    ///
    /// The stitcher keeps a share of the frame: the rows it holds back at the end of the image are read
    /// where the frame holds them rather than copied.
    StitchUpdate ingest(std::shared_ptr<const PixelFrame> frame,
                        std::optional<int64_t> expectedOffset = std::nullopt);
    /// The same for a frame handed over whole; a frame the caller keeps is copied.
    StitchUpdate ingest(PixelFrame frame, std::optional<int64_t> expectedOffset = std::nullopt);

    /// Whether the last lost overlap came where the new frame or the last stitched one showed nothing but
    /// background between the bars: no content could tell how far the view moved.
    bool lostInBlankView() const { return m_lostInBlankView; }
    /// Rows at the end of the image placed by an expected offset alone: no frame since has shown content
    /// that confirms the view really moved.
    int64_t unconfirmedRows() const { return m_unconfirmedRows; }

    /// Treats the view's position as unknown, where it moved without showing how far: the next frame is
    /// aligned with the end of the image, and one that matches it again is `recovered`.
    void loseTrackInBlankView() {
        m_awaitingOverlap = true;
        m_lostInBlankView = true;
    }

    int64_t width() const { return m_width; }
    /// Rows of the stitched image so far.
    int64_t height() const { return m_height; }
    bool hasImage() const { return !m_strips.empty(); }
    /// The stitched image, built afresh on each call; absent before the first frame.
    std::optional<PixelFrame> image() const;

    /// Closes the finished part and returns it; the stitcher keeps at least the last frame's rows, so the
    /// next frame aligns with it at once. Absent when the image is no taller than one frame.
    std::optional<PixelFrame> splitPart();

    int64_t partHeightLimit() const { return m_partHeightLimit; }
    int64_t maximumTrailingRows() const { return m_maximumTrailingRows; }

    /// Pixels at each side of a row that inset signatures ignore and stable margins keep.
    static int64_t margin(int64_t width);

    // Alignment: pure functions, independent of the order in which candidates are examined.
    static FrameRows rowSignatures(const PixelFrame& frame);
    static OffsetVotes transitionVotes(const std::vector<uint64_t>& from, const std::vector<uint64_t>& to);
    static std::optional<int64_t> verifiedOffset(const std::vector<uint64_t>& from,
                                                 const std::vector<uint64_t>& to, const OffsetVotes& votes);
    static std::optional<int64_t> fallbackOffset(const FrameRows& from, const FrameRows& to,
                                                 const OffsetVotes& fullVotes);
    static std::optional<int64_t> verifiedColorOffset(const FrameRows& from, const FrameRows& to,
                                                      const OffsetVotes& votes);
    /// The offset of the best colour alignment when it scores at least 950 and leads the runner-up by more
    /// than 30; `scored` is in candidate order.
    static std::optional<int64_t> decisiveColorAlignment(std::vector<Alignment> scored);
    /// Colour agreement (per mille) of two frames' colour samples at one offset; 0 without enough evidence.
    static int64_t colorScore(const std::vector<uint32_t>& from, const std::vector<uint32_t>& to,
                              int64_t offset);

private:
    static std::optional<int64_t> offsetBetween(const FrameRows& from, const FrameRows& to);
    std::optional<int64_t> matchingCommittedTail(const FrameRows& rows);
    /// The last resort: the frame against the end of the image with fixed bars set aside and a tolerance
    /// for small level differences.
    std::optional<TolerantAlignment> matchingTolerantly(const PixelFrame& frame, const FrameRows& rows,
                                                        std::optional<int64_t> expectedOffset) const;
    /// Learns the bars from an alignment and gives it the bars known for the whole capture.
    void applyFixedRows(TolerantAlignment& alignment, int64_t frameHeight);
    /// Rows at the bottom of every frame that a bar and its shadow may cover.
    int64_t heldBottomRows() const;
    /// Rows at the top of every frame that a bar and its shadow cover.
    int64_t heldTopRows() const;
    /// Whether the frame with these rows, or the last stitched one, shows nothing between the bars.
    bool eitherShowsNothing(const FrameRows& rows) const;
    bool fitsTrailingZone(const TolerantAlignment& bars, int64_t frameHeight) const;
    /// Moves the last rows of the committed strips into the trailing edge until it holds `rows` rows.
    void growTrailingEdge(int64_t rows);
    /// The bytes of the last `rows` rows of the stitched image (fewer when the image is shorter).
    std::vector<uint8_t> lastImageRows(int64_t rows) const;
    /// Where each of the last `rows` rows of the stitched image starts, without copying them.
    std::vector<const uint8_t*> lastImageRowStarts(int64_t rows) const;
    /// Appends whole rows to the committed image and returns where they now lie.
    std::span<uint8_t> commitRows(const uint8_t* bytes, int64_t count);
    void retainStableMargins(std::span<uint8_t> rows, int64_t rowLength) const;
    StitchUpdate refreshTrailingEdge(const PixelFrame& frame);
    StitchUpdate append(const std::shared_ptr<const PixelFrame>& frame, FrameRows rows, int64_t offset,
                        const std::optional<TolerantAlignment>& bars);
    /// The trailing edge becomes the last `bytes` bytes of the frame, which it shares.
    void shareTrailingEdge(const std::shared_ptr<const PixelFrame>& frame, int64_t bytes);
    /// The trailing edge becomes these rows, of its own.
    void keepTrailingEdge(std::vector<uint8_t> rows);
    int64_t rowBytes() const { return m_width * 4; }

    int64_t m_width = 0;
    int64_t m_height = 0;
    std::optional<FrameRows> m_anchorRows;
    std::optional<FrameRows> m_committedTailRows;
    std::vector<std::shared_ptr<std::vector<uint8_t>>> m_strips; // committed rows, shared by copies
    // Rows held back at the end of the image, which the next frame may still replace: the last rows of
    // a frame, or rows of their own. Never written; the owner keeps them alive and copies share it.
    std::span<const uint8_t> m_trailingEdge;
    std::shared_ptr<const void> m_trailingEdgeOwner;
    struct FixedRows {
        int64_t topBar = -1; ///< rows of a bar at the top of every frame; -1 before any is known
        int64_t topShadow = 0;
        int64_t bottomBar = -1; ///< the same at the bottom
        int64_t bottomShadow = 0;
    };
    FixedRows m_fixedRows; // as tolerant alignment found them so far
    bool m_awaitingOverlap = false;
    bool m_lostInBlankView = false;
    int64_t m_unconfirmedRows = 0;
    bool m_hasAppended = false;
    int64_t m_partHeightLimit;
    int64_t m_maximumTrailingRows;
};

} // namespace Ferrowind

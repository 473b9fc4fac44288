#include "Stitcher.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace Ferrowind {

namespace {

/// Rows held back at the bottom of the image, fixed by the first frame's height.
int64_t trailingRowsFor(int64_t frameHeight, int64_t maximumTrailingRows) {
    return std::min({maximumTrailingRows, frameHeight, std::max<int64_t>(2, (frameHeight + 2) / 3)});
}

/// Rows above a bottom bar that a shadow may darken although no frame showed it yet.
constexpr int64_t possibleShadowRows = 16;

/// The rows of a bar known so far (-1: none yet) and those that stayed in one more frame.
int64_t fewestRows(int64_t known, int64_t seen) {
    return known < 0 ? seen : std::min(known, seen);
}

bool rowsEqual(const uint8_t* first, const uint8_t* second, int64_t bytes) {
    return std::memcmp(first, second, static_cast<size_t>(bytes)) == 0;
}

} // namespace

Stitcher::Stitcher(int64_t partHeightLimit, int64_t maximumTrailingRows)
    : m_partHeightLimit(std::clamp<int64_t>(partHeightLimit, 1, maximumPartHeight)),
      m_maximumTrailingRows(std::max<int64_t>(maximumTrailingRows, 2)) {}

StitchUpdate Stitcher::ingest(PixelFrame frame, std::optional<int64_t> expectedOffset) {
    return ingest(std::make_shared<const PixelFrame>(std::move(frame)), expectedOffset);
}

StitchUpdate Stitcher::ingest(std::shared_ptr<const PixelFrame> sharedFrame,
                              std::optional<int64_t> expectedOffset) {
    if (!sharedFrame) {
        return StitchUpdate::lostOverlap; // no frame at all is as malformed as an empty one
    }
    const PixelFrame& frame = *sharedFrame;
    if (frame.width < 1 || frame.height < 1) {
        return StitchUpdate::lostOverlap;
    }
    if (frame.width > maximumFrameSide || frame.height > maximumFrameSide) {
        return StitchUpdate::reachedLimit;
    }
    const int64_t frameRowBytes = frame.width * 4;
    const auto byteCount = static_cast<int64_t>(frame.bytes.size());
    if (byteCount != frameRowBytes * frame.height) {
        return StitchUpdate::lostOverlap;
    }
    if (byteCount > maximumBytes) {
        return StitchUpdate::reachedLimit;
    }
    if (m_anchorRows &&
        (frame.width != m_width || frame.height != static_cast<int64_t>(m_anchorRows->full.size()))) {
        return StitchUpdate::lostOverlap;
    }

    FrameRows rows = rowSignatures(frame);

    if (!m_anchorRows) {
        m_width = frame.width;
        m_height = frame.height;
        const int64_t trailingBytes = trailingRowsFor(frame.height, m_maximumTrailingRows) * frameRowBytes;
        commitRows(frame.bytes.data(), byteCount - trailingBytes); // may be no rows: the image has begun
        shareTrailingEdge(sharedFrame, trailingBytes);
        m_anchorRows = std::move(rows);
        return StitchUpdate::started;
    }

    std::optional<int64_t> offset = offsetBetween(*m_anchorRows, rows);
    if (!offset) {
        offset = matchingCommittedTail(rows);
    }
    // Featureless frames look alike wherever the content stands; only an expected distance moves them on.
    const bool mayHaveMoved = offset == 0 && expectedOffset.value_or(0) > 0;
    std::optional<TolerantAlignment> tolerant;
    if (!offset || mayHaveMoved) {
        tolerant = matchingTolerantly(frame, rows, expectedOffset);
        if (!tolerant && mayHaveMoved) {
            return refreshTrailingEdge(frame);
        }
        if (tolerant && tolerant->offset > 0) {
            applyFixedRows(*tolerant, frame.height);
        }
        if (tolerant && !fitsTrailingZone(*tolerant, frame.height)) {
            tolerant.reset();
        }
        offset = tolerant ? std::optional(tolerant->offset) : std::nullopt;
    }
    if (!offset) {
        m_awaitingOverlap = true;
        m_lostInBlankView = eitherShowsNothing(rows);
        return StitchUpdate::lostOverlap;
    }
    if (*offset < 0) {
        return StitchUpdate::unchanged; // scrolled back: the image already holds these rows
    }
    if (*offset == 0) {
        return refreshTrailingEdge(frame);
    }
    if (!tolerant && !rows.colors.empty()) {
        // Bars short enough for the exact stages are learnt too, for frames that show nothing else later.
        const auto [stillTop, stillBottom] = TolerantAlignment::stillRows(m_anchorRows->colors, rows.colors);
        m_fixedRows.topBar = fewestRows(m_fixedRows.topBar, stillTop);
        m_fixedRows.bottomBar = fewestRows(m_fixedRows.bottomBar, stillBottom);
    }
    const bool byExpectation = tolerant && tolerant->expected;
    const StitchUpdate update = append(sharedFrame, std::move(rows), *offset, tolerant);
    if (update == StitchUpdate::appended) {
        m_unconfirmedRows = byExpectation ? m_unconfirmedRows + *offset : 0;
    }
    return update;
}

StitchUpdate Stitcher::refreshTrailingEdge(const PixelFrame& frame) {
    // While the view stands still its bottom rows may still change (a caret, a loading row); the image
    // ends with the latest of them.
    const auto trailingBytes = static_cast<int64_t>(m_trailingEdge.size());
    const auto frameTail = frame.bytes.end() - trailingBytes;
    if (m_maximumTrailingRows > 2 && !std::equal(frameTail, frame.bytes.end(), m_trailingEdge.begin())) {
        std::vector<uint8_t> edge(frameTail, frame.bytes.end());
        retainStableMargins(edge, rowBytes());
        keepTrailingEdge(std::move(edge));
        m_committedTailRows.reset();
    }
    if (m_awaitingOverlap) {
        m_awaitingOverlap = false;
        return StitchUpdate::recovered;
    }
    return StitchUpdate::unchanged;
}

StitchUpdate Stitcher::append(const std::shared_ptr<const PixelFrame>& sharedFrame, FrameRows rows,
                              int64_t offset, const std::optional<TolerantAlignment>& bars) {
    const PixelFrame& frame = *sharedFrame;
    const int64_t newHeight = m_height + offset;
    if (newHeight > std::max(m_partHeightLimit, frame.height) || newHeight * rowBytes() > maximumBytes) {
        return StitchUpdate::reachedLimit;
    }
    if (bars) {
        // A bottom bar and its shadow stay in the trailing edge, so that they end the image once.
        growTrailingEdge(frame.height - bars->contentBottom);
    }

    // The k new rows end where the frame's own trailing zone begins; their first rows show what the old
    // trailing edge showed, which they replace.
    const auto trailingBytes = static_cast<int64_t>(m_trailingEdge.size());
    const int64_t stripEnd = static_cast<int64_t>(frame.bytes.size()) - trailingBytes;
    const int64_t stripStart = stripEnd - offset * rowBytes();
    assert(stripStart >= 0); // offsets never exceed the frame height less a third of it
    const std::span<uint8_t> strip = commitRows(frame.bytes.data() + stripStart, stripEnd - stripStart);
    if (bars) {
        // Where a top bar covers the first new rows, the old trailing edge still shows them.
        const int64_t covered = std::clamp<int64_t>(bars->contentTop - stripStart / rowBytes(), 0, offset);
        std::memcpy(strip.data(), m_trailingEdge.data(), static_cast<size_t>(covered * rowBytes()));
        // Only the old trailing edge's rows above the bottom bar pair with new rows of the same content.
        const int64_t pairedRows = bars->contentBottom - frame.height + trailingBytes / rowBytes();
        retainStableMargins(
            strip.first(static_cast<size_t>(std::clamp<int64_t>(pairedRows, 0, offset) * rowBytes())),
            rowBytes());
    } else {
        retainStableMargins(strip, rowBytes());
    }
    shareTrailingEdge(sharedFrame, trailingBytes);

    m_height = newHeight;
    m_anchorRows = std::move(rows);
    m_committedTailRows.reset();
    m_awaitingOverlap = false;
    m_hasAppended = true;
    return StitchUpdate::appended;
}

std::span<uint8_t> Stitcher::commitRows(const uint8_t* bytes, int64_t count) {
    // Rows go into large strips, so that appending a few rows rarely allocates. A strip that a copy of
    // this stitcher shares is never written again: new rows start a strip of their own.
    constexpr int64_t stripCapacity = 16 << 20;
    std::vector<uint8_t>* strip = m_strips.empty() ? nullptr : m_strips.back().get();
    if (strip == nullptr || m_strips.back().use_count() > 1 ||
        static_cast<int64_t>(strip->capacity() - strip->size()) < count) {
        strip = m_strips.emplace_back(std::make_shared<std::vector<uint8_t>>()).get();
        strip->reserve(static_cast<size_t>(std::max(stripCapacity / rowBytes() * rowBytes(), count)));
    }
    strip->insert(strip->end(), bytes, bytes + count);
    return {strip->data() + strip->size() - count, static_cast<size_t>(count)};
}

std::optional<TolerantAlignment> Stitcher::matchingTolerantly(const PixelFrame& frame, const FrameRows& rows,
                                                              std::optional<int64_t> expectedOffset) const {
    std::optional<TolerantAlignment::Expectation> expectation;
    if (expectedOffset) {
        expectation = TolerantAlignment::Expectation{*expectedOffset, heldTopRows(), heldBottomRows()};
    }
    return TolerantAlignment::between(lastImageRowStarts(frame.height), m_anchorRows->colors, frame,
                                      rows.colors, expectation);
}

std::vector<const uint8_t*> Stitcher::lastImageRowStarts(int64_t rows) const {
    // Every strip and the trailing edge hold whole rows.
    std::vector<const uint8_t*> starts(static_cast<size_t>(std::min(rows, m_height)));
    auto next = starts.rbegin();
    const auto takeFromEnd = [&](std::span<const uint8_t> source) {
        for (auto end = static_cast<int64_t>(source.size()); end > 0 && next != starts.rend();
             end -= rowBytes()) {
            *next++ = source.data() + end - rowBytes();
        }
    };
    takeFromEnd(m_trailingEdge);
    for (auto strip = m_strips.rbegin(); strip != m_strips.rend() && next != starts.rend(); ++strip) {
        takeFromEnd(**strip);
    }
    return starts;
}

void Stitcher::applyFixedRows(TolerantAlignment& alignment, int64_t frameHeight) {
    // A bar stays in place in every frame, while content beside it stays only now and then: the fewest
    // rows that stayed are the bar. Its shadow shows only over content that is not plain: the most rows
    // seen darkened are the shadow. A frame that showed nothing teaches neither.
    FixedRows& fixed = m_fixedRows;
    if (!alignment.expected) {
        const auto fewest = [](int64_t known, int64_t seen) {
            return known < 0 ? seen : std::min(known, seen);
        };
        fixed.topBar = fewest(fixed.topBar, alignment.stillTop);
        fixed.bottomBar = fewest(fixed.bottomBar, alignment.stillBottom);
        fixed.topShadow = std::max(fixed.topShadow, alignment.contentTop - alignment.stillTop);
        fixed.bottomShadow =
            std::max(fixed.bottomShadow, frameHeight - alignment.contentBottom - alignment.stillBottom);
    }
    if (fixed.topBar >= 0) {
        alignment.contentTop = fixed.topBar + fixed.topShadow;
        alignment.contentBottom = frameHeight - heldBottomRows();
    }
}

int64_t Stitcher::heldBottomRows() const {
    // Below the content, a shadow not seen yet is allowed for, as those rows are held back until the end.
    return m_fixedRows.bottomBar > 0
               ? m_fixedRows.bottomBar + std::max(m_fixedRows.bottomShadow, possibleShadowRows)
               : 0;
}

int64_t Stitcher::heldTopRows() const {
    return std::max<int64_t>(m_fixedRows.topBar, 0) + m_fixedRows.topShadow;
}

bool Stitcher::eitherShowsNothing(const FrameRows& rows) const {
    const int64_t top = heldTopRows();
    const int64_t bottom = heldBottomRows();
    return !rows.colors.empty() && (TolerantAlignment::showsNothing(rows.colors, top, bottom) ||
                                    TolerantAlignment::showsNothing(m_anchorRows->colors, top, bottom));
}

bool Stitcher::fitsTrailingZone(const TolerantAlignment& bars, int64_t frameHeight) const {
    // New rows come from above the trailing edge, which must then hold the whole bottom bar; and what a
    // top bar covers must be in the old trailing edge.
    const int64_t trailingRows =
        std::max(static_cast<int64_t>(m_trailingEdge.size()) / rowBytes(), frameHeight - bars.contentBottom);
    const int64_t stripStart = frameHeight - trailingRows - bars.offset;
    return stripStart >= 0 && bars.contentTop - stripStart <= trailingRows;
}

void Stitcher::growTrailingEdge(int64_t rows) {
    int64_t extraBytes = rows * rowBytes() - static_cast<int64_t>(m_trailingEdge.size());
    if (extraBytes <= 0) {
        return;
    }
    // The image keeps its rows: the last ones move from the committed strips into the trailing edge.
    std::vector<uint8_t> edge = lastImageRows(rows);
    while (extraBytes > 0) {
        std::shared_ptr<std::vector<uint8_t>>& strip = m_strips.back();
        const auto size = static_cast<int64_t>(strip->size());
        if (size <= extraBytes && m_strips.size() > 1) {
            extraBytes -= size;
            m_strips.pop_back();
            continue;
        }
        const auto kept = static_cast<size_t>(std::max<int64_t>(size - extraBytes, 0));
        if (strip.use_count() > 1) {
            strip = std::make_shared<std::vector<uint8_t>>(strip->begin(), strip->begin() + kept);
        } else {
            strip->resize(kept);
        }
        extraBytes = 0;
    }
    keepTrailingEdge(std::move(edge));
    m_committedTailRows.reset();
}

void Stitcher::shareTrailingEdge(const std::shared_ptr<const PixelFrame>& frame, int64_t bytes) {
    m_trailingEdge = std::span(frame->bytes).last(static_cast<size_t>(bytes));
    m_trailingEdgeOwner = frame;
}

void Stitcher::keepTrailingEdge(std::vector<uint8_t> rows) {
    auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(rows));
    m_trailingEdge = *owned;
    m_trailingEdgeOwner = std::move(owned);
}

std::optional<int64_t> Stitcher::matchingCommittedTail(const FrameRows& rows) {
    if (!m_hasAppended) {
        return std::nullopt;
    }
    if (!m_committedTailRows) {
        const auto frameHeight = static_cast<int64_t>(rows.full.size());
        m_committedTailRows = rowSignatures(PixelFrame{m_width, frameHeight, lastImageRows(frameHeight)});
    }
    return offsetBetween(*m_committedTailRows, rows);
}

std::vector<uint8_t> Stitcher::lastImageRows(int64_t rows) const {
    // Copied row by row into reserved memory: clearing it first would cost as much as the copy.
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(std::min(rows, m_height) * rowBytes()));
    for (const uint8_t* start : lastImageRowStarts(rows)) {
        bytes.insert(bytes.end(), start, start + rowBytes());
    }
    return bytes;
}

void Stitcher::retainStableMargins(std::span<uint8_t> rows, int64_t rowLength) const {
    // Rows whose interior did not change keep the margins the image already showed, so a scroll bar
    // or a cursor in the margin does not leave a trail of copies down the image.
    const int64_t marginBytes = margin(m_width) * 4;
    const int64_t limit =
        std::min(static_cast<int64_t>(rows.size()), static_cast<int64_t>(m_trailingEdge.size()));
    for (int64_t start = 0; start < limit; start += rowLength) {
        uint8_t* row = rows.data() + start;
        const uint8_t* kept = m_trailingEdge.data() + start;
        const int64_t rightMargin = rowLength - marginBytes;
        if (rowsEqual(row + marginBytes, kept + marginBytes, rightMargin - marginBytes)) {
            // The interiors are equal already; only the margins need the kept pixels.
            std::memcpy(row, kept, static_cast<size_t>(marginBytes));
            std::memcpy(row + rightMargin, kept + rightMargin, static_cast<size_t>(marginBytes));
        }
    }
}

std::optional<PixelFrame> Stitcher::image() const {
    if (m_strips.empty()) {
        return std::nullopt;
    }
    PixelFrame image{m_width, m_height, {}};
    image.bytes.reserve(static_cast<size_t>(m_width * m_height * 4));
    for (const auto& strip : m_strips) {
        image.bytes.insert(image.bytes.end(), strip->begin(), strip->end());
    }
    image.bytes.insert(image.bytes.end(), m_trailingEdge.begin(), m_trailingEdge.end());
    return image;
}

std::optional<PixelFrame> Stitcher::splitPart() {
    if (!m_anchorRows) {
        return std::nullopt;
    }
    const auto frameHeight = static_cast<int64_t>(m_anchorRows->full.size());
    if (m_height <= frameHeight) {
        return std::nullopt;
    }

    // Prefer to cut between two identical rows (a quiet seam such as a blank gap) a little above the
    // default cut, so that a line of text is not split between two parts.
    const int64_t searchRows = std::min(std::min<int64_t>(frameHeight, 384) / 8, m_height - frameHeight - 1);
    const std::vector<uint8_t> tail = lastImageRows(frameHeight + searchRows);
    int64_t cut = m_height - frameHeight;
    for (int64_t i = 0; i < searchRows; ++i) {
        const uint8_t* upper = tail.data() + (searchRows - i - 1) * rowBytes();
        if (rowsEqual(upper, upper + rowBytes(), rowBytes())) {
            cut -= i;
            break;
        }
    }

    // The part takes the first `cut` rows; the rest of the strips become one strip. Each strip is
    // released as soon as it has been copied (unless a copy of this stitcher still shares it), so memory
    // peaks near one part, not two.
    PixelFrame part{m_width, cut, {}};
    const int64_t partBytes = cut * rowBytes();
    part.bytes.reserve(static_cast<size_t>(partBytes));
    std::vector<uint8_t> rest;
    rest.reserve(static_cast<size_t>((m_height - cut) * rowBytes()) - m_trailingEdge.size());
    for (auto& strip : m_strips) {
        const auto intoPart = static_cast<int64_t>(
            std::min<size_t>(strip->size(), static_cast<size_t>(partBytes) - part.bytes.size()));
        part.bytes.insert(part.bytes.end(), strip->begin(), strip->begin() + intoPart);
        rest.insert(rest.end(), strip->begin() + intoPart, strip->end());
        strip.reset();
    }
    m_strips.clear();
    m_strips.push_back(std::make_shared<std::vector<uint8_t>>(std::move(rest)));
    m_height -= cut;
    m_committedTailRows.reset();
    m_awaitingOverlap = false;
    m_unconfirmedRows = std::min(m_unconfirmedRows, m_height);
    return part;
}

} // namespace Ferrowind

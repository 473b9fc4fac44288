// Row signatures and the staged search for the offset between two frames: whole rows, then rows without
// their margins, then vertical bands, then colour samples near edges. Each stage answers only when one
// offset clearly beats every rival.
#include "Stitcher.h"
#include "TransitionIndex.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>

namespace Ferrowind {

static_assert(std::endian::native == std::endian::little, "pixel words are read as little-endian");

namespace {

// The standard 64-bit FNV offset basis and prime; `fnv` applies the FNV-1a step (xor, then
// multiply) to a whole 64-bit word at a time rather than to single bytes.
constexpr uint64_t fnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr uint64_t fnvPrime = 0x100000001b3ULL;
// Frames narrower than this get a single sample group, zero margin and only `full` signatures.
constexpr int64_t narrowWidth = 32;
// At most this many columns of each row are hashed, spread evenly across the width; a frame
// narrower than this samples every column.
constexpr int64_t maximumSampleColumns = 96;
constexpr int64_t bandCount = 4;
constexpr int64_t colorColumns = 24;
constexpr uint32_t colorMask = 0xFFFFFF;
constexpr uint32_t edgeFlag = 0x1000000;
// A channel step of 13 or more between neighbouring colour samples marks both of them as an edge.
constexpr int edgeDifference = 13;
// Two colour samples match when no channel differs by more than 8, hence the threshold of 9 passed
// to `channelsDiffer`.
constexpr int colorTolerance = 8;
constexpr int64_t colorSampleRows = 128;
constexpr int64_t minimumComparedPairs = 96;
constexpr int64_t minimumQuarterMatches = 8;
constexpr int64_t acceptedColorScore = 950;
constexpr int64_t maximumColorCandidates = 12;
constexpr int64_t requiredLead = 31; // per mille; a difference of 30 or less is a tie
constexpr int64_t minimumVerifiedVotes = 2;
// A transition pair found 17 or more times in `from` is a repeating pattern; its many positions
// would spread votes over many offsets, so it casts none.
constexpr size_t positionsPerTransition = 17; // a transition seen this often is too frequent to vote

uint64_t fnv(uint64_t hash, uint64_t word) {
    return (hash ^ word) * fnvPrime;
}

// Copies four bytes instead of casting the pointer, so rows at any alignment can be read without
// aliasing problems.
uint32_t pixelWord(const uint8_t* pixel) {
    uint32_t word;
    std::memcpy(&word, pixel, sizeof word);
    return word;
}

int channelDifference(uint32_t first, uint32_t second, int shift) {
    return std::abs(static_cast<int>((first >> shift) & 0xFF) - static_cast<int>((second >> shift) & 0xFF));
}

/// True when any of the three colour channels differs by at least `threshold`. Branch-free: whether two
/// neighbouring samples form an edge is as unpredictable as the picture.
bool channelsDiffer(uint32_t first, uint32_t second, int threshold) {
    // Bitwise `|` instead of `||` evaluates all three comparisons, so no branch depends on the
    // picture.
    return (channelDifference(first, second, 0) >= threshold) |
           (channelDifference(first, second, 8) >= threshold) |
           (channelDifference(first, second, 16) >= threshold);
}

/// Where a frame of a given width is sampled.
struct FrameGeometry {
    std::vector<int64_t> sampleColumns;
    // Group 0 is the left margin, groups 1–4 the bands of the inner region and the last group the
    // right margin; a narrow frame has group 0 only.
    std::vector<size_t> groupEnds; // sample columns of group g are [groupEnds[g-1], groupEnds[g])
    std::vector<int64_t> colorColumns;
    bool narrow = false;
};

// For width 1000 the margin is 40 and the inner region 920. The 96 sample columns sit at x =
// 1000·(2k+1)/192, so k = 0 gives x = 5 (left margin) and k = 95 gives x = 994 (right margin).
// Colour columns run from 40 + 920/48 = 59 to 40 + 920·47/48 = 940.
FrameGeometry geometryFor(int64_t width) {
    FrameGeometry geometry;
    geometry.narrow = width < narrowWidth;
    const int64_t margin = Stitcher::margin(width);
    const int64_t inner = width - 2 * margin;
    const int64_t columns = std::min(width, maximumSampleColumns);
    const int64_t groups = geometry.narrow ? 1 : 2 + bandCount;
    geometry.groupEnds.assign(static_cast<size_t>(groups), 0);
    for (int64_t k = 0; k < columns; ++k) {
        // Puts column k at the centre of the k-th of `columns` equal slices; for width 20 this is
        // exactly x = k, so every column is sampled.
        const int64_t x = width * (2 * k + 1) / (2 * columns);
        int64_t group = 0;
        if (!geometry.narrow) {
            group = x < margin ? 0 : x >= width - margin ? groups - 1 : 1 + (x - margin) * bandCount / inner;
        }
        geometry.sampleColumns.push_back(x);
        // Columns are visited left to right and groups never decrease with x, so counting ends suffices.
        for (int64_t g = group; g < groups; ++g) {
            // Raising the end of this group and of every later one keeps a group with no samples
            // an empty range that ends where the group before it ends.
            geometry.groupEnds[static_cast<size_t>(g)] = geometry.sampleColumns.size();
        }
    }
    if (!geometry.narrow) {
        // Odd j over 2·24 places the 24 colour samples at the centres of equal slices of the inner
        // region only, never in the margins.
        for (int64_t j = 1; j < 2 * colorColumns; j += 2) {
            geometry.colorColumns.push_back(margin + inner * j / (2 * colorColumns));
        }
    }
    return geometry;
}

// Subtracts the smaller byte from the larger, so the distance never goes negative.
uint8_t byteDistance(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::max(a, b) - std::min(a, b));
}

/// Marks the colour samples whose colour differs noticeably from a neighbour beside or above them.
/// Works on the samples' bytes with fixed-length loops, which the compiler turns into vector code; the
/// samples carry no flags yet, so the fourth byte of each is zero and never differs.
void markEdges(std::vector<uint32_t>& colors) {
    constexpr size_t rowBytes = colorColumns * 4;
    // Edge marks are gathered here and merged only after every comparison, so a flag set on one
    // sample never takes part in a later byte comparison.
    std::vector<uint8_t> edges(colors.size(), 0);
    std::array<uint8_t, rowBytes> differs{};
    const auto edgeAt = [&differs](size_t sample) {
        return static_cast<uint8_t>(differs[sample * 4] | differs[sample * 4 + 1] | differs[sample * 4 + 2] |
                                    differs[sample * 4 + 3]);
    };
    for (size_t row = 0; row < colors.size(); row += colorColumns) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(colors.data() + row);
        uint8_t* rowEdges = edges.data() + row;
        // Beside: sample j + 1 against sample j.
        for (size_t k = 0; k < rowBytes - 4; ++k) {
            differs[k] = byteDistance(bytes[k + 4], bytes[k]) >= edgeDifference;
        }
        for (size_t j = 0; j + 1 < colorColumns; ++j) {
            const uint8_t edge = edgeAt(j);
            // Both samples of a differing neighbour pair are marked.
            rowEdges[j] |= edge;
            rowEdges[j + 1] |= edge;
        }
        // The first sample row has no row above it to compare with.
        if (row == 0) {
            continue;
        }
        // Above: each sample against the one in the row above.
        const uint8_t* above = bytes - rowBytes;
        for (size_t k = 0; k < rowBytes; ++k) {
            differs[k] = byteDistance(bytes[k], above[k]) >= edgeDifference;
        }
        for (size_t j = 0; j < colorColumns; ++j) {
            const uint8_t edge = edgeAt(j);
            rowEdges[j] |= edge;
            rowEdges[j - colorColumns] |= edge;
        }
    }
    // The edge flag goes into bit 24, the fourth byte, which `pixelWord(...) & colorMask` left at
    // zero.
    for (size_t i = 0; i < colors.size(); ++i) {
        colors[i] |= edges[i] ? edgeFlag : 0;
    }
}

/// The score (per mille) of rows matching at `offset`, or absent when more than a sixteenth of the overlap
/// mismatches or nothing overlaps.
std::optional<int64_t> matchScore(const std::vector<uint64_t>& from, const std::vector<uint64_t>& to,
                                  int64_t offset) {
    // Example with 100 rows each: offset 10 compares `from` rows 10–99 with `to` rows 0–89. Offset
    // −10 compares `from` rows 0–89 with `to` rows 10–99. Either way the overlap is 90.
    const int64_t fromStart = std::max<int64_t>(offset, 0);
    const int64_t toStart = std::max<int64_t>(-offset, 0);
    const int64_t overlap = std::min(static_cast<int64_t>(from.size()) - std::abs(offset),
                                     static_cast<int64_t>(to.size()) - toStart);
    if (overlap <= 0) {
        return std::nullopt;
    }
    // With an overlap of 90, up to 5 mismatches are tolerated, and the sixth ends the scan at
    // once.
    const int64_t tolerated = overlap / 16;
    int64_t mismatches = 0;
    for (int64_t t = 0; t < overlap; ++t) {
        if (from[static_cast<size_t>(fromStart + t)] != to[static_cast<size_t>(toStart + t)] &&
            ++mismatches > tolerated) {
            return std::nullopt;
        }
    }
    // Example: 88 matches out of 90 give 977 per mille.
    const int64_t score = (overlap - mismatches) * 1000 / overlap;
    return score > 0 ? std::optional(score) : std::nullopt;
}

int64_t minimumOverlap(int64_t rows) {
    // Frames of up to 6 rows must overlap by 3. Taller ones must overlap by a third, rounded up:
    // 100 rows need 34, so shifts go up to 66.
    return rows <= 6 ? 3 : (rows + 2) / 3;
}

} // namespace

int64_t Stitcher::margin(int64_t width) {
    // Width 1000 gives min(100, 40) = 40, width 200 gives 20, and any width below 32 gives 0.
    return width < narrowWidth ? 0 : std::min<int64_t>(width / 10, 40);
}

// Each sampled row is hashed once per column group. `full` chains every group hash, including both
// margins; `inset` chains only the four band hashes; `bands` stores those four hashes unchanged;
// `colors` holds the 24 masked samples, which `markEdges` then flags.
Stitcher::FrameRows Stitcher::rowSignatures(const PixelFrame& frame) {
    const FrameGeometry geometry = geometryFor(frame.width);
    const size_t rowCount = static_cast<size_t>(frame.height);
    const size_t rowBytes = static_cast<size_t>(frame.width) * 4;
    const size_t groups = geometry.groupEnds.size();

    FrameRows rows;
    rows.full.resize(rowCount);
    if (!geometry.narrow) {
        rows.inset.resize(rowCount);
        rows.bands.assign(bandCount, std::vector<uint64_t>(rowCount));
        rows.colors.resize(rowCount * colorColumns);
    }

    // Four rows at a time: their multiply chains are independent and overlap, and the loops over the
    // sample columns of each group run once for four rows.
    constexpr size_t rowsPerBlock = 4;
    for (size_t top = 0; top < rowCount; top += rowsPerBlock) {
        const size_t blockRows = std::min(rowsPerBlock, rowCount - top);
        std::array<const uint8_t*, rowsPerBlock> starts{};
        for (size_t r = 0; r < rowsPerBlock; ++r) {
            // A short last block repeats its last row; the repeats are not stored.
            starts[r] = frame.bytes.data() + (top + std::min(r, blockRows - 1)) * rowBytes;
        }
        std::array<std::array<uint64_t, rowsPerBlock>, 2 + bandCount> groupHashes{};
        // `groupEnds` are cumulative, so the column index carries on from one group into the next
        // rather than restarting.
        size_t column = 0;
        for (size_t g = 0; g < groups; ++g) {
            uint64_t h0 = fnvOffsetBasis, h1 = fnvOffsetBasis, h2 = fnvOffsetBasis, h3 = fnvOffsetBasis;
            for (; column < geometry.groupEnds[g]; ++column) {
                const size_t x = static_cast<size_t>(geometry.sampleColumns[column]) * 4;
                h0 = fnv(h0, pixelWord(starts[0] + x));
                h1 = fnv(h1, pixelWord(starts[1] + x));
                h2 = fnv(h2, pixelWord(starts[2] + x));
                h3 = fnv(h3, pixelWord(starts[3] + x));
            }
            groupHashes[g] = {h0, h1, h2, h3};
        }
        for (size_t r = 0; r < blockRows; ++r) {
            const size_t y = top + r;
            uint64_t full = fnvOffsetBasis;
            for (size_t g = 0; g < groups; ++g) {
                // For a narrow frame this chains the single group hash once more, so `full` still
                // depends on every sampled column.
                full = fnv(full, groupHashes[g][r]);
            }
            rows.full[y] = full;
            if (geometry.narrow) {
                continue;
            }
            uint64_t inset = fnvOffsetBasis;
            for (size_t band = 0; band < bandCount; ++band) {
                // Group 0 and the last group, the margins, are left out, so `inset` ignores
                // content at the sides such as scroll bars.
                inset = fnv(inset, groupHashes[band + 1][r]);
                rows.bands[band][y] = groupHashes[band + 1][r];
            }
            rows.inset[y] = inset;
            uint32_t* colors = rows.colors.data() + y * colorColumns;
            for (size_t j = 0; j < colorColumns; ++j) {
                // The mask clears the fourth byte, so bits 24–31 are zero until `markEdges` sets
                // the edge flag.
                colors[j] = pixelWord(starts[r] + geometry.colorColumns[j] * 4) & colorMask;
            }
        }
    }
    markEdges(rows.colors);
    return rows;
}

// Each place where consecutive `to` signatures differ is looked up in an index of `from`. Every
// row where `from` shows the same pair votes for its distance from that place, as long as the
// shift leaves at least `minimumOverlap` rows.
OffsetVotes Stitcher::transitionVotes(const std::vector<uint64_t>& from, const std::vector<uint64_t>& to) {
    const int64_t rows = static_cast<int64_t>(from.size());
    // The shift limit comes from the `from` height. For 3 rows or fewer it is not positive, and
    // the empty tally is returned.
    const int64_t maximumShift = rows - minimumOverlap(rows);
    OffsetVotes votes(maximumShift);
    if (maximumShift < 1) {
        return votes;
    }

    const TransitionIndex index(from);
    for (size_t i = 1; i < to.size(); ++i) {
        // Equal neighbours, as in a blank stretch, would fit any offset and tell nothing about
        // position.
        if (to[i - 1] == to[i]) {
            continue;
        }
        const auto positions = index.positions({to[i - 1], to[i]});
        if (positions.empty() || positions.size() >= positionsPerTransition) {
            continue;
        }
        for (const int64_t row : positions) {
            const int64_t offset = row - static_cast<int64_t>(i);
            if (std::abs(offset) <= maximumShift) {
                votes.add(offset);
            }
        }
    }
    return votes;
}

std::optional<int64_t> Stitcher::verifiedOffset(const std::vector<uint64_t>& from,
                                                const std::vector<uint64_t>& to, const OffsetVotes& votes) {
    std::optional<Alignment> bestPositive;
    int64_t positiveRunnerUp = 0;
    std::optional<Alignment> bestNonPositive;

    // `minimumVerifiedVotes` is the threshold handed to `forEach`. Each offset it yields is
    // checked row by row with `matchScore`, and offsets with too many mismatches drop out.
    votes.forEach(minimumVerifiedVotes, [&](int64_t offset, int64_t) {
        const std::optional<int64_t> score = matchScore(from, to, offset);
        if (!score) {
            return;
        }
        // Positive offsets track a best score and a runner-up score. A second positive offset with
        // the same score becomes the runner-up, so two perfect positive fits leave a lead of 0 and
        // give no answer.
        if (offset > 0) {
            if (!bestPositive || *score > bestPositive->score) {
                if (bestPositive) {
                    positiveRunnerUp = std::max(positiveRunnerUp, bestPositive->score);
                }
                bestPositive = Alignment{offset, *score};
            } else {
                positiveRunnerUp = std::max(positiveRunnerUp, *score);
            }
        } else if (!bestNonPositive || *score > bestNonPositive->score ||
                   (*score == bestNonPositive->score && offset > bestNonPositive->offset)) {
            bestNonPositive = Alignment{offset, *score};
        }
    });

    // With no positive candidate, the best non-positive offset is returned without any lead check.
    if (!bestPositive) {
        return bestNonPositive ? std::optional(bestNonPositive->offset) : std::nullopt;
    }
    if (bestNonPositive && bestNonPositive->score - bestPositive->score >= requiredLead) {
        return bestNonPositive->offset;
    }
    const int64_t rival = std::max(positiveRunnerUp, bestNonPositive ? bestNonPositive->score : 0);
    // Example: a best of 980 against a runner-up of 940 leads by 40 and is accepted. Adding a
    // non-positive rival at 960 cuts the lead to 20, and nothing is returned.
    if (bestPositive->score - rival >= requiredLead) {
        return bestPositive->offset;
    }
    return std::nullopt;
}

std::optional<int64_t> Stitcher::fallbackOffset(const FrameRows& from, const FrameRows& to,
                                                const OffsetVotes& fullVotes) {
    // An empty `inset` means a narrow frame; full-row voting was the only stage available for it.
    if (from.inset.empty()) {
        return std::nullopt;
    }
    const OffsetVotes insetVotes = transitionVotes(from.inset, to.inset);
    if (const auto offset = verifiedOffset(from.inset, to.inset, insetVotes)) {
        return offset;
    }

    // The four quarters vote separately, and an offset counts when at least two of them verify it.
    const size_t bands = std::min(from.bands.size(), to.bands.size());
    std::map<int64_t, int64_t> bandVotes;
    for (size_t q = 0; q < bands; ++q) {
        const OffsetVotes votes = transitionVotes(from.bands[q], to.bands[q]);
        if (const auto offset = verifiedOffset(from.bands[q], to.bands[q], votes)) {
            ++bandVotes[*offset];
        }
    }
    std::vector<int64_t> agreed;
    for (const auto& [offset, count] : bandVotes) {
        if (count >= 2) {
            agreed.push_back(offset);
        }
    }
    // Exactly one offset must have two-quarter backing. Two different offsets each backed by two
    // quarters leave the movement ambiguous. The winner must then fit at least three quarters
    // within `matchScore`'s one-sixteenth tolerance.
    if (agreed.size() == 1) {
        const int64_t offset = agreed.front();
        int64_t confirming = 0;
        for (size_t q = 0; q < bands; ++q) {
            confirming += matchScore(from.bands[q], to.bands[q], offset) ? 1 : 0;
        }
        if (confirming >= 3) {
            return offset;
        }
    }
    // The last stage is colour. Its candidates come from the full and inset votes together, since
    // transitions seen in either may point to the true offset.
    return verifiedColorOffset(from, to, OffsetVotes::merged(fullVotes, insetVotes));
}

std::optional<int64_t> Stitcher::verifiedColorOffset(const FrameRows& from, const FrameRows& to,
                                                     const OffsetVotes& votes) {
    const int64_t maximumVotes = votes.maximum();
    // The candidate threshold is a quarter of the strongest offset's votes, but never below 4. For
    // example, a best of 40 votes sets it at 10.
    const int64_t threshold = maximumVotes < 16 ? 4 : maximumVotes / 4;
    std::vector<int64_t> candidates;
    votes.forEach(threshold, [&candidates](int64_t offset, int64_t) { candidates.push_back(offset); });
    // Offset 0 is always scored, so a frame that did not move can win even when no transitions
    // voted for it.
    if (std::find(candidates.begin(), candidates.end(), 0) == candidates.end()) {
        candidates.push_back(0);
    }
    // More than 12 candidates means the votes are too scattered for colour scores to single one
    // out.
    if (static_cast<int64_t>(candidates.size()) > maximumColorCandidates) {
        return std::nullopt;
    }

    std::vector<Alignment> scored;
    for (const int64_t offset : candidates) {
        scored.push_back({offset, colorScore(from.colors, to.colors, offset)});
    }
    return decisiveColorAlignment(std::move(scored));
}

std::optional<int64_t> Stitcher::decisiveColorAlignment(std::vector<Alignment> scored) {
    // `stable_sort` keeps candidate order among equal scores, so the outcome does not depend on
    // the sort. With equal top scores the lead is 0, and there is no answer.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Alignment& a, const Alignment& b) { return a.score > b.score; });
    if (scored.empty() || scored.front().score < acceptedColorScore) {
        return std::nullopt;
    }
    // A lone candidate is measured against 0 and so needs only to reach 950. Example: 970 against
    // a runner-up of 945 leads by 25 and is rejected.
    const int64_t runnerUp = scored.size() > 1 ? scored[1].score : 0;
    if (scored.front().score - runnerUp < requiredLead) {
        return std::nullopt;
    }
    return scored.front().offset;
}

int64_t Stitcher::colorScore(const std::vector<uint32_t>& from, const std::vector<uint32_t>& to,
                             int64_t offset) {
    const int64_t fromStart = std::max<int64_t>(offset, 0);
    const int64_t toStart = std::max<int64_t>(-offset, 0);
    // Colour vectors hold 24 samples per row, so their sizes divided by 24 are row counts, and the
    // overlap follows the same rule as in `matchScore`.
    const int64_t overlap = std::min(static_cast<int64_t>(from.size()) / colorColumns - std::abs(offset),
                                     static_cast<int64_t>(to.size()) / colorColumns - toStart);
    if (overlap <= 0) {
        return 0;
    }

    const int64_t sampledRows = std::min(overlap, colorSampleRows);
    int64_t compared = 0;
    int64_t matched = 0;
    std::array<int64_t, 4> verticalMatches{};
    std::array<int64_t, 4> horizontalMatches{};
    for (int64_t i = 0; i < sampledRows; ++i) {
        // Takes the centres of equal slices of the overlap. An overlap of 512 rows with 128
        // samples gives v = 4i + 2, that is rows 2, 6, 10 and so on.
        const int64_t v = (2 * i + 1) * overlap / (2 * sampledRows);
        const uint32_t* fromRow = from.data() + (fromStart + v) * colorColumns;
        const uint32_t* toRow = to.data() + (toStart + v) * colorColumns;
        for (int64_t j = 0; j < colorColumns; ++j) {
            // Only pairs where at least one sample lies on an edge are compared. Flat background
            // matches at any offset and would inflate the score.
            if (((fromRow[j] | toRow[j]) & edgeFlag) == 0) {
                continue;
            }
            ++compared;
            // `channelsDiffer` looks at bits 0–23 only, so the edge flags themselves never count
            // as a colour difference.
            if (!channelsDiffer(fromRow[j], toRow[j], colorTolerance + 1)) {
                ++matched;
                // Matches are tallied by vertical quarter of the sampled rows and by horizontal
                // quarter of the 24 columns, 6 columns each.
                ++verticalMatches[static_cast<size_t>(i * 4 / sampledRows)];
                ++horizontalMatches[static_cast<size_t>(j / 6)];
            }
        }
    }

    const auto quartersWithEvidence = [](const std::array<int64_t, 4>& tallies) {
        return std::count_if(tallies.begin(), tallies.end(),
                             [](int64_t count) { return count >= minimumQuarterMatches; });
    };
    // A score needs at least 96 compared pairs, and at least 8 matches in three vertical and two
    // horizontal quarters. Agreement confined to one small patch scores 0.
    if (compared < minimumComparedPairs || quartersWithEvidence(verticalMatches) < 3 ||
        quartersWithEvidence(horizontalMatches) < 2) {
        return 0;
    }
    // Example: 190 matches out of 200 compared pairs score 950, just enough for
    // `decisiveColorAlignment`.
    return matched * 1000 / compared;
}

std::optional<int64_t> Stitcher::offsetBetween(const FrameRows& from, const FrameRows& to) {
    // Identical full signatures, including two blank frames, give offset 0 without any voting.
    if (from.full == to.full) {
        return 0;
    }
    const OffsetVotes votes = transitionVotes(from.full, to.full);
    if (const auto offset = verifiedOffset(from.full, to.full, votes)) {
        return offset;
    }
    // The fallback reuses the full-row votes already counted for the colour stage instead of
    // counting them again.
    return fallbackOffset(from, to, votes);
}

} // namespace Ferrowind

// Alignment for frames that exact row signatures cannot align: the view has fixed bars that cover more rows
// than verification forgives, or its pixels differ by a level or two between captures, so that no row
// hashes alike twice. Works on a compact copy of sampled pixels of the rows between the bars: a coarse
// profile of each row proposes a few offsets, and a row-by-row comparison with a tolerance decides.
#include "TolerantAlignment.h"
#include "Stitcher.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace Ferrowind {

namespace {

constexpr int levelTolerance = 6;          // per channel, between two captures of the same content
constexpr int64_t colorSamplesPerRow = 24; // as the row signatures hold them
constexpr int64_t wantedSamplesPerRow = 256;
constexpr int64_t profileGroups = 8;
constexpr size_t maximumCandidates = 8;
constexpr int64_t minimumBandRows = 16;
constexpr int64_t minimumInformativeRows = 8;
constexpr int64_t acceptedScore = 900;    // per mille of the informative rows that match
constexpr int64_t requiredLead = 100;     // per mille over the best rival
constexpr int64_t maximumShadowRows = 32; // rows next to a bar that its shadow darkens
constexpr int uniformRange = 3 * levelTolerance;

bool colorsClose(uint32_t first, uint32_t second) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((first >> shift) & 0xFF) - static_cast<int>((second >> shift) & 0xFF)) >
            levelTolerance) {
            return false;
        }
    }
    return true;
}

/// True when every colour sample of one row is within the tolerance of the other's.
bool samplesClose(const uint32_t* first, const uint32_t* second) {
    for (int64_t j = 0; j < colorSamplesPerRow; ++j) {
        if (!colorsClose(first[j], second[j])) {
            return false;
        }
    }
    return true;
}

/// True when row `row` is within the tolerance in both frames.
bool rowStays(const std::vector<uint32_t>& previous, const std::vector<uint32_t>& next, int64_t row) {
    return samplesClose(previous.data() + row * colorSamplesPerRow, next.data() + row * colorSamplesPerRow);
}

/// True when the colour samples of a row are all close to its first one.
bool samplesUniform(const uint32_t* samples) {
    for (int64_t j = 1; j < colorSamplesPerRow; ++j) {
        if (!colorsClose(samples[0], samples[j])) {
            return false;
        }
    }
    return true;
}

/// Sampled pixels of a band of rows, row by row, as words of the three colour channels (the fourth byte
/// cleared): small enough to stay in cache while every candidate offset is compared.
class SampledRows {
public:
    SampledRows(std::span<const uint8_t* const> rowStarts, const std::vector<int64_t>& columns)
        : m_samples(static_cast<int64_t>(columns.size())), m_words(rowStarts.size() * columns.size()) {
        uint32_t* out = m_words.data();
        for (const uint8_t* row : rowStarts) {
            for (const int64_t x : columns) {
                uint32_t word;
                std::memcpy(&word, row + x * 4, sizeof word);
                *out++ = word & 0xFFFFFF;
            }
        }
    }

    int64_t rows() const { return static_cast<int64_t>(m_words.size()) / m_samples; }
    const uint8_t* row(int64_t index) const {
        return reinterpret_cast<const uint8_t*>(m_words.data() + index * m_samples);
    }

    /// Samples of the two rows that differ by more than the tolerance in any channel. Byte by byte with
    /// fixed steps, which the compiler turns into vector code.
    int64_t differingSamples(int64_t index, const SampledRows& other, int64_t otherIndex) const {
        const uint8_t* first = row(index);
        const uint8_t* second = other.row(otherIndex);
        int64_t differing = 0;
        for (int64_t s = 0; s < m_samples * 4; s += 4) {
            uint8_t differs = 0;
            for (int64_t c = 0; c < 4; ++c) {
                const uint8_t a = first[s + c];
                const uint8_t b = second[s + c];
                differs |= static_cast<uint8_t>((a > b ? a - b : b - a) > levelTolerance);
            }
            differing += differs;
        }
        return differing;
    }

    bool rowsMatch(int64_t index, const SampledRows& other, int64_t otherIndex) const {
        return differingSamples(index, other, otherIndex) <= m_samples / 64;
    }

    /// Rows that can tell one offset from another: not of one colour, or unlike the row above.
    std::vector<bool> informativeRows() const {
        std::vector<bool> informative(static_cast<size_t>(rows()));
        for (int64_t y = 0; y < rows(); ++y) {
            std::array<int, 3> low{255, 255, 255};
            std::array<int, 3> high{0, 0, 0};
            const uint8_t* samples = row(y);
            for (int64_t s = 0; s < m_samples * 4; s += 4) {
                for (size_t c = 0; c < 3; ++c) {
                    low[c] = std::min<int>(low[c], samples[s + static_cast<int64_t>(c)]);
                    high[c] = std::max<int>(high[c], samples[s + static_cast<int64_t>(c)]);
                }
            }
            const bool varied = high[0] - low[0] > uniformRange || high[1] - low[1] > uniformRange ||
                                high[2] - low[2] > uniformRange;
            informative[static_cast<size_t>(y)] = varied || (y > 0 && !rowsMatch(y, *this, y - 1));
        }
        return informative;
    }

    /// How each row's brightness changes from the row above, per group of neighbouring samples: level
    /// differences between captures barely move it, and a page's lines give it a distinctive shape.
    std::vector<int32_t> profileSteps() const {
        const int64_t perGroup = (m_samples + profileGroups - 1) / profileGroups;
        std::vector<int32_t> sums(static_cast<size_t>(rows() * profileGroups), 0);
        for (int64_t y = 0; y < rows(); ++y) {
            const uint8_t* samples = row(y);
            for (int64_t g = 0; g < profileGroups; ++g) {
                int32_t sum = 0;
                for (int64_t s = g * perGroup; s < std::min(m_samples, (g + 1) * perGroup); ++s) {
                    sum += samples[s * 4] + samples[s * 4 + 1] + samples[s * 4 + 2];
                }
                sums[static_cast<size_t>(y * profileGroups + g)] = sum;
            }
        }
        std::vector<int32_t> steps(sums.size(), 0);
        for (size_t i = profileGroups; i < sums.size(); ++i) {
            steps[i] = sums[i] - sums[i - profileGroups];
        }
        return steps;
    }

private:
    int64_t m_samples;
    std::vector<uint32_t> m_words;
};

struct Verification {
    int64_t offset = 0;
    int64_t score = 0; // per mille of the informative rows that match
    bool acceptable = false;
    int64_t leadingMismatches = 0;  // consecutive rows at the start of the overlap that do not match
    int64_t trailingMismatches = 0; // the same at its end
    bool featureless = false;       // too few rows tell this offset from another
};

class BandAligner {
public:
    /// `shadowAbove` and `shadowBelow`: whether a bar lies next to the band there, whose shadow may darken
    /// its first or last rows.
    BandAligner(const SampledRows& previous, const SampledRows& next, bool shadowAbove, bool shadowBelow)
        : m_previous(previous), m_next(next), m_rows(next.rows()), m_informative(next.informativeRows()),
          m_shadowAbove(shadowAbove), m_shadowBelow(shadowBelow) {}

    std::optional<Verification> decisive() const {
        std::vector<Verification> verified;
        for (const int64_t offset : candidates()) {
            verified.push_back(verify(offset));
        }
        std::stable_sort(verified.begin(), verified.end(),
                         [](const Verification& a, const Verification& b) { return a.score > b.score; });
        if (verified.empty() || !verified.front().acceptable || verified.front().featureless ||
            verified.front().score < acceptedScore) {
            return std::nullopt;
        }
        const int64_t rival = verified.size() > 1 ? verified[1].score : 0;
        if (verified.front().score - rival < requiredLead) {
            return std::nullopt;
        }
        return verified.front();
    }

    /// The offset the caller expects, when the rows match there but none of them could tell it from another.
    std::optional<Verification> featurelessAt(int64_t offset) const {
        if (offset < 1 || offset > maximumShift()) {
            return std::nullopt;
        }
        const Verification verification = verify(offset);
        if (!verification.featureless || !verification.acceptable) {
            return std::nullopt;
        }
        return verification;
    }

private:
    int64_t maximumShift() const {
        const int64_t minimumOverlap = m_rows <= 6 ? 3 : (m_rows + 2) / 3;
        return m_rows - minimumOverlap;
    }

    /// The offsets whose profiles differ least, each better than its neighbours, best first.
    std::vector<int64_t> candidates() const {
        const std::vector<int32_t> from = m_previous.profileSteps();
        const std::vector<int32_t> to = m_next.profileSteps();
        const int64_t shift = maximumShift();
        std::vector<int64_t> costs(static_cast<size_t>(2 * shift + 1));
        for (int64_t offset = -shift; offset <= shift; ++offset) {
            const int64_t overlap = m_rows - std::abs(offset);
            const int32_t* a = from.data() + std::max<int64_t>(offset, 0) * profileGroups;
            const int32_t* b = to.data() + std::max<int64_t>(-offset, 0) * profileGroups;
            // Every other row is enough to rank offsets; a row's sum fits 32 bits with room to spare.
            int64_t cost = 0;
            for (int64_t row = 0; row < overlap; row += 2) {
                int32_t rowCost = 0;
                for (int64_t g = 0; g < profileGroups; ++g) {
                    rowCost += std::abs(a[row * profileGroups + g] - b[row * profileGroups + g]);
                }
                cost += rowCost;
            }
            costs[static_cast<size_t>(offset + shift)] = cost * 1024 / overlap;
        }
        std::vector<int64_t> minima;
        for (size_t i = 0; i < costs.size(); ++i) {
            if ((i == 0 || costs[i] <= costs[i - 1]) && (i + 1 == costs.size() || costs[i] <= costs[i + 1])) {
                minima.push_back(static_cast<int64_t>(i));
            }
        }
        std::stable_sort(minima.begin(), minima.end(), [&costs](int64_t a, int64_t b) {
            return costs[static_cast<size_t>(a)] < costs[static_cast<size_t>(b)];
        });
        minima.resize(std::min(minima.size(), maximumCandidates));
        for (int64_t& index : minima) {
            index -= shift;
        }
        return minima;
    }

    Verification verify(int64_t offset) const {
        const int64_t overlap = m_rows - std::abs(offset);
        const int64_t fromStart = std::max<int64_t>(offset, 0);
        const int64_t toStart = std::max<int64_t>(-offset, 0);
        std::vector<bool> matches(static_cast<size_t>(overlap));
        int64_t mismatches = 0;
        for (int64_t t = 0; t < overlap; ++t) {
            matches[static_cast<size_t>(t)] = m_previous.rowsMatch(fromStart + t, m_next, toStart + t);
            mismatches += matches[static_cast<size_t>(t)] ? 0 : 1;
        }
        Verification result{offset};
        while (m_shadowAbove && result.leadingMismatches < std::min(overlap, maximumShadowRows) &&
               !matches[static_cast<size_t>(result.leadingMismatches)]) {
            ++result.leadingMismatches;
        }
        while (m_shadowBelow &&
               result.trailingMismatches < std::min(overlap - result.leadingMismatches, maximumShadowRows) &&
               !matches[static_cast<size_t>(overlap - 1 - result.trailingMismatches)]) {
            ++result.trailingMismatches;
        }
        // The score counts the rows that tell offsets apart: informative ones, and any row that mismatches.
        // It leaves out the mismatching rows at either end, where a bar's shadow may lie.
        result.acceptable = mismatches - result.leadingMismatches - result.trailingMismatches <= overlap / 16;
        int64_t informative = 0;
        int64_t informativeMatches = 0;
        for (int64_t t = result.leadingMismatches; t < overlap - result.trailingMismatches; ++t) {
            const bool match = matches[static_cast<size_t>(t)];
            if (m_informative[static_cast<size_t>(toStart + t)] || !match) {
                ++informative;
                informativeMatches += match ? 1 : 0;
            }
        }
        result.featureless = informative < minimumInformativeRows;
        result.score = result.featureless ? 0 : informativeMatches * 1000 / informative;
        return result;
    }

    const SampledRows& m_previous;
    const SampledRows& m_next;
    int64_t m_rows;
    std::vector<bool> m_informative;
    bool m_shadowAbove;
    bool m_shadowBelow;
};

/// The inner columns that are compared: margins are left out, as a scroll bar moves there.
std::vector<int64_t> sampledColumns(int64_t width) {
    const int64_t margin = Stitcher::margin(width);
    const int64_t inner = width - 2 * margin;
    const int64_t step = std::max<int64_t>(1, inner / wantedSamplesPerRow);
    std::vector<int64_t> columns;
    for (int64_t x = margin + step / 2; x < width - margin; x += step) {
        columns.push_back(x);
    }
    return columns;
}

/// Aligns the rows between `top` rows and `bottom` rows of the view: by what they show or, with an expected
/// offset, by that offset where they show nothing that could tell.
std::optional<TolerantAlignment> alignBand(std::span<const uint8_t* const> previousRows,
                                           const PixelFrame& next, int64_t top, int64_t bottom,
                                           std::optional<int64_t> expectedOffset) {
    const int64_t height = next.height;
    const int64_t band = height - top - bottom;
    if (band < minimumBandRows) {
        return std::nullopt;
    }
    const std::vector<int64_t> columns = sampledColumns(next.width);
    std::vector<const uint8_t*> nextRows(static_cast<size_t>(band));
    for (int64_t y = 0; y < band; ++y) {
        nextRows[static_cast<size_t>(y)] = next.bytes.data() + (top + y) * next.width * 4;
    }
    const SampledRows previousBand(previousRows.subspan(static_cast<size_t>(top), static_cast<size_t>(band)),
                                   columns);
    const SampledRows nextBand(nextRows, columns);
    const BandAligner aligner(previousBand, nextBand, top > 0, bottom > 0);
    const std::optional<Verification> found =
        expectedOffset ? aligner.featurelessAt(*expectedOffset) : aligner.decisive();
    if (!found) {
        return std::nullopt;
    }
    TolerantAlignment alignment{found->offset, top, height - bottom, top, bottom, expectedOffset.has_value()};
    if (found->offset > 0) {
        // Rows next to a bar that match at no offset are its shadow over the content.
        alignment.contentTop += found->leadingMismatches;
        alignment.contentBottom -= found->trailingMismatches;
    }
    return alignment;
}

} // namespace

std::pair<int64_t, int64_t> TolerantAlignment::stillRows(const std::vector<uint32_t>& previousColors,
                                                         const std::vector<uint32_t>& nextColors) {
    // From each end. A bar is at most two fifths of the view; beyond that the rows are simply left out of
    // the comparison. All rows staying is told by the top count alone.
    const auto height = static_cast<int64_t>(nextColors.size()) / colorSamplesPerRow;
    if (previousColors.size() != nextColors.size()) {
        return {0, 0};
    }
    int64_t top = 0;
    while (top < height && rowStays(previousColors, nextColors, top)) {
        ++top;
    }
    if (top == height) {
        return {height, 0};
    }
    int64_t bottom = 0;
    while (rowStays(previousColors, nextColors, height - 1 - bottom)) {
        ++bottom;
    }
    return {std::min(top, height * 2 / 5), std::min(bottom, height * 2 / 5)};
}

bool TolerantAlignment::showsNothing(const std::vector<uint32_t>& colors, int64_t top, int64_t bottom) {
    const auto height = static_cast<int64_t>(colors.size()) / colorSamplesPerRow;
    int64_t informative = 0;
    for (int64_t y = std::max<int64_t>(top, 0); y < height - bottom && informative < minimumInformativeRows;
         ++y) {
        const uint32_t* row = colors.data() + y * colorSamplesPerRow;
        const bool unlikeAbove = y > top && !samplesClose(row - colorSamplesPerRow, row);
        informative += !samplesUniform(row) || unlikeAbove ? 1 : 0;
    }
    return informative < minimumInformativeRows;
}

std::optional<TolerantAlignment> TolerantAlignment::between(std::span<const uint8_t* const> previousRows,
                                                            const std::vector<uint32_t>& previousColors,
                                                            const PixelFrame& next,
                                                            const std::vector<uint32_t>& nextColors,
                                                            const std::optional<Expectation>& expected) {
    const int64_t height = next.height;
    if (previousColors.empty() || previousColors.size() != nextColors.size() ||
        static_cast<int64_t>(nextColors.size()) != height * colorSamplesPerRow ||
        static_cast<int64_t>(previousRows.size()) != height) {
        return std::nullopt;
    }

    const auto [top, bottom] = stillRows(previousColors, nextColors);
    if (top < height) {
        if (const auto alignment = alignBand(previousRows, next, top, bottom, std::nullopt)) {
            return alignment;
        }
    } else if (!expected) {
        return TolerantAlignment{0, 0, height, height, 0};
    }
    if (!expected) {
        return std::nullopt;
    }
    // Nothing tells the distance, but the caller knows it. Rows that merely stayed in place are no bar
    // here: the whole view between the bars known so far must agree with it and show nothing.
    if (const auto alignment =
            alignBand(previousRows, next, expected->fixedTop, expected->fixedBottom, expected->offset)) {
        return alignment;
    }
    return top == height ? std::optional(TolerantAlignment{0, 0, height, height, 0}) : std::nullopt;
}

} // namespace Ferrowind

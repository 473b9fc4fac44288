#include "TesseractConfidence.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Ferrowind::TesseractConfidence {

namespace {

using Calibration = std::pair<float, float>;

/// The value at `raw` (0…1) of a piecewise linear calibration from (0, 0) to (1, 1).
template <std::size_t N> float interpolated(const std::array<Calibration, N>& calibration, float raw) {
    raw = std::clamp(raw, 0.0f, 1.0f);
    for (std::size_t index = 1; index < calibration.size(); ++index) {
        const auto [x1, y1] = calibration[index];
        if (raw <= x1) {
            const auto [x0, y0] = calibration[index - 1];
            return y0 + (y1 - y0) * (raw - x0) / (x1 - x0);
        }
    }
    return 1.0f;
}

// Both tables were measured on screenshots of real text: 1,044 lines of 26 pages of the tuning half of the
// recognition evaluation, in proportional, monospaced and unsmoothed faces, on plain grounds, cards and
// banners. Above about 0.9 the lines still wrong are wrong in spacing and layout, which no confidence shows.

/// Tesseract's line confidence, the mean over the line's words, against the share of lines read exactly:
/// about 0.3 below 0.6, 0.5 at 0.7–0.8, 0.6 at 0.85–0.88 and 0.8–0.9 from 0.88 up. It sits low on whole
/// faces Tesseract finds unusual: lines of terminal and code faces read right at 0.85–0.92.
constexpr std::array<Calibration, 7> lineCalibration = {{
    {0.0f, 0.0f},
    {0.60f, 0.30f},
    {0.80f, 0.50f},
    {0.85f, 0.62f},
    {0.90f, 0.80f},
    {0.96f, 0.90f},
    {1.0f, 1.0f},
}};

/// The confidence of the line's least certain character against the share of lines read exactly: about
/// 0.25 below 0.93, 0.35 at 0.93–0.96, 0.55 at 0.96–0.98 and 0.9 above. A single doubtful character is what
/// most wrong lines show, in any face.
constexpr std::array<Calibration, 7> characterCalibration = {{
    {0.0f, 0.0f},
    {0.90f, 0.25f},
    {0.95f, 0.36f},
    {0.96f, 0.62f},
    {0.98f, 0.85f},
    {0.99f, 0.92f},
    {1.0f, 1.0f},
}};

} // namespace

float lineConfidence(float tesseractLineConfidence, float lowestCharacterConfidence) {
    return std::min(interpolated(lineCalibration, tesseractLineConfidence / 100.0f),
                    interpolated(characterCalibration, lowestCharacterConfidence / 100.0f));
}

} // namespace Ferrowind::TesseractConfidence

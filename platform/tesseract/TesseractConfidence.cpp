#include "TesseractConfidence.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Ferrowind::TesseractConfidence {

namespace {

/// Tesseract's line confidence (0…1) against the share of lines read exactly at that confidence.
///
/// Calibrated on 720 lines drawn in six fonts (DejaVu Sans, Serif and Mono, Nimbus Sans and Roman, URW
/// Gothic) at 8 to 15 pixels, light and dark, a third of them blurred, mixing words, digit runs, colour
/// codes, dates and Swedish words, read by this pipeline: of lines at 0.965–0.97 91% were exact, at
/// 0.96–0.965 83%, at 0.955–0.96 74%, at 0.94–0.955 53%, at 0.92–0.94 36%, at 0.85–0.9 25% and below 0.7
/// about one in ten. No line scored above 0.97. The pipeline's thresholds (0.75 for a doubtful colour code,
/// 0.62 for a line found in a gap) were set for confidences that mean the chance that the reading is right,
/// which this mapping gives back.
constexpr std::array<std::pair<float, float>, 10> calibration = {{
    {0.0f, 0.0f},
    {0.70f, 0.12f},
    {0.85f, 0.25f},
    {0.92f, 0.36f},
    {0.945f, 0.53f},
    {0.9575f, 0.74f},
    {0.9625f, 0.83f},
    {0.9675f, 0.91f},
    {0.98f, 1.0f},
    {1.0f, 1.0f},
}};

} // namespace

float calibrated(float tesseractConfidence) {
    const float raw = std::clamp(tesseractConfidence / 100.0f, 0.0f, 1.0f);
    for (size_t index = 1; index < calibration.size(); ++index) {
        const auto [x1, y1] = calibration[index];
        if (raw <= x1) {
            const auto [x0, y0] = calibration[index - 1];
            return y0 + (y1 - y0) * (raw - x0) / (x1 - x0);
        }
    }
    return 1.0f;
}

} // namespace Ferrowind::TesseractConfidence

#include "TesseractConfidence.h"

#include <algorithm>

namespace Ferrowind::TesseractConfidence {

float calibrated(float tesseractConfidence) {
    return std::clamp(tesseractConfidence / 100.0f, 0.0f, 1.0f);
}

} // namespace Ferrowind::TesseractConfidence

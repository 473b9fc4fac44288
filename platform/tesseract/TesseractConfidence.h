#pragma once

namespace Ferrowind::TesseractConfidence {

/// Tesseract's line confidence (0…100) mapped to 0…1 so that the pipeline's thresholds keep their meaning.
float calibrated(float tesseractConfidence);

} // namespace Ferrowind::TesseractConfidence

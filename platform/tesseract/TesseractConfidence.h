#pragma once

namespace Ferrowind::TesseractConfidence {

/// The chance that a line is read exactly (0…1), from Tesseract's line confidence and the confidence of its
/// least certain character (both 0…100): the lower of the two calibrated values, so that the pipeline's
/// thresholds (0.62 for review and for a line found in a gap, 0.75 for a doubtful colour code) mean a chance.
float lineConfidence(float tesseractLineConfidence, float lowestCharacterConfidence);

} // namespace Ferrowind::TesseractConfidence

#include <platform/tesseract/TesseractConfidence.h>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

TEST(TesseractConfidenceTest, MapsTesseractsScaleOntoTheChanceOfAnExactReading) {
    float previous = -1;
    for (float raw = -10; raw <= 110; raw += 0.25f) {
        const float value = TesseractConfidence::calibrated(raw);
        ASSERT_GE(value, previous) << "at " << raw;
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        previous = value;
    }
    EXPECT_EQ(TesseractConfidence::calibrated(0), 0.0f);
    EXPECT_EQ(TesseractConfidence::calibrated(100), 1.0f);
    // Tesseract's usual score for a clean line is a confident reading; a line at 94 is a doubtful one.
    EXPECT_GT(TesseractConfidence::calibrated(96.5f), 0.75f);
    EXPECT_LT(TesseractConfidence::calibrated(94.0f), 0.62f);
}

} // namespace
} // namespace Ferrowind

/*
 * Tests how TesseractConfidence::lineConfidence combines a line's mean confidence and its lowest
 * character confidence, both on Tesseract's 0–100 scale, into a value from 0 to 1. It also checks
 * which side of ScreenshotText::reviewConfidence that value falls on, since lines below it count
 * as flagged.
 */
#include <platform/tesseract/TesseractConfidence.h>
#include <text/ScreenshotTextLine.h>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

TEST(TesseractConfidenceTest, RisesWithEitherConfidenceAndStaysWithinZeroAndOne) {
    // Inputs go beyond 0 and 100 on both sides, so the result must stay within bounds even then.
    // For each character value, the line value sweeps in quarter steps and the output must never
    // drop.
    for (float character : {-10.0f, 0.0f, 50.0f, 95.0f, 99.0f, 100.0f, 110.0f}) {
        float previous = -1;
        for (float line = -10; line <= 110; line += 0.25f) {
            const float value = TesseractConfidence::lineConfidence(line, character);
            ASSERT_GE(value, previous) << "line " << line << ", character " << character;
            ASSERT_GE(value, 0.0f);
            ASSERT_LE(value, 1.0f);
            previous = value;
        }
    }
    // A zero on either side gives exactly zero, and two full scores give exactly one.
    EXPECT_EQ(TesseractConfidence::lineConfidence(0, 100), 0.0f);
    EXPECT_EQ(TesseractConfidence::lineConfidence(100, 0), 0.0f);
    EXPECT_EQ(TesseractConfidence::lineConfidence(100, 100), 1.0f);
}

TEST(TesseractConfidenceTest, FlagsLinesWithADoubtfulCharacterOrALowMeanButNotPlainTerminalLines) {
    struct Case {
        const char* what;
        float line;
        float lowestCharacter;
        bool flagged;
    };
    // The terminal case has a lower mean than the clean one but stays unflagged because every
    // character is sure. The doubtful-character case has a high mean but is flagged, so neither
    // input alone decides.
    const Case cases[] = {
        {"clean line in a common face", 96.5f, 99.4f, false},
        {"terminal face read right: low mean, every character sure", 89.0f, 98.6f, false},
        {"one doubtful character in a sure line", 96.0f, 94.0f, true},
        {"low mean over the words", 78.0f, 98.5f, true},
        {"garbage on a patterned ground", 30.0f, 60.0f, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const float confidence = TesseractConfidence::lineConfidence(testCase.line, testCase.lowestCharacter);
        EXPECT_EQ(confidence < ScreenshotText::reviewConfidence, testCase.flagged) << confidence;
    }
}

} // namespace
} // namespace Ferrowind

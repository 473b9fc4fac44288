/*
 * Checks the free helper functions behind the editor's tool options: fitting crop frames,
 * reshaping frames to a ratio, typed crop sizes, arrow presets, curved arrows, text presets and
 * step numbers. Each test passes fixed inputs to one helper and compares the exact rectangle,
 * style or number it returns, so a rounding change shows up as a failed equality.
 */
#include <app/workspace/EditorToolOptions.h>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

// One named row of the crop table: the frame as dragged, the optional width-to-height ratio, and
// the rectangle `fittedCrop` must return within the 1000 by 800 bounds.
struct CropCase {
    const char* name;
    QRectF frame;
    std::optional<double> ratio;
    QRectF expected;
};

TEST(EditorToolOptionsTest, CropFramesAreFittedToWholePixelsInsideTheBounds) {
    const QRectF bounds(0, 0, 1000, 800);
    // Worked rows: 10.5 rounds to 11 and 20.4 to 20; a frame at x 950 and 100 wide overruns 1000,
    // so it moves to 900 at the same size; 2000 by 1000 at ratio 2 shrinks to 1000 by 500 instead
    // of being clipped; a 0.2 by 0 frame grows to 1 by 1.
    const CropCase cases[] = {
        {"rounded, halves away from zero", {10.5, 20.4, 100.5, 50.49}, std::nullopt, {11, 20, 101, 50}},
        {"pushed back inside", {950, 790, 100, 30}, std::nullopt, {900, 770, 100, 30}},
        {"too big without a ratio: clipped", {0, 0, 2000, 100}, std::nullopt, {0, 0, 1000, 100}},
        {"too big with a ratio: scaled uniformly", {0, 0, 2000, 1000}, 2.0, {0, 0, 1000, 500}},
        {"never empty", {5, 5, 0.2, 0}, std::nullopt, {5, 5, 1, 1}},
    };
    for (const CropCase& c : cases) {
        // Names the failing row in the test output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedCrop(c.frame, bounds, c.ratio), c.expected);
    }
}

TEST(EditorToolOptionsTest, ARatioReshapesTheFrameAroundItsCentre) {
    const QRectF bounds(0, 0, 2000, 2000);
    // A 1000 square at 4:3 keeps its width, and 1000 / (4/3) gives a height of 750, centred at y =
    // (1000 - 750) / 2 = 125. A 1000 by 100 frame at ratio 1 becomes 100 by 100, centred at x =
    // 100 + (1000 - 100) / 2 = 550.
    EXPECT_EQ(framedToRatio(QRectF(0, 0, 1000, 1000), bounds, 4.0 / 3.0), QRectF(0, 125, 1000, 750));
    EXPECT_EQ(framedToRatio(QRectF(100, 100, 1000, 100), bounds, 1), QRectF(550, 100, 100, 100));
}

TEST(EditorToolOptionsTest, TypedSizesAreAtLeastOneAndFollowTheRatio) {
    const QRectF bounds(0, 0, 1000, 1000);
    const QRectF frame(100, 100, 300, 200);
    // A typed width of 0 is raised to 1. With ratio 2, a width of 401 gives a height of 200.5,
    // stored as 201. A height of 90 at 16:9 gives a width of 160. A height of 5000 is cut to the
    // 1000 bounds, and the top moves to 0.
    EXPECT_EQ(frameWithWidth(frame, bounds, std::nullopt, 0), QRectF(100, 100, 1, 200));
    EXPECT_EQ(frameWithWidth(frame, bounds, 2.0, 401), QRectF(100, 100, 401, 201));
    EXPECT_EQ(frameWithHeight(frame, bounds, 16.0 / 9.0, 90), QRectF(100, 100, 160, 90));
    EXPECT_EQ(frameWithHeight(frame, bounds, std::nullopt, 5000), QRectF(100, 0, 300, 1000));
}

TEST(EditorToolOptionsTest, ArrowPresetsKeepOrSetTheColour) {
    const ArrowStyle blue{AnnotationColor::blue, 5, false};
    // Bold and fine keep the current colour. Standard resets the colour to red at width 5.
    EXPECT_EQ(arrowPresetStyle(ArrowPreset::bold, blue), ArrowStyle({AnnotationColor::blue, 12, true}));
    EXPECT_EQ(arrowPresetStyle(ArrowPreset::fine, blue), ArrowStyle({AnnotationColor::blue, 3, true}));
    EXPECT_EQ(arrowPresetStyle(ArrowPreset::standard, blue), ArrowStyle({AnnotationColor::red, 5, true}));
}

TEST(EditorToolOptionsTest, CurvingAnArrowBendsItBesideItsMiddle) {
    const ScreenshotAnnotation::Arrow straight{{0, 0}, {300, 0}, std::nullopt, {}};
    // The 300-pixel horizontal arrow gets its bend above its midpoint, (150, 0). The 30-pixel one
    // gets its bend 10 to the side of (0, 15).
    EXPECT_EQ(curvedArrow(straight, true).bend, QPointF(150, -56)) << "at most 56 pixels aside";
    const ScreenshotAnnotation::Arrow shortArrow{{0, 0}, {0, 30}, std::nullopt, {}};
    EXPECT_EQ(curvedArrow(shortArrow, true).bend, QPointF(10, 15));
    const ScreenshotAnnotation::Arrow point{{5, 5}, {5, 5}, std::nullopt, {}};
    EXPECT_TRUE(curvedArrow(point, true).bend) << "a zero-length arrow still gets a bend";
    ScreenshotAnnotation::Arrow bent = straight;
    bent.bend = QPointF(1, 2);
    // A bend that is already set is kept when curving. Passing false removes it.
    EXPECT_EQ(curvedArrow(bent, true).bend, QPointF(1, 2));
    EXPECT_FALSE(curvedArrow(bent, false).bend);
}

TEST(EditorToolOptionsTest, ACalloutGetsAPointerAndALabelLosesIt) {
    const ScreenshotAnnotation::Text label{
        QRectF(100, 100, 200, 10), QStringLiteral("Note this"), {}, std::nullopt};
    const auto callout = withTextPreset(label, TextPreset::callout);
    ASSERT_TRUE(callout.pointer);
    // The pointer sits below the frame's horizontal centre, 100 + 200 / 2 = 200, and 36 below its
    // bottom. The frame's bottom is read after the preset has refitted the height.
    EXPECT_EQ(*callout.pointer, QPointF(200, callout.frame.bottom() + 36));
    EXPECT_EQ(callout.style, textPresetStyle(TextPreset::callout));
    // The frame's height is refitted to the text at the unchanged width of 200.
    EXPECT_EQ(callout.frame.height(), callout.style.fittedHeight(callout.value, 200));
    EXPECT_FALSE(withTextPreset(callout, TextPreset::label).pointer);
}

TEST(EditorToolOptionsTest, StepNumbersAreStoredWithin1To9999) {
    // Values below 1 become 1, and values above 9999 become 9999.
    EXPECT_EQ(clampedStepNumber(0), 1);
    EXPECT_EQ(clampedStepNumber(12000), 9999);
    EXPECT_EQ(clampedStepNumber(42), 42);
}

} // namespace

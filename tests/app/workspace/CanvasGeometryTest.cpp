/*
 * Checks the layout arithmetic for showing an image in a scrollable canvas: its frame inside a
 * 22-point margin, when a minimap appears and how big it is, the visible part as a fraction of the
 * image, scroll offsets, the marker and arrow-key steps.
 */
#include <app/workspace/CanvasGeometry.h>

#include <gtest/gtest.h>

using namespace Ferrowind;
using namespace Ferrowind::CanvasGeometry;

namespace {

struct FrameCase {
    const char* name;
    QSize pixels;
    double scale;
    bool actualSize;
    double width;
    QRectF frame;
};

// 1000 × 2000 pixels at scale 2 are 500 × 1000 points; in a 600 view they are centred at (600 −
// 500) / 2 = 50, and in a 400 view they shrink to 400 − 44 = 356 wide and 712 tall.
const FrameCase frameCases[] = {
    {"fits: natural size, centred", {1000, 2000}, 2, false, 600, {50, 22, 500, 1000}},
    {"too wide: shrunk, 22 from the left", {1000, 2000}, 2, false, 400, {22, 22, 356, 712}},
    {"actual size wider than the view", {1000, 2000}, 2, true, 400, {22, 22, 500, 1000}},
    {"never enlarged", {100, 50}, 1, false, 800, {350, 22, 100, 50}},
    {"a view narrower than its margins", {100, 50}, 1, false, 30, {22, 22, 1, 0.5}},
};

TEST(CanvasGeometryTest, TheImageFitsTheWidthAndIsNeverEnlarged) {
    for (const FrameCase& c : frameCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageFrame(c.pixels, c.scale, c.actualSize, c.width), c.frame);
    }
}

struct MapCase {
    const char* name;
    QSize pixels;
    bool allowed;
    QSizeF view;
    bool shown;
};

const MapCase mapCases[] = {
    {"469 points wide never", {1000, 30000}, true, {469, 800}, false},
    {"470 points wide with a tall image", {1000, 30000}, true, {470, 800}, true},
    {"too low a view", {1000, 30000}, true, {900, 134}, false},
    {"not allowed", {1000, 30000}, false, {900, 800}, false},
    {"an image that fits", {300, 200}, true, {900, 800}, false},
};

TEST(CanvasGeometryTest, TheMinimapShowsOnlyBesideAnImageThatDoesNotFit) {
    for (const MapCase& c : mapCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shouldShowMap(c.pixels, 1, false, c.allowed, c.view), c.shown);
    }
}

TEST(CanvasGeometryTest, TheViewportIsAFractionOfTheImageAndEmptyOutsideIt) {
    const QRectF frame(22, 22, 500, 1000);
    // The view spans y 0…272, covering frame rows 22…272, the first 250 of 1000, a quarter.
    EXPECT_EQ(normalizedViewport({0, 0, 600, 272}, frame), QRectF(0, 0, 1, 0.25));
    EXPECT_EQ(normalizedViewport({0, 522, 600, 250}, frame), QRectF(0, 0.5, 1, 0.25));
    EXPECT_EQ(normalizedViewport({0, 1100, 600, 250}, frame), QRectF());
}

TEST(CanvasGeometryTest, NavigationCentresThePointAndNeverScrollsBeforeTheStart) {
    const QRectF frame(22, 22, 500, 1000);
    // The image centre is at (22 + 250, 22 + 500) = (272, 522); subtracting half the 400 × 300
    // view gives (72, 372).
    EXPECT_EQ(navigationOffset({0.5, 0.5}, frame, {400, 300}), QPointF(72, 372));
    EXPECT_EQ(navigationOffset({0.01, 0.01}, frame, {400, 300}), QPointF(0, 0));
    // The rectangle's centre (5, 5) divided by the 1000 × 2000 size.
    EXPECT_EQ(revealPoint({0, 0, 10, 10}, {1000, 2000}), QPointF(0.005, 0.0025));
}

TEST(CanvasGeometryTest, TheMinimapKeepsItsProportionsWithinItsBounds) {
    EXPECT_EQ(minimapSize({1000, 30000}, 500), QSizeF(44, 500));
    EXPECT_EQ(minimapSize({1000, 1000}, 500), QSizeF(84, 84));
    EXPECT_EQ(minimapSize({5000, 100}, 500), QSizeF(84, 24));
    EXPECT_EQ(minimapImageSize({1920, 32768}), QSize(82, 1400));
    EXPECT_EQ(minimapImageSize({100, 100}), QSize(100, 100));
}

TEST(CanvasGeometryTest, TheMarkerStaysVisibleAndInsideTheMap) {
    const QSizeF map(84, 400);
    EXPECT_EQ(viewportMarker({0, 0.25, 1, 0.25}, map), QRectF(0, 100, 84, 100));
    EXPECT_EQ(viewportMarker({0, 0.999, 1, 0.0001}, map), QRectF(0, 395, 84, 5)) << "at least 5 tall";
    EXPECT_EQ(viewportMarker({0.99, 0, 0.001, 1}, map), QRectF(78, 0, 6, 400)) << "at least 6 wide";
}

TEST(CanvasGeometryTest, AnArrowKeyMovesThreeQuartersOfAScreenful) {
    const QRectF visible(0, 0.4, 1, 0.2);
    // Three quarters of the 0.2 visible height is 0.15, moving the centre from 0.5 to 0.65; near
    // the end the centre stops at 1.
    EXPECT_EQ(minimapStep(visible, 0, 1), QPointF(0.5, 0.65));
    EXPECT_EQ(minimapStep(visible, 0, -1), QPointF(0.5, 0.35));
    EXPECT_EQ(minimapStep({0, 0.9, 1, 0.1}, 0, 1), QPointF(0.5, 1));
}

} // namespace

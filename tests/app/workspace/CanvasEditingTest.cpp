/*
 * Checks the geometry behind editing annotations on a cropped screenshot with removed bands.
 * EditingSpace maps between view points on screen, output pixels after crop and cuts, and source
 * pixels; the free functions draft new annotations from two source points, move frames by named
 * grips, keep ratios, clamp to bounds, and decide hits and handles from the displayed shape. Most
 * cases run on `croppedAndCut`, where every view point is half an output pixel and source rows
 * below 100 are shifted down by the 50 removed rows. Helper builders give each annotation a fresh
 * id so hit tests can tell them apart.
 */
#include <app/workspace/CanvasDrafts.h>
#include <app/workspace/CanvasHitTesting.h>
#include <app/workspace/EditingSpace.h>
#include <app/workspace/EditorToolOptions.h>

#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>

using namespace Ferrowind;

namespace {

/// A 400 × 300 source cropped to x 50…350 with rows 100…150 removed: 300 × 250 output pixels, shown at half
/// size (150 × 125 points).
EditingSpace croppedAndCut() {
    // View to output doubles both axes; output to source adds 50 to x, and adds 50 to y once
    // output y reaches 100, where the removed band begins.
    return EditingSpace(
        ScreenshotLayout(QRectF(50, 0, 300, 300), {{ScreenshotCut::Axis::horizontal, 100, 150}}),
        QSizeF(150, 125));
}

// An uncropped 400 × 300 source; with the default view size view, output and source points
// coincide.
EditingSpace whole(QSizeF view = QSizeF(400, 300)) {
    return EditingSpace(ScreenshotLayout(QRectF(0, 0, 400, 300), {}), view);
}

void expectNear(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
}

void expectNear(const QRectF& actual, const QRectF& expected) {
    expectNear(actual.topLeft(), expected.topLeft());
    expectNear(actual.bottomRight(), expected.bottomRight());
}

ScreenshotAnnotation arrow(QPointF from, QPointF to, double width = 5) {
    return {QUuid::createUuid(),
            {ScreenshotAnnotation::Arrow{from, to, std::nullopt, {AnnotationColor::red, width, true}}}};
}
ScreenshotAnnotation redaction(QRectF rect) {
    return {QUuid::createUuid(), {ScreenshotAnnotation::Redact{rect}}};
}
ScreenshotAnnotation step(QPointF at, int number = 1) {
    return {QUuid::createUuid(), {ScreenshotAnnotation::Step{at, number, std::nullopt, {}, {}}}};
}
ScreenshotAnnotation text(QRectF frame, QString value = QStringLiteral("Hello")) {
    return {QUuid::createUuid(), {ScreenshotAnnotation::Text{frame, value, {}, std::nullopt}}};
}

struct SpaceCase {
    const char* name;
    QPointF view;
    QPointF output;
    QPointF source;
};

TEST(CanvasEditingTest, ViewPointsMapThroughCropAndCutsToSourcePixels) {
    const EditingSpace space = croppedAndCut();
    // Example: view (20, 60) doubles to output (40, 120); y 120 is at or past 100, so source
    // becomes (40 + 50, 120 + 50) = (90, 170).
    const SpaceCase cases[] = {
        {"origin", {0, 0}, {0, 0}, {50, 0}},
        {"above the removed rows", {20, 40}, {40, 80}, {90, 80}},
        {"below the removed rows", {20, 60}, {40, 120}, {90, 170}},
        {"bottom-right corner", {150, 125}, {300, 250}, {350, 300}},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(space.outputPoint(c.view), c.output);
        expectNear(space.viewPoint(c.output), c.view);
        expectNear(space.sourcePoint(c.view), c.source);
    }
}

TEST(CanvasEditingTest, PointsDraggedPastTheEdgeKeepTheirOvershoot) {
    const EditingSpace space = croppedAndCut();
    // Outside the output the same offsets apply: x always gains 50, and y gains 50 past the band,
    // so (40, 270) becomes (90, 320) while (310, −5) becomes (360, −5).
    const SpaceCase cases[] = {
        // `view` unused: output point in, source point out.
        {"inside", {}, {40, 120}, {90, 170}},
        {"past the left edge", {}, {-15, 20}, {35, 20}},
        {"past the bottom edge", {}, {40, 270}, {90, 320}},
        {"past a corner", {}, {310, -5}, {360, -5}},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(space.sourceKeepingOvershoot(c.output), c.source);
    }
    // A point moved across the removed band lands on the other side, not inside the band.
    expectNear(space.movedSourcePoint(QPointF(90, 90), QPointF(0, 20)), QPointF(90, 160));
}

struct FrameCase {
    const char* name;
    CanvasHandle handle;
    QPointF delta;
    QRectF expected;
};

// The last argument, 4, is the minimum size: dragging bottom-right by −100 collapses to 4 × 4 at
// the kept top-left, and the left edge pushed 80 to x 180 stops at 150 − 4 = 146.
TEST(CanvasEditingTest, GripsMoveTheEdgesTheyNameAndKeepAMinimum) {
    const QRectF frame(100, 100, 50, 40);
    const FrameCase cases[] = {
        {"move", CanvasHandle::move, {10, -5}, {110, 95, 50, 40}},
        {"top-left", CanvasHandle::topLeft, {-10, -10}, {90, 90, 60, 50}},
        {"bottom-right past the opposite edge", CanvasHandle::bottomRight, {-100, -100}, {100, 100, 4, 4}},
        {"left past the right edge", CanvasHandle::left, {80, 3}, {146, 100, 4, 40}},
        {"top only moves the top", CanvasHandle::top, {7, 5}, {100, 105, 50, 35}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(adjustedFrame(frame, c.handle, c.delta, 4), c.expected);
    }
}

// A frame that fits is slid inside, 90 → 70 and −10 → 0; one wider than the bounds is cut to their
// width of 100 at x 0.
TEST(CanvasEditingTest, ClampedFramesStayInsideTheirBounds) {
    const QRectF bounds(0, 0, 100, 80);
    expectNear(clampedFrame(QRectF(90, -10, 30, 20), bounds), QRectF(70, 0, 30, 20));
    expectNear(clampedFrame(QRectF(-50, 10, 300, 20), bounds), QRectF(0, 10, 100, 20));
}

// A ratio of 2.0 means width twice height: the 400-wide frame becomes 200 tall, growing down from
// the kept top-left, or up from the kept bottom edge at 200 to top 0.
TEST(CanvasEditingTest, ARatioKeepsTheOppositeCornerOrSide) {
    const QRectF crop(0, 0, 1000, 1000);
    const QRectF frame(100, 100, 400, 100);
    expectNear(cropRatioFrame(frame, CanvasHandle::bottomRight, false, 2.0, crop),
               QRectF(100, 100, 400, 200));
    expectNear(cropRatioFrame(frame, CanvasHandle::topLeft, false, 2.0, crop), QRectF(100, 0, 400, 200));
    // A side grip keeps the opposite side and stays centred across.
    expectNear(cropRatioFrame(frame, CanvasHandle::bottom, false, 2.0, crop), QRectF(200, 100, 200, 100));
    // Moving or a free frame leaves it alone; the crop limits the width.
    expectNear(cropRatioFrame(frame, CanvasHandle::move, true, 2.0, crop), frame);
    expectNear(cropRatioFrame(frame, CanvasHandle::right, false, std::nullopt, crop), frame);
    // Ratio 4 on a 1000-wide frame would need 250 rows, but the crop is 100 tall, so the height
    // stops at 100 and the width follows at 400.
    expectNear(cropRatioFrame(QRectF(0, 0, 1000, 10), CanvasHandle::bottomRight, false, 4.0,
                              QRectF(0, 0, 1000, 100)),
               QRectF(0, 0, 400, 100));
}

TEST(CanvasEditingTest, DrawnRegionsSpanTheCropOrKeepTheRatio) {
    const QRectF crop(50, 0, 300, 300);
    EditorToolOptions options;
    // A horizontal cut spans the crop's full width 50…350 between the two dragged y values 40 and
    // 80; a vertical one spans its full height between x 100 and 120.
    expectNear(draftRegion(ScreenshotTool::cut, {100, 80}, {120, 40}, options, crop),
               QRectF(50, 40, 300, 40));
    options.cutAxis = ScreenshotCut::Axis::vertical;
    expectNear(draftRegion(ScreenshotTool::cut, {100, 80}, {120, 40}, options, crop),
               QRectF(100, 0, 20, 300));
    // Without a ratio, the dragged rectangle 0…100 is clipped to the crop's left edge at 50.
    expectNear(draftRegion(ScreenshotTool::crop, {0, 10}, {100, 60}, options, crop), QRectF(50, 10, 50, 50));
    options.cropRatio = 2.0;
    // Dragged up and left: the frame grows away from the start, limited by the room towards the edge.
    expectNear(draftRegion(ScreenshotTool::crop, {300, 200}, {280, 150}, options, crop),
               QRectF(200, 150, 100, 50));
    // Only 50 pixels remain from x 300 to the crop's right edge at 350, so the width is limited to
    // 50 and the height follows at 25.
    expectNear(draftRegion(ScreenshotTool::crop, {300, 200}, {400, 210}, options, crop),
               QRectF(300, 200, 50, 25));
}

TEST(CanvasEditingTest, ShiftLocksArrowsTo45DegreesAndKeepsTheirLength) {
    const EditingSpace space = whole();
    const EditorToolOptions options;
    struct Case {
        const char* name;
        QPointF to;
        double degrees;
    };
    const Case cases[] = {
        {"almost level", {150, 104}, 0}, {"steep diagonal", {130, 140}, 45}, {"almost up", {98, 30}, -90}};
    const QPointF from(100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto drawn = newAnnotation(ScreenshotTool::arrow, from, c.to, true, options, space);
        ASSERT_TRUE(drawn);
        const double length = QLineF(from, c.to).length();
        // The expected end keeps the dragged length, only turned to the snapped angle.
        const double radians = c.degrees * M_PI / 180;
        expectNear(std::get<ScreenshotAnnotation::Arrow>(drawn->kind.value).to,
                   from + length * QPointF(std::cos(radians), std::sin(radians)));
    }
}

TEST(CanvasEditingTest, TooSmallDraftsAreNotKept) {
    const EditingSpace space = croppedAndCut();
    EditorToolOptions options;
    // Drafts take source points: this arrow is about 7.07 pixels long and fails, the next is 8
    // long and passes.
    const auto shortArrow = newAnnotation(ScreenshotTool::arrow, {100, 50}, {105, 55}, false, options, space);
    const auto longArrow = newAnnotation(ScreenshotTool::arrow, {100, 50}, {108, 50}, false, options, space);
    const auto thinRedaction =
        newAnnotation(ScreenshotTool::mask, {100, 50}, {160, 51}, false, options, space);
    // Source x 0…51 overlaps the crop, which starts at 50, in a single column.
    const auto redactionOutside =
        newAnnotation(ScreenshotTool::mask, {0, 50}, {51, 70}, false, options, space);
    EXPECT_FALSE(isBigEnough(*shortArrow, space));
    EXPECT_TRUE(isBigEnough(*longArrow, space));
    EXPECT_FALSE(isBigEnough(*thinRedaction, space));
    // Only one column of it lies inside the crop.
    EXPECT_FALSE(isBigEnough(*redactionOutside, space));
    // A step draft here gives no annotation at all rather than one that fails isBigEnough.
    EXPECT_FALSE(newAnnotation(ScreenshotTool::step, {0, 0}, {10, 10}, false, options, space));
}

TEST(CanvasEditingTest, ACurvedArrowBendsToItsLeft) {
    EditorToolOptions options;
    options.curvedArrow = true;
    const auto drawn = newAnnotation(ScreenshotTool::arrow, {100, 100}, {200, 100}, false, options, whole());
    // A level arrow 100 long from (100, 100) gets its bend 24 below the midpoint (150, 100).
    expectNear(*std::get<ScreenshotAnnotation::Arrow>(drawn->kind.value).bend, QPointF(150, 124));
}

TEST(CanvasEditingTest, RedactionsAreClippedWhenResizedAndSlidBackWhenMoved) {
    const EditingSpace space = croppedAndCut();
    const ScreenshotAnnotation r = redaction(QRectF(300, 20, 40, 30));
    const auto rectOf = [](const ScreenshotAnnotation& a) {
        return std::get<ScreenshotAnnotation::Redact>(a.kind.value).rect;
    };
    // The bottom-right grip would push the right edge to 370; it is clipped to the crop's right
    // edge 350, giving width 50.
    expectNear(rectOf(adjustedAnnotation(r, CanvasHandle::bottomRight, {30, 5}, false, space)),
               QRectF(300, 20, 50, 35));
    // Moved 30 right it would span 330…370, so it slides back to end at 350, a move of only 10.
    expectNear(rectOf(adjustedAnnotation(r, CanvasHandle::move, {30, 5}, false, space)),
               QRectF(310, 25, 40, 30));
    // A move of 0.4 leaves the edges off whole pixels; the expected 300…341 has them widened
    // outward to whole pixels.
    expectNear(rectOf(adjustedAnnotation(r, CanvasHandle::move, {0.4, 0}, false, space)),
               QRectF(300, 20, 41, 30));
    // A corner dragged past the opposite one stops two pixels short of it.
    expectNear(rectOf(adjustedAnnotation(r, CanvasHandle::topLeft, {100, 0}, false, space)),
               QRectF(338, 20, 2, 30));
    // A redaction resized while lying wholly outside the crop keeps its rectangle.
    const ScreenshotAnnotation outside = redaction(QRectF(360, 20, 30, 30));
    // At source x 360…390 it lies wholly right of the crop's edge at 350.
    expectNear(rectOf(adjustedAnnotation(outside, CanvasHandle::bottomRight, {5, 5}, false, space)),
               QRectF(360, 20, 30, 30));
}

TEST(CanvasEditingTest, TextBoxesTakeTheirWidthAndRefitTheirHeight) {
    const EditingSpace space = whole();
    const ScreenshotAnnotation t =
        text(QRectF(100, 100, 200, 40), QStringLiteral("A rather long sentence to wrap"));
    const auto resized = std::get<ScreenshotAnnotation::Text>(
        adjustedAnnotation(t, CanvasHandle::bottomRight, {-120, 300}, false, space).kind.value);
    EXPECT_DOUBLE_EQ(resized.frame.width(), 80);
    EXPECT_EQ(resized.frame.height(), resized.style.fittedHeight(resized.value, 80));
    EXPECT_GT(resized.frame.height(), 40);
    // The minimum width is 36.
    const auto narrow = std::get<ScreenshotAnnotation::Text>(
        adjustedAnnotation(t, CanvasHandle::topRight, {-500, 0}, false, space).kind.value);
    EXPECT_DOUBLE_EQ(narrow.frame.width(), 36);
    EXPECT_EQ(narrow.value, resized.value);
}

TEST(CanvasEditingTest, StepsMoveAndKeepTheirOvershoot) {
    // From x 390 a move of 20 ends at 410, past the 400-wide image, and is kept there.
    const auto moved = adjustedAnnotation(step({390, 50}, 3), CanvasHandle::move, {20, 0}, false, whole());
    const auto& s = std::get<ScreenshotAnnotation::Step>(moved.kind.value);
    expectNear(s.at, QPointF(410, 50));
    EXPECT_EQ(s.number, 3);
}

TEST(CanvasEditingTest, ARedactionWinsTheClickOverAnArrowUnderIt) {
    const EditingSpace space = whole();
    const ScreenshotAnnotation below = redaction(QRectF(90, 90, 40, 20));
    const ScreenshotAnnotation above = arrow({50, 100}, {200, 100});
    // `below` comes first in the list, yet the select tool picks it; the arrow tool picks the
    // arrow, and crop picks neither.
    const std::vector annotations{below, above};
    EXPECT_EQ(hitAnnotation(annotations, ScreenshotTool::select, {100, 100}, space)->id, below.id);
    EXPECT_EQ(hitAnnotation(annotations, ScreenshotTool::arrow, {100, 100}, space)->id, above.id);
    EXPECT_FALSE(hitAnnotation(annotations, ScreenshotTool::crop, {100, 100}, space));
    EXPECT_FALSE(hitAnnotation(annotations, ScreenshotTool::select, {100, 140}, space));
}

struct HitCase {
    const char* name;
    ScreenshotAnnotation annotation;
    QPointF view;
    bool hit;
};

// Example: view (30, 10) is source (110, 20), on the arrow from x 60 to 160 at y 20; view 16 and
// 17 are source 32 and 34, 6 and 7 view points off the line.
TEST(CanvasEditingTest, HitsFollowTheDisplayedShape) {
    const EditingSpace space = croppedAndCut();
    const HitCase cases[] = {
        {"arrow: on the line", arrow({60, 20}, {160, 20}), {30, 10}, true},
        {"arrow: 6 points off a thin line", arrow({60, 20}, {160, 20}, 2), {30, 16}, true},
        {"arrow: 7 points off a thin line", arrow({60, 20}, {160, 20}, 2), {30, 17}, false},
        {"step: inside its badge", step({100, 60}), {25, 30}, true},
        {"step: centre on removed rows", step({100, 120}), {25, 50}, false},
        {"text: within 4 points of the box", text(QRectF(60, 10, 40, 20)), {3, 8}, true},
        {"text: well off", text(QRectF(60, 10, 40, 20)), {40, 40}, false},
        {"redaction: across the removed rows", redaction(QRectF(60, 80, 20, 100)), {8, 45}, true},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hits(c.annotation, c.view, space), c.hit);
    }
}

TEST(CanvasEditingTest, HandlesAreOfferedInOrderAndOnlyOnKeptPixels) {
    const EditingSpace space = croppedAndCut();
    ScreenshotAnnotation callout = text(QRectF(60, 10, 40, 20));
    std::get<ScreenshotAnnotation::Text>(callout.kind.value).pointer = QPointF(62, 12);
    // The pointer comes before the corner next to it.
    EXPECT_EQ(nearestHandle({5.5, 5.5}, callout, space), CanvasHandle::pointer);
    EXPECT_EQ(nearestHandle({25, 15}, callout, space), CanvasHandle::bottomRight);
    EXPECT_FALSE(nearestHandle({40, 40}, callout, space));
    // A redaction's corner on removed rows has no grip.
    const auto corners = annotationHandles(redaction(QRectF(60, 80, 20, 40)), space);
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(corners[0].first, CanvasHandle::topLeft);
    EXPECT_TRUE(annotationHandles(step({100, 60}), space).empty());
}

TEST(CanvasEditingTest, CropGripsComeBeforeMovingTheFrame) {
    // A 200 × 150 view halves everything: the frame shows at view (50, 50) to (150, 100).
    const EditingSpace space = whole(QSizeF(200, 150));
    const QRectF frame(100, 100, 200, 100);
    EXPECT_EQ(cropHandle({50, 50}, frame, space), CanvasHandle::topLeft);
    // (100, 52) is near the middle of the top edge, (150, 75) on the right edge, and (80, 75)
    // inside, where the frame moves.
    EXPECT_EQ(cropHandle({100, 52}, frame, space), CanvasHandle::top);
    EXPECT_EQ(cropHandle({150, 75}, frame, space), CanvasHandle::right);
    EXPECT_EQ(cropHandle({80, 75}, frame, space), CanvasHandle::move);
    EXPECT_FALSE(cropHandle({10, 10}, frame, space));
}

} // namespace

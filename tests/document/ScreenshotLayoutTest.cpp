/*
 * Checks ScreenshotLayout, which turns a crop rectangle and a list of cuts into kept column and
 * row segments, a grid of source and output regions, and an output size. The same layout maps
 * points and rectangles from source to output and back. ScreenshotDocument::layout is checked to
 * pick the crop and cuts out of an edit list. Each case table is traced case by case with
 * SCOPED_TRACE so a failure names the case.
 */
#include <document/ScreenshotAnnotation.h>
#include <document/ScreenshotDocument.h>
#include <document/ScreenshotLayout.h>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

using Segment = ScreenshotLayout::Segment;
using Region = ScreenshotLayout::Region;
using Axis = ScreenshotCut::Axis;

// A horizontal cut removes a band of rows, that is a range of y, as the cases show it changing
// only rows.
ScreenshotCut rowsCut(double start, double end) {
    return {Axis::horizontal, start, end};
}

// A vertical cut removes a range of x and changes only columns.
ScreenshotCut columnsCut(double start, double end) {
    return {Axis::vertical, start, end};
}

// A segment is {start, end, outputStart}. For the single fractional cut, 200.4..299.6 is widened
// outward to 200..300, leaving rows 0..200 at output 0 and 300..800 at output 200, so the height
// is 800 - 100 = 700. Overlapping cuts 100..200 and 150..250 merge into 100..250, giving 650. With
// a crop starting at 100, the cut 0..150 only removes 100..150, so the first row starts at 150. An
// empty crop leaves no segments on either axis.
TEST(ScreenshotLayout, BuildsSegmentsRegionsAndSize) {
    const struct Case {
        const char* name;
        QRectF crop;
        std::vector<ScreenshotCut> cuts;
        std::vector<Segment> columns;
        std::vector<Segment> rows;
        QSizeF size;
    } cases[] = {
        {"whole image", QRectF(0, 0, 1000, 800), {}, {{0, 1000, 0}}, {{0, 800, 0}}, QSizeF(1000, 800)},
        {"crop only", QRectF(100, 50, 400, 300), {}, {{100, 500, 0}}, {{50, 350, 0}}, QSizeF(400, 300)},
        {"fractional crop widened to whole pixels",
         QRectF(10.5, 20.2, 5, 5),
         {},
         {{10, 16, 0}},
         {{20, 26, 0}},
         QSizeF(6, 6)},
        {"reversed crop standardised",
         QRectF(500, 350, -400, -300),
         {},
         {{100, 500, 0}},
         {{50, 350, 0}},
         QSizeF(400, 300)},
        {"one fractional cut widened",
         QRectF(0, 0, 1000, 800),
         {rowsCut(200.4, 299.6)},
         {{0, 1000, 0}},
         {{0, 200, 0}, {300, 800, 200}},
         QSizeF(1000, 700)},
        {"overlapping cuts merge",
         QRectF(0, 0, 1000, 800),
         {rowsCut(150, 250), rowsCut(100, 200)},
         {{0, 1000, 0}},
         {{0, 100, 0}, {250, 800, 100}},
         QSizeF(1000, 650)},
        {"touching and nested cuts merge",
         QRectF(0, 0, 1000, 800),
         {rowsCut(300, 400), rowsCut(100, 200), rowsCut(200, 300), rowsCut(120, 180)},
         {{0, 1000, 0}},
         {{0, 100, 0}, {400, 800, 100}},
         QSizeF(1000, 500)},
        {"cut at the crop's edge shortens the first segment",
         QRectF(100, 100, 500, 500),
         {rowsCut(0, 150)},
         {{100, 600, 0}},
         {{150, 600, 0}},
         QSizeF(500, 450)},
        {"cut outside the crop does nothing",
         QRectF(100, 100, 500, 500),
         {columnsCut(700, 900)},
         {{100, 600, 0}},
         {{100, 600, 0}},
         QSizeF(500, 500)},
        {"cut collapsed to nothing",
         QRectF(0, 0, 10, 10),
         {rowsCut(5, 5)},
         {{0, 10, 0}},
         {{0, 10, 0}},
         QSizeF(10, 10)},
        {"both axes",
         QRectF(0, 0, 100, 100),
         {columnsCut(40, 50), rowsCut(60, 70), columnsCut(80, 90)},
         {{0, 40, 0}, {50, 80, 40}, {90, 100, 70}},
         {{0, 60, 0}, {70, 100, 60}},
         QSizeF(80, 90)},
        {"cut over the whole width",
         QRectF(0, 0, 100, 50),
         {columnsCut(-10, 200)},
         {},
         {{0, 50, 0}},
         QSizeF(0, 50)},
        {"empty crop", QRectF(10, 10, 0, 20), {rowsCut(0, 5)}, {}, {}, QSizeF(0, 0)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const ScreenshotLayout layout(testCase.crop, testCase.cuts);
        EXPECT_EQ(layout.columns(), testCase.columns);
        EXPECT_EQ(layout.rows(), testCase.rows);
        EXPECT_EQ(layout.size(), testCase.size);
        // cuts() keeps the list as given, in its order and unmerged, even for cuts that changed
        // nothing.
        EXPECT_EQ(layout.cuts(), testCase.cuts);
        // Regions form a full grid, one per row and column pair, stored row by row with columns
        // inner, which the index walk below relies on.
        ASSERT_EQ(layout.regions().size(), testCase.rows.size() * testCase.columns.size());
        std::size_t index = 0;
        for (const Segment& row : testCase.rows) {
            for (const Segment& column : testCase.columns) {
                const Region& region = layout.regions()[index++];
                // Each region has the same size in source and output; only its start moves to the
                // segment's outputStart.
                EXPECT_EQ(region.source, QRectF(column.start, row.start, column.length(), row.length()));
                EXPECT_EQ(region.output,
                          QRectF(column.outputStart, row.outputStart, column.length(), row.length()));
            }
        }
    }
}

// A cut outside the crop leaves the regions unchanged, yet the layouts still compare unequal
// because equality includes the cut list. A reversed cut 50..10 still compares equal to an
// identical layout.
TEST(ScreenshotLayout, CutsOutsideTheCropStillCountForEquality) {
    const ScreenshotLayout plain(QRectF(0, 0, 100, 100), {});
    const ScreenshotLayout withOutsideCut(QRectF(0, 0, 100, 100), {rowsCut(300, 400)});
    EXPECT_EQ(plain.regions(), withOutsideCut.regions());
    EXPECT_NE(plain, withOutsideCut);
    EXPECT_EQ(ScreenshotLayout(QRectF(0, 0, 100, 100), {rowsCut(50, 10)}),
              ScreenshotLayout(QRectF(0, 0, 100, 100), {rowsCut(50, 10)}));
}

// Points outside the crop keep their offset from it, so x 40 with a crop at 100 becomes -60. With
// rows 200..300 removed, any y from 200 to 300 lands on the joint at 200, and 500 moves up by 100
// to 400. A layout with no regions sends every point to the origin.
TEST(ScreenshotLayout, ProjectsAndRecoversPoints) {
    const ScreenshotLayout cropOnly(QRectF(100, 50, 400, 300), {});
    const ScreenshotLayout rowCut(QRectF(0, 0, 1000, 800), {rowsCut(200.4, 299.6)});
    const ScreenshotLayout bothAxes(QRectF(0, 0, 100, 100), {columnsCut(40, 50), rowsCut(60, 70)});
    const ScreenshotLayout empty(QRectF(), {});
    const struct Case {
        const char* name;
        const ScreenshotLayout& layout;
        QPointF source;
        QPointF projected;
    } cases[] = {
        {"crop corner to origin", cropOnly, QPointF(100, 50), QPointF(0, 0)},
        {"left of the crop stays left", cropOnly, QPointF(40, 50), QPointF(-60, 0)},
        {"beyond the crop keeps its distance", cropOnly, QPointF(520, 400), QPointF(420, 350)},
        {"above a cut", rowCut, QPointF(5, 199), QPointF(5, 199)},
        {"inside the removed band lands on the joint", rowCut, QPointF(5, 250), QPointF(5, 200)},
        {"segment end is the joint", rowCut, QPointF(5, 200), QPointF(5, 200)},
        {"first kept row after the band", rowCut, QPointF(5, 300), QPointF(5, 200)},
        {"below the band moves up", rowCut, QPointF(5, 500), QPointF(5, 400)},
        {"both axes", bothAxes, QPointF(55, 75), QPointF(45, 65)},
        {"no regions", empty, QPointF(55, 75), QPointF(0, 0)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(testCase.layout.projectedPoint(testCase.source), testCase.projected);
    }
}

// Output y 200 is the start of the second row segment, so it maps to source 300. y 700 maps to
// 800, the end of the last segment. A point far outside is clamped to (0, 800). If the cut removes
// every column, there is nothing to land on and the result is the origin.
TEST(ScreenshotLayout, SourcePointIsClampedOntoKeptPixels) {
    const ScreenshotLayout layout(QRectF(0, 0, 1000, 800), {rowsCut(200, 300)});
    const struct Case {
        QPointF output;
        QPointF source;
    } cases[] = {
        {QPointF(5, 199.5), QPointF(5, 199.5)},
        {QPointF(5, 200), QPointF(5, 300)},
        {QPointF(5, 700), QPointF(5, 800)},
        {QPointF(-5, 9000), QPointF(0, 800)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.output.y());
        EXPECT_EQ(layout.sourcePoint(testCase.output), testCase.source);
    }
    EXPECT_EQ(ScreenshotLayout(QRectF(0, 0, 100, 50), {columnsCut(0, 100)}).sourcePoint(QPointF(3, 3)),
              QPointF(0, 0));
}

// Projecting and then recovering gives back each kept point, including fractional ones just before
// a cut, such as 49.5 before 50, and just inside the crop's far edge.
TEST(ScreenshotLayout, ProjectedPointsOfKeptPixelsMapBack) {
    const ScreenshotLayout layout(QRectF(10, 10, 300, 300), {columnsCut(50, 80), rowsCut(100, 120),
                                                             columnsCut(200, 210), rowsCut(250, 260)});
    for (const QPointF point :
         {QPointF(10, 10), QPointF(49.5, 99), QPointF(80, 120), QPointF(150, 300), QPointF(309.5, 309.5)}) {
        SCOPED_TRACE(point.x());
        EXPECT_EQ(layout.sourcePoint(layout.projectedPoint(point)), point);
    }
}

// A rectangle over 150..350 around the band 200..300 splits into source pieces 150..200 and
// 300..350, which come out at output 150..200 and 200..250. A reversed rectangle is normalised
// first. A rectangle wholly inside the band, or one that only touches the crop's edge at x 1000,
// gives nothing. sourceRects splits output 190..210 at the joint into source 190..200 and
// 300..310.
TEST(ScreenshotLayout, RectanglesSplitAtRemovedBands) {
    const ScreenshotLayout layout(QRectF(0, 0, 1000, 800), {rowsCut(200, 300)});
    EXPECT_EQ(layout.outputRects(QRectF(10, 150, 20, 200)),
              (std::vector<QRectF>{QRectF(10, 150, 20, 50), QRectF(10, 200, 20, 50)}));
    EXPECT_EQ(layout.outputRects(QRectF(30, 350, -20, -200)),
              (std::vector<QRectF>{QRectF(10, 150, 20, 50), QRectF(10, 200, 20, 50)}));
    EXPECT_TRUE(layout.outputRects(QRectF(10, 220, 20, 50)).empty());
    EXPECT_TRUE(layout.outputRects(QRectF(1000, 10, 20, 20)).empty()) << "touching the edge only";
    EXPECT_EQ(layout.sourceRects(QRectF(10, 190, 20, 20)),
              (std::vector<QRectF>{QRectF(10, 190, 20, 10), QRectF(10, 300, 20, 10)}));
}

// The later crop wins, and the mask has no effect on the layout. The crop is clipped to the
// 100x200 image, so -20.5 becomes 0 and 40..1040 becomes 40..200. Both cuts are kept in edit
// order. Each removes 10 pixels, giving 90x150. Without edits the crop is the whole image; a crop
// outside the image leaves no regions.
TEST(ScreenshotLayout, DocumentLayoutUsesTheLastCropWithinTheImageAndEveryCut) {
    const std::vector<ScreenshotEdit> edits{
        {ScreenshotEdit::Crop{QRectF(0, 0, 10, 10)}},   {ScreenshotEdit::Cut{rowsCut(50, 60)}},
        {ScreenshotEdit::Mask{QRectF(0, 0, 500, 500)}}, {ScreenshotEdit::Crop{QRectF(-20.5, 40, 200, 1000)}},
        {ScreenshotEdit::Cut{columnsCut(10, 20)}},
    };
    const ScreenshotLayout layout = ScreenshotDocument::layout(QSize(100, 200), edits);
    EXPECT_EQ(layout.crop(), QRectF(0, 40, 100, 160));
    EXPECT_EQ(layout.cuts(), (std::vector<ScreenshotCut>{rowsCut(50, 60), columnsCut(10, 20)}));
    EXPECT_EQ(layout.size(), QSizeF(90, 150));
    EXPECT_EQ(ScreenshotDocument::layout(QSize(100, 200), {}).regions(),
              (std::vector<Region>{{QRectF(0, 0, 100, 200), QRectF(0, 0, 100, 200)}}));
    EXPECT_TRUE(
        ScreenshotDocument::layout(QSize(100, 200), {{ScreenshotEdit::Crop{QRectF(300, 300, 10, 10)}}})
            .regions()
            .empty());
}

// projected maps each kind through the layout and keeps the id. An empty optional means the
// annotation does not survive the layout.
TEST(ScreenshotLayout, ProjectsAnnotations) {
    const ScreenshotLayout layout(QRectF(0, 0, 1000, 800), {rowsCut(200, 300)});
    const QUuid id = QUuid::createUuid();
    const auto project = [&](ScreenshotAnnotation::Kind kind) {
        return ScreenshotAnnotation{id, std::move(kind)}.projected(layout);
    };
    const auto expected = [&](ScreenshotAnnotation::Kind kind) {
        return std::optional<ScreenshotAnnotation>(ScreenshotAnnotation{id, std::move(kind)});
    };
    const ArrowStyle arrowStyle{AnnotationColor::green, 7, false};
    const StepStyle stepStyle{AnnotationColor::blue, 40};
    const TextStyle textStyle{AnnotationColor::black, 20, TextBackground::light, TextPreset::note};

    // The arrow end at 400 moves up by the removed 100 rows to 300, and the control point at 250
    // inside the band lands on the joint at 200.
    EXPECT_EQ(
        project({ScreenshotAnnotation::Arrow{QPointF(1, 100), QPointF(2, 400), QPointF(3, 250), arrowStyle}}),
        expected(
            {ScreenshotAnnotation::Arrow{QPointF(1, 100), QPointF(2, 300), QPointF(3, 200), arrowStyle}}));
    const ScreenshotAnnotation::Step step{QPointF(10, 400), 2, QUuid::createUuid(), QStringLiteral("n"),
                                          stepStyle};
    ScreenshotAnnotation::Step movedStep = step;
    movedStep.at = QPointF(10, 300);
    EXPECT_EQ(project({step}), expected({movedStep}));
    ScreenshotAnnotation::Step stepOnSegmentEnd = step;
    stepOnSegmentEnd.at = QPointF(10, 200);
    // A step at 200 survives because 200 counts as the end of the first segment. A step at 250
    // inside the band, or at x 1200 outside the crop, is dropped.
    EXPECT_TRUE(project({stepOnSegmentEnd}).has_value()) << "the first row of the band is a segment's end";
    ScreenshotAnnotation::Step stepInBand = step;
    stepInBand.at = QPointF(10, 250);
    EXPECT_FALSE(project({stepInBand}).has_value());
    ScreenshotAnnotation::Step stepCroppedAway = step;
    stepCroppedAway.at = QPointF(1200, 100);
    EXPECT_FALSE(project({stepCroppedAway}).has_value());

    // The reversed frame normalises to 10,250 40x200. Its corner at 250 lands on the joint at 200
    // while its size is kept, and the pointer at 260 also lands on 200.
    EXPECT_EQ(project({ScreenshotAnnotation::Text{QRectF(50, 450, -40, -200), QStringLiteral("v"), textStyle,
                                                  QPointF(5, 260)}}),
              expected({ScreenshotAnnotation::Text{QRectF(10, 200, 40, 200), QStringLiteral("v"), textStyle,
                                                   QPointF(5, 200)}}));

    // The rectangle is widened to whole pixels, 10..31 and 150..351. Its pieces 150..200 and
    // 300..351 project to 150..200 and 200..251, and their union is 150..251, a height of 101 and
    // width of 21. A redaction wholly inside the band is dropped.
    EXPECT_EQ(project({ScreenshotAnnotation::Redact{QRectF(10.4, 150.5, 20, 200)}}),
              expected({ScreenshotAnnotation::Redact{QRectF(10, 150, 21, 101)}}))
        << "pieces either side of the band are united across the joint";
    EXPECT_FALSE(project({ScreenshotAnnotation::Redact{QRectF(10, 210, 20, 50)}}).has_value());
}

} // namespace
} // namespace Ferrowind

/*
 * Checks how PDFPageLayout cuts a tall image into page-sized slices and places the image and its
 * text on A4 pages. scale fits the image width inside a 24-point margin but never enlarges it.
 * sliceLength is the number of image rows that fit in the page height at that scale, and slices
 * moves a cut up so that it does not split a text line. drawnRect and lineRect then map image rows
 * to page points, whose y axis runs upward.
 */
#include <output/PDFPageLayout.h>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

using Slices = std::vector<std::pair<int, int>>;

// Only the bounds vary between the lines these tests build, and the layout is checked against
// those bounds alone.
ScreenshotText::Line line(double top, double bottom, double left = 10, double right = 300) {
    return {QStringLiteral("text"), QRectF(left, top, right - left, bottom - top), 1.0f, {}, {}};
}

TEST(PDFPageLayoutTest, SlicesAvoidCuttingThroughLinesButMoveBackAtMostAnEighth) {
    struct Case {
        const char* name;
        QSize image;
        bool horizontal;
        std::vector<ScreenshotText::Line> lines;
        Slices expected;
    };
    // A block of lines 30 rows tall, each overlapping the next, from row 1100 down past the first cut.
    std::vector<ScreenshotText::Line> block;
    for (int top = 1100; top < 1500; top += 25) {
        block.push_back(line(top, top + 30));
    }
    // At 1000 pixels wide the scale is 547.28 / 1000, so the 793.89 usable points hold 1450 rows.
    // An eighth of that is 181.25 rows, so a cut at 1450 may not move above row 1269. A line at
    // 1440…1460 moves the first cut to 1440 and the next to 1440 + 1450 = 2890. A narrow image at
    // scale 1 gets floor(793.89) = 793 rows.
    const Case cases[] = {
        {"no text: cuts every 1450 rows", {1000, 3000}, false, {}, {{0, 1450}, {1450, 2900}, {2900, 3000}}},
        {"a line across the cut moves it up to the line",
         {1000, 3000},
         false,
         {line(1440, 1460)},
         {{0, 1440}, {1440, 2890}, {2890, 3000}}},
        {"a line ending at the cut does not move it",
         {1000, 3000},
         false,
         {line(1430, 1450)},
         {{0, 1450}, {1450, 2900}, {2900, 3000}}},
        // The cut moves up line by line (1425, 1400, … 1275) while it stays at or below row 1269; the
        // next step, to 1250, would pass it, so 1275 is kept and the line at 1250…1280 is cut through.
        {"a block taller than an eighth is cut where the moves stop",
         {1000, 3000},
         false,
         block,
         {{0, 1275}, {1275, 2725}, {2725, 3000}}},
        {"a narrow image is not enlarged", {300, 900}, false, {}, {{0, 793}, {793, 900}}},
        {"sideways captures are cut left to right",
         {4000, 1000},
         true,
         {line(10, 40, 1400, 1500)},
         {{0, 1400}, {1400, 2850}, {2850, 4000}}},
        {"an empty image has no pages", {1000, 0}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses the page that matches its direction. The sideways 4000×1000 image fills
        // 547.28 points across, so a slice is again 1450 columns, and its line at 1400…1500 pulls
        // the first cut back to 1400.
        const PDFPageLayout layout(c.image, c.horizontal, pdfPageRect(c.horizontal));
        EXPECT_EQ(layout.slices(c.lines), c.expected);
    }
}

TEST(PDFPageLayoutTest, SlicesHangFromTheTopOfThePageCentredAcross) {
    const QRectF page = pdfPageRect(false);
    // A4 in points: 595.28 wide and 841.89 tall.
    EXPECT_EQ(page, QRectF(0, 0, 595.28, 841.89));
    const PDFPageLayout wide(QSize(1000, 3000), false, page);
    EXPECT_DOUBLE_EQ(wide.scale(), 547.28 / 1000);
    EXPECT_EQ(wide.sliceLength(), 1450);
    // The 100-row last slice is 100 × 0.54728 = 54.728 points tall and hangs from the top margin
    // instead of sitting at the bottom of the page.
    const QRectF last = wide.drawnRect(wide.sliceRect(2900, 3000));
    EXPECT_NEAR(last.left(), 24, 1e-9);
    EXPECT_NEAR(last.width(), 547.28, 1e-9);
    EXPECT_NEAR(last.top() + last.height(), 841.89 - 24, 1e-9) << "the last, short slice is drawn at the top";
    EXPECT_NEAR(last.height(), 54.728, 1e-9);

    const PDFPageLayout narrow(QSize(300, 900), false, page);
    // Scale is capped at 1, so a 300-pixel image is drawn at its own size and centred across the
    // page.
    EXPECT_EQ(narrow.scale(), 1.0);
    const QRectF drawn = narrow.drawnRect(narrow.sliceRect(0, 793));
    EXPECT_NEAR(drawn.left() + drawn.width() / 2, 595.28 / 2, 1e-9);
    EXPECT_EQ(drawn.size(), QSizeF(300, 793));

    const QRectF landscape = pdfPageRect(true);
    EXPECT_EQ(landscape, QRectF(0, 0, 841.89, 595.28));
}

TEST(PDFPageLayoutTest, ALineGoesOnThePageOfItsCentreClippedToTheSlice) {
    const PDFPageLayout layout(QSize(1000, 3000), false, pdfPageRect(false));
    const QRect first = layout.sliceRect(0, 1450);
    const QRect second = layout.sliceRect(1450, 2900);
    const double scale = layout.scale();
    // This is the top edge of the drawn area in page points: the page height less the 24-point
    // margin.
    const double top = 841.89 - 24;

    // Rows 200…220 lie in the first slice. Because page y grows upward, the rect's lowest y is 220
    // rows below the top edge.
    const auto onFirst = layout.lineRect(QRectF(100, 200, 400, 20), first);
    ASSERT_TRUE(onFirst);
    EXPECT_NEAR(onFirst->left(), 24 + 100 * scale, 1e-9);
    EXPECT_NEAR(onFirst->top(), top - 220 * scale, 1e-9) << "page y runs upwards from the bottom";
    EXPECT_NEAR(onFirst->width(), 400 * scale, 1e-9);
    EXPECT_NEAR(onFirst->height(), 20 * scale, 1e-9);
    // lineRect returns nothing for a slice that does not hold the line's centre, so each line
    // lands on one page only.
    EXPECT_FALSE(layout.lineRect(QRectF(100, 200, 400, 20), second));

    // Centre at 1445: on the first page, and clipped at its bottom edge.
    const auto clipped = layout.lineRect(QRectF(0, 1435, 1200, 20), first);
    ASSERT_TRUE(clipped);
    // The line is clipped at the cut, row 1450, so it keeps rows 1435…1450, which is 15 rows.
    EXPECT_NEAR(clipped->top(), top - 1450 * scale, 1e-9);
    EXPECT_NEAR(clipped->height(), 15 * scale, 1e-9);
    EXPECT_NEAR(clipped->width(), 1000 * scale, 1e-9) << "clipped to the image's width too";
    EXPECT_FALSE(layout.lineRect(QRectF(0, 1435, 1200, 20), second));
}

} // namespace

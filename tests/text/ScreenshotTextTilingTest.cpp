/*
 * Tests the tiling of large screenshots. tileRows splits an image size into rows of fixed
 * 2600×1600 owned rectangles. Each owned rectangle is paired with a read rectangle that is grown
 * by 240 pixels left and right and 120 pixels up and down, then clipped to the image. Through
 * lines, the tests check that a line read by two neighbouring tiles is kept by the tile owning its
 * centre, and that lines come out in reading order. They also check that
 * droppingDuplicatesOfPreviousRow removes a line repeated between rows.
 */
#include "ScriptedRecognizer.h"

#include <text/ScreenshotText.h>

#include <gtest/gtest.h>

namespace Ferrowind::ScreenshotText {
namespace {

using Testing::PageLine;
using Testing::ScriptedLanguageIdentifier;
using Testing::ScriptedRecognizer;

TEST(ScreenshotTextTilingTest, TilesOwnFixedRectanglesAndReadThemWithMargins) {
    struct Case {
        const char* name;
        QSize size;
        std::vector<std::vector<Tile>> rows;
    };
    // For a height of 1601, the second row owns y 1600 onward; its read rectangle starts 120
    // above, at 1480, and is clipped at the image bottom, giving a height of 121. An inner tile of
    // the 6000×4000 case reads 2600 + 2×240 = 3080 by 1600 + 2×120 = 1840. Owned rectangles keep
    // their full size past the image edge; a zero height gives no rows, and a zero width gives one
    // empty row.
    const Case cases[] = {
        {"small image: one tile, the whole image",
         QSize(800, 600),
         {{{QRect(0, 0, 2600, 1600), QRect(0, 0, 800, 600)}}}},
        {"exactly 1600 high: one row",
         QSize(1000, 1600),
         {{{QRect(0, 0, 2600, 1600), QRect(0, 0, 1000, 1600)}}}},
        {"1601 high: a second row of the last pixel row and the margin above",
         QSize(1000, 1601),
         {{{QRect(0, 0, 2600, 1600), QRect(0, 0, 1000, 1601)}},
          {{QRect(0, 1600, 2600, 1600), QRect(0, 1480, 1000, 121)}}}},
        {"2601 wide: a second column",
         QSize(2601, 100),
         {{{QRect(0, 0, 2600, 1600), QRect(0, 0, 2601, 100)},
           {QRect(2600, 0, 2600, 1600), QRect(2360, 0, 241, 100)}}}},
        {"inner tile grown on every side",
         QSize(6000, 4000),
         {{{QRect(0, 0, 2600, 1600), QRect(0, 0, 2840, 1720)},
           {QRect(2600, 0, 2600, 1600), QRect(2360, 0, 3080, 1720)},
           {QRect(5200, 0, 2600, 1600), QRect(4960, 0, 1040, 1720)}},
          {{QRect(0, 1600, 2600, 1600), QRect(0, 1480, 2840, 1840)},
           {QRect(2600, 1600, 2600, 1600), QRect(2360, 1480, 3080, 1840)},
           {QRect(5200, 1600, 2600, 1600), QRect(4960, 1480, 1040, 1840)}},
          {{QRect(0, 3200, 2600, 1600), QRect(0, 3080, 2840, 920)},
           {QRect(2600, 3200, 2600, 1600), QRect(2360, 3080, 3080, 920)},
           {QRect(5200, 3200, 2600, 1600), QRect(4960, 3080, 1040, 920)}}}},
        {"no rows", QSize(100, 0), {}},
        {"rows without tiles", QSize(0, 100), {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tileRows(c.size), c.rows);
    }
}

struct TilingFixture : testing::Test {
    ScriptedRecognizer recognizer;
    ScriptedLanguageIdentifier identifier;

    std::vector<Line> recognise(const QImage& image) {
        const auto result = lines(image, {}, TextRecognitionContext{recognizer, identifier, {}});
        EXPECT_TRUE(result.hasValue());
        return result.hasValue() ? *result : std::vector<Line>{};
    }
};

TEST_F(TilingFixture, ALineCentredOnTheBorderBelongsToTheRightHandTileOnly) {
    // Spanning x 2500 to 2700, the line has its centre exactly on the 2600 border; both tiles'
    // read rectangles contain it, yet only one copy remains.
    recognizer.page = {{"On the border", QRectF(2500, 40, 200, 20)}};
    const std::vector<Line> result = recognise(Testing::coordinateImage(5200, 100));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].value, "On the border");
    // The scripted recognizer gives boxes relative to the tile, so equal bounds show they were
    // mapped back to image coordinates.
    EXPECT_EQ(result[0].bounds, QRectF(2500, 40, 200, 20));
    EXPECT_EQ(recognizer.calls(ScriptedRecognizer::CallKind::tile).size(), 2u);
}

TEST_F(TilingFixture, LinesComeInReadingOrderAcrossTilesAndRows) {
    // The page is listed out of order; 5000×1800 gives two columns and two rows, and the line at y
    // 1650 falls in the second row.
    recognizer.page = {
        {"second row", QRectF(100, 1700, 300, 20)},
        {"right of first", QRectF(2700, 100, 300, 20)},
        {"first", QRectF(100, 100, 300, 20)},
        {"right of second", QRectF(2700, 1700, 300, 20)},
        {"top of second row", QRectF(2700, 1650, 300, 20)},
    };
    const std::vector<Line> result = recognise(Testing::coordinateImage(5000, 1800));
    std::vector<QString> values;
    for (const Line& line : result) {
        values.push_back(line.value);
    }
    // Within a tile row, higher lines come first, so the right-hand line at y 1650 precedes the
    // lines at 1700, and those then go left to right.
    EXPECT_EQ(values, (std::vector<QString>{"first", "right of first", "top of second row", "second row",
                                            "right of second"}));
}

TEST_F(TilingFixture, ALineReadByTwoTileRowsIsKeptOnceUnlessTheReadingsDiffer) {
    // Each row's segmentation puts the centre of the same line on its own side of the border.
    const auto readBoth = [](const QString& upper, const QString& lower) {
        return [=](QRect rect) -> TextRecognizer::Observations {
            // The upper row's read rectangle starts at y 0, the lower row's at 1480.
            if (rect.top() == 0) {
                return std::vector{
                    Testing::observation(upper, QRectF(100, 1590, 300, 18).translated(-rect.topLeft()))};
            }
            return std::vector{
                Testing::observation(lower, QRectF(102, 1592, 300, 18).translated(-rect.topLeft()))};
        };
    };
    struct Case {
        QString upper;
        QString lower;
        std::vector<QString> values;
    };
    // Readings equal apart from case and diacritics keep only the upper row's; a single changed
    // letter keeps both.
    const Case cases[] = {
        {"Ärende öppnat", "arende Oppnat", {"Ärende öppnat"}},
        {"Ärende öppnat", "Ärende oppnar", {"Ärende öppnat", "Ärende oppnar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower.toStdString());
        recognizer.tileReader = readBoth(c.upper, c.lower);
        std::vector<QString> values;
        for (const Line& line : recognise(Testing::coordinateImage(500, 1700))) {
            values.push_back(line.value);
        }
        EXPECT_EQ(values, c.values);
    }
}

TEST(ScreenshotTextDuplicatesTest, DropsOnlyTheSameTextInNearlyTheSamePlace) {
    // The previous row's line spans x 100 to 200 and y 1590 to 1610.
    const Line previous{"Ärende", QRectF(100, 1590, 100, 20), 0.9f, std::nullopt, std::nullopt};
    struct Case {
        const char* name;
        Line line;
        bool dropped;
    };
    // At x 120 the boxes overlap by 80 of 100 and the line is dropped, while at x 121 the overlap
    // is only 79. At y 1595 they overlap by only 15 of 20. The 130-wide box covers the whole
    // previous box, yet it is kept: its overlap of 100 is about 77% of its own width.
    const Case cases[] = {
        {"case and diacritics differ", {"ARENDE", QRectF(100, 1592, 100, 20), 0.8f, {}, {}}, true},
        {"one letter differs", {"Arenda", QRectF(100, 1592, 100, 20), 0.8f, {}, {}}, false},
        {"overlap just 80% wide", {"Ärende", QRectF(120, 1590, 100, 20), 0.8f, {}, {}}, true},
        {"overlap under 80% wide", {"Ärende", QRectF(121, 1590, 100, 20), 0.8f, {}, {}}, false},
        {"overlap under 80% high", {"Ärende", QRectF(100, 1595, 100, 20), 0.8f, {}, {}}, false},
        {"a much larger box", {"Ärende", QRectF(100, 1590, 130, 20), 0.8f, {}, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call compares one line with one previous line; an empty result means the line was
        // dropped.
        EXPECT_EQ(droppingDuplicatesOfPreviousRow({c.line}, {previous}).empty(), c.dropped);
    }
}

} // namespace
} // namespace Ferrowind::ScreenshotText

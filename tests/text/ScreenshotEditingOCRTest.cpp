/*
 * Tests ScreenshotEditingOCR, which relates recognised text to a screenshot's edits. It gathers
 * redactions as masks, reads a rendering through a scripted recognizer, and places stored
 * corrections over new readings through crops and cuts. It also anchors shown lines back into
 * source space, hides lines under masks, and suggests mask rectangles for chosen lines. Each
 * object is built from a layout of crop and cuts, the edits and the stored corrections, and the
 * tests build a fresh one for each layout.
 */
#include "ScriptedRecognizer.h"

#include <text/ScreenshotEditingOCR.h>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

using ScreenshotText::Line;
using Testing::ScriptedRecognizer;

// By default a line has confidence 0.9, no original value and no source regions.
Line line(const QString& value, const QRectF& bounds, std::optional<float> confidence = 0.9f) {
    return Line{value, bounds, confidence, std::nullopt, std::nullopt};
}

/// A stored correction of the text recognised as `original`.
Line correction(const QString& value, const QString& original, const QRectF& bounds,
                std::optional<std::vector<QRectF>> regions = std::nullopt) {
    return Line{value, bounds, 0.5f, original, std::move(regions)};
}

// A 600 by 400 layout with no crop inside the image and no cuts.
ScreenshotLayout wholeImage() {
    return ScreenshotLayout(QRectF(0, 0, 600, 400), {});
}

ScreenshotLayout withRowsCut(double start, double end) {
    return ScreenshotLayout(QRectF(0, 0, 600, 400),
                            {ScreenshotCut{ScreenshotCut::Axis::horizontal, start, end}});
}

ScreenshotEdit redaction(const QRectF& rect) {
    return ScreenshotEdit{ScreenshotEdit::Annotation{ScreenshotAnnotation{
        QUuid::createUuid(), ScreenshotAnnotation::Kind{ScreenshotAnnotation::Redact{rect}}}}};
}

std::vector<QString> valuesOf(const std::vector<Line>& lines) {
    std::vector<QString> values;
    for (const Line& each : lines) {
        values.push_back(each.value);
    }
    return values;
}

// The fractional mask widens outward to whole pixels: 10.5–40.5 by 20.2–30.2 becomes (10, 20, 31,
// 11). The redaction with negative size is normalised to (80, 90, 20, 10). The crop adds no mask.
TEST(ScreenshotEditingOCRTest, TakesEveryRedactionAsAMaskOfWholePixels) {
    const std::vector<ScreenshotEdit> edits = {
        ScreenshotEdit{ScreenshotEdit::Mask{QRectF(10.5, 20.2, 30, 10)}},
        ScreenshotEdit{ScreenshotEdit::Crop{QRectF(0, 0, 500, 300)}},
        redaction(QRectF(100, 100, -20, -10)),
    };
    const ScreenshotEditingOCR ocr(wholeImage(), edits, {});
    EXPECT_EQ(ocr.masks(), (std::vector<QRectF>{QRectF(10, 20, 31, 11), QRectF(80, 90, 20, 10)}));
}

struct RecognitionThroughEditsFixture : testing::Test {
    ScriptedRecognizer recognizer;
    Testing::ScriptedLanguageIdentifier identifier;
    // The image matches wholeImage's 600 by 400 size and starts with no edits; tests set edits
    // before calling recognise.
    ScreenshotDocument document{Testing::coordinateImage(600, 400), {}};

    RecognitionThroughEditsFixture() {
        // The tile is the whole rendered part: its pixels are output space.
        recognizer.tileReader = [](QRect) -> TextRecognizer::Observations {
            return std::vector{Testing::observation("Account number 1234", QRectF(20, 100, 200, 20)),
                               Testing::observation("Public line", QRectF(20, 200, 150, 20))};
        };
    }
    ScreenshotText::LinesResult recognise(const std::optional<QImage>& rendered = std::nullopt) {
        // The layout is derived from the document on every call, so changing document.edits
        // between calls changes what is read.
        const ScreenshotEditingOCR ocr(ScreenshotDocument::layout(document.original.size(), document.edits),
                                       document.edits, {});
        return ocr.lines(document, rendered, {}, TextRecognitionContext{recognizer, identifier, {}});
    }
};

TEST_F(RecognitionThroughEditsFixture, ALinePartlyUnderARedactionDisappearsWhole) {
    // The redaction covers x 100–300 and y 95–125, which overlaps only part of the first line's
    // box at x 20–220 and y 100–120. The whole line is still dropped.
    document.edits = {redaction(QRectF(100, 95, 200, 30))};
    const auto lines = recognise();
    ASSERT_TRUE(lines.hasValue());
    EXPECT_EQ(valuesOf(*lines), std::vector<QString>{"Public line"});
    // Read from a rendering without the redaction: the covered pixels are the original's.
    const QImage seen = recognizer.calls(ScriptedRecognizer::CallKind::tile).at(0).image;
    EXPECT_EQ(seen.pixel(150, 110), Testing::coordinateImage(600, 400).pixel(150, 110));

    // Clearing the edits brings the line back, since each call builds a new ScreenshotEditingOCR
    // from the current edits.
    document.edits.clear();
    const auto restored = recognise();
    ASSERT_TRUE(restored.hasValue());
    EXPECT_EQ(valuesOf(*restored), (std::vector<QString>{"Account number 1234", "Public line"}));
}

TEST_F(RecognitionThroughEditsFixture, AGivenRenderingIsReadWhenNothingIsRedacted) {
    QImage rendered(600, 400, QImage::Format_ARGB32);
    rendered.fill(Qt::white);
    ASSERT_TRUE(recognise(rendered).hasValue());
    // Checks that the tile passed to the recognizer is the given white rendering rather than the
    // document's image.
    EXPECT_EQ(recognizer.calls(ScriptedRecognizer::CallKind::tile).at(0).image.pixel(5, 5),
              QColor(Qt::white).rgba());
}

TEST(ScreenshotEditingOCRTest, PlacesCorrectionsThroughACrop) {
    const Line corrected =
        correction("Account number 1234", "Acc0unt numb3r 1234", QRectF(100, 200, 300, 20));
    const std::vector<Line> recognised = {line("Header", QRectF(60, 10, 100, 20)),
                                          line("Acc0unt numb3r 1234", QRectF(51, 51, 298, 19))};
    struct Case {
        const char* name;
        QRectF crop;
        std::vector<QString> values;
    };
    // With the crop at (50, 150), the correction's source box (100, 200, 300, 20) maps to output
    // (50, 50, 300, 20), which matches the recognised line at (51, 51). A crop starting at x 150
    // cuts through the correction, so the recognised text stays as read.
    const Case cases[] = {
        {"line fully visible", QRectF(50, 150, 500, 200), {"Header", "Account number 1234"}},
        {"crop through the line", QRectF(150, 150, 400, 200), {"Header", "Acc0unt numb3r 1234"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenshotEditingOCR ocr(ScreenshotLayout(c.crop, {}), {}, {corrected});
        const std::vector<Line> shown = ocr.applyingCorrections(recognised);
        EXPECT_EQ(valuesOf(shown), c.values);
    }
    // The replaced line takes the correction's mapped box, confidence and original text, and has
    // no source regions.
    const ScreenshotEditingOCR ocr(ScreenshotLayout(QRectF(50, 150, 500, 200), {}), {}, {corrected});
    EXPECT_EQ(
        ocr.applyingCorrections(recognised).back(),
        (Line{"Account number 1234", QRectF(50, 50, 300, 20), 0.5f, QString("Acc0unt numb3r 1234"), {}}));
}

TEST(ScreenshotEditingOCRTest, ACorrectionAcrossACutKeepsBothPiecesAndShowsOnlyWhileTheyJoin) {
    const ScreenshotEditingOCR cut(withRowsCut(110, 130), {}, {});
    const Line shown = Line{"Total 1 200 kr", QRectF(20, 100, 300, 20), 0.4f, QString("Total 1 2OO kr"), {}};
    // Rows 110–130 are cut, so the shown line at output y 100–120 comes from source 100–110 and
    // 130–140. Anchoring therefore gives a 40-row box with those two pieces as source regions.
    const std::optional<Line> anchored = cut.anchoring(shown);
    ASSERT_TRUE(anchored.has_value());
    EXPECT_EQ(*anchored, (Line{"Total 1 200 kr", QRectF(20, 100, 300, 40), 0.4f, QString("Total 1 2OO kr"),
                               std::vector<QRectF>{QRectF(20, 100, 300, 10), QRectF(20, 130, 300, 10)}}));

    // A new reading under the same cut matches, and the line shows the corrected value at the
    // output box (20, 100, 300, 20).
    const std::vector<Line> recognised = {line("Total 1 2OO kr", QRectF(21, 100, 298, 20))};
    const ScreenshotEditingOCR stillCut(withRowsCut(110, 130), {}, {*anchored});
    EXPECT_EQ(valuesOf(stillCut.applyingCorrections(recognised)), std::vector<QString>{"Total 1 200 kr"});
    EXPECT_EQ(stillCut.applyingCorrections(recognised).front().bounds, QRectF(20, 100, 300, 20));

    // Without the cut, the two pieces no longer join into one output line, so the recognised text
    // is left as read.
    const ScreenshotEditingOCR undone(wholeImage(), {}, {*anchored});
    EXPECT_EQ(valuesOf(undone.applyingCorrections(recognised)), std::vector<QString>{"Total 1 2OO kr"});
}

TEST(ScreenshotEditingOCRTest, LinesOutsideTheLayoutCannotBeAnchored) {
    // The crop is 200 wide, so a line reaching x 250 cannot be anchored. A line fully inside gets
    // no source regions because no cut splits it.
    const ScreenshotEditingOCR cropped(ScreenshotLayout(QRectF(0, 0, 200, 100), {}), {}, {});
    EXPECT_FALSE(cropped.anchoring(line("Beyond the edge", QRectF(150, 10, 100, 20))).has_value());
    const auto inside = cropped.anchoring(line("Inside", QRectF(10, 10, 100, 20)));
    ASSERT_TRUE(inside.has_value());
    EXPECT_FALSE(inside->sourceRegions.has_value());
}

TEST(ScreenshotEditingOCRTest, CorrectionsReplaceOnlyTheLinesTheyCover) {
    const std::vector<Line> recognised = {
        line("Frist line", QRectF(20, 20, 200, 20)),
        line("Second line", QRectF(20, 50, 200, 20)),
        line("Side note", QRectF(300, 50, 100, 20)),
    };
    // The first correction is one pixel off and still replaces its line. The second reaches x 350
    // and covers only half of the side note at 300–400, which is not enough to replace it.
    const std::vector<Line> corrections = {
        correction("First line", "Frist line", QRectF(20, 21, 200, 20)),
        // Overlaps the side note by half its width only.
        correction("Second line, longer", "Second line", QRectF(20, 50, 330, 20)),
    };
    const ScreenshotEditingOCR ocr(wholeImage(), {}, corrections);
    EXPECT_EQ(valuesOf(ocr.applyingCorrections(recognised)),
              (std::vector<QString>{"First line", "Second line, longer", "Side note"}));
}

TEST(ScreenshotEditingOCRTest, RedactionsHideLinesAndCorrectionsUnderThem) {
    const std::vector<ScreenshotEdit> edits = {
        ScreenshotEdit{ScreenshotEdit::Mask{QRectF(200, 125, 50, 10)}}};
    const std::vector<Line> recognised = {line("Visible", QRectF(20, 20, 200, 20)),
                                          line("Secret 4242", QRectF(20, 110, 300, 20))};
    const ScreenshotEditingOCR ocr(withRowsCut(60, 80), edits,
                                   {correction("Visible!", "Visible", QRectF(20, 20, 200, 20)),
                                    correction("Secret 4243", "Secret 4242", QRectF(20, 130, 300, 20))});
    // The mask lies over the correction in source space, and at output y 105…115 once the cut is taken out.
    EXPECT_EQ(valuesOf(ocr.applyingCorrections(recognised)), std::vector<QString>{"Visible!"});
}

TEST(ScreenshotEditingOCRTest, SuggestsOneSetOfRectanglesPerMatchedLine) {
    const std::vector<Line> lines = {line("Name: Ada", QRectF(20.5, 20, 200, 20)),
                                     line("Across the cut", QRectF(20, 100, 300, 20))};
    const ScreenshotEditingOCR ocr(withRowsCut(110, 130), {}, {});
    // Indices 0, 0, 0, 7, -1 give one rectangle: repeats collapse and an out-of-range index adds
    // nothing. The box grows by 2 pixels per side and out to whole pixels, so x 20.5–220.5 becomes
    // 18–223, a width of 205.
    EXPECT_EQ(ocr.suggestedMasks({0, 0, 0, 7, -1}, lines), std::vector<QRectF>{QRectF(18, 18, 205, 24)});
    // The line across the cut gives one rectangle for each source piece, 100–110 and 130–140. Each
    // is padded by 2 only on its outer edge, making it 12 rows high, and widened from x 20–320 to
    // 18–322.
    EXPECT_EQ(ocr.suggestedMasks({1}, lines),
              (std::vector<QRectF>{QRectF(18, 98, 304, 12), QRectF(18, 130, 304, 12)}));
}

} // namespace
} // namespace Ferrowind

/*
 * Checks ScreenshotDocument::render and renderForCrop, which build an output image from an
 * original and its edits. A pattern image that encodes each pixel's coordinates lets the output be
 * compared pixel by pixel with ScreenshotLayout::sourcePoint. Marks are drawn on white pages and
 * measured by the bounds of their non-white pixels and by sampling colours at chosen points.
 * Failing renders must return an error whose message is checked.
 */
#include <document/ScreenshotDocument.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace Ferrowind {
namespace {

using Axis = ScreenshotCut::Axis;

/// Every pixel of the source tells where it came from.
QRgb sourcePixel(int x, int y) {
    // Red and green are x and y modulo 256; blue records which 256 block x and y fall in. For
    // example, (300, 20) gives (44, 20, 1), so pixels of these test images differ from each other.
    return qRgb(x % 256, y % 256, (x / 256 + 16 * (y / 256)) % 256);
}

QImage patternImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, sourcePixel(x, y));
        }
    }
    return image;
}

QImage whiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The id defaults to a fresh uuid per call, so only tests that omit an annotation need to pass
// one.
ScreenshotEdit annotation(ScreenshotAnnotation::Kind kind, QUuid id = QUuid::createUuid()) {
    return {ScreenshotEdit::Annotation{ScreenshotAnnotation{id, std::move(kind)}}};
}

ScreenshotEdit cut(Axis axis, double start, double end) {
    return {ScreenshotEdit::Cut{{axis, start, end}}};
}

ScreenshotEdit redaction(QRectF rect) {
    return annotation({ScreenshotAnnotation::Redact{rect}});
}

// A failed render is recorded with EXPECT_TRUE, and a null image is returned so the calling test
// can still run its remaining checks.
QImage rendered(const ScreenshotDocument& document, std::optional<QUuid> omitted = std::nullopt) {
    const auto result = document.render(omitted);
    EXPECT_TRUE(result.hasValue());
    return result.hasValue() ? result.value() : QImage();
}

// The threshold of 250 treats faint antialiasing near white as white.
bool isWhite(QRgb pixel) {
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

/// The smallest rectangle holding every pixel that is not white.
QRect markedBounds(const QImage& image) {
    // QRect starts null, and uniting a null rectangle with another gives the other, so the first
    // non-white pixel seeds the bounds. An all-white image returns a null QRect.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!isWhite(image.pixel(x, y))) {
                bounds = bounds.united(QRect(x, y, 1, 1));
            }
        }
    }
    return bounds;
}

// Each channel may differ by 2 to allow for rounding in premultiplied blending.
bool isColour(QRgb pixel, AnnotationColor colour) {
    const QColor expected = colorValue(colour);
    return std::abs(qRed(pixel) - expected.red()) <= 2 && std::abs(qGreen(pixel) - expected.green()) <= 2 &&
           std::abs(qBlue(pixel) - expected.blue()) <= 2;
}

// Equal constBits shows the result shares the original's pixel buffer.
TEST(ScreenshotRendering, WithoutEditsTheOriginalIsReturnedAsItIs) {
    const QImage original = patternImage(40, 30);
    const QImage result = rendered({original, {}});
    EXPECT_EQ(result.constBits(), original.constBits());
}

// The crop 10.5..40.5 widens to 10..41, which is 31 pixels. The pointer offset of 20 lines plus 10
// four-byte RGB32 pixels shows the result reads straight from the original's buffer.
TEST(ScreenshotRendering, APlainCropIsAViewOfTheOriginalPixels) {
    const QImage original = patternImage(300, 200);
    const QImage result = rendered({original, {{ScreenshotEdit::Crop{QRectF(10.5, 20, 30, 40)}}}});
    ASSERT_EQ(result.size(), QSize(31, 40));
    EXPECT_EQ(result, original.copy(10, 20, 31, 40));
    EXPECT_EQ(result.constBits(), original.constBits() + 20 * original.bytesPerLine() + 10 * 4)
        << "no copy made";
}

// The reversed cut 300..250.5 widens to 250..300 and removes 50 rows; 500..520 removes 20, so the
// height is 640 - 70. The column cut 100..140 removes 40 of 560. 900..1000 lies outside the crop
// and changes nothing, which gives 520 wide.
TEST(ScreenshotRendering, CutsJoinTheKeptPiecesPixelForPixel) {
    const QImage original = patternImage(600, 700);
    const std::vector<ScreenshotEdit> edits{
        {ScreenshotEdit::Crop{QRectF(20, 30, 560, 640)}},
        cut(Axis::horizontal, 300, 250.5),
        cut(Axis::vertical, 100, 140),
        cut(Axis::horizontal, 500, 520),
        cut(Axis::vertical, 900, 1000),
    };
    const QImage result = rendered({original, edits});
    const ScreenshotLayout layout = ScreenshotDocument::layout(original.size(), edits);
    ASSERT_EQ(result.size(), QSize(520, 640 - 50 - 20));
    EXPECT_EQ(result.format(), QImage::Format_RGBA8888_Premultiplied);
    int mismatches = 0;
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            // Each output pixel centre is mapped back to its source pixel and must hold exactly
            // that pattern value.
            const QPointF source = layout.sourcePoint(QPointF(x + 0.5, y + 0.5));
            mismatches += result.pixel(x, y) != sourcePixel(int(source.x()), int(source.y()));
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Each document leaves no pixel to export: a crop outside the image, a cut over all rows, or no
// image at all. Each must return an error with this message.
TEST(ScreenshotRendering, FailsWhenNoPixelSurvives) {
    const struct Case {
        const char* name;
        ScreenshotDocument document;
    } cases[] = {
        {"crop outside the image", {patternImage(50, 50), {{ScreenshotEdit::Crop{QRectF(60, 60, 10, 10)}}}}},
        {"cut over every row", {patternImage(50, 50), {cut(Axis::horizontal, -1, 51)}}},
        {"no image", {QImage(), {redaction(QRectF(0, 0, 5, 5))}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto result = testCase.document.render();
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(message(result.error()), QStringLiteral("The screenshot could not be exported."));
    }
}

// Listed rectangles are in output pixels. The reversed 20,20,-10,-5 becomes 10..20 by 15..20. A
// cut of rows 0..5 moves y 10 up to 5. The crop at x 3 plus the column cut 20..30 moves x 40 to
// 27. The rectangle 20..60 with band 30..50 removed keeps 20..30 and 50..60, which join into
// output 20..40. The mask's 60.2..60.7 widens to one whole row.
TEST(ScreenshotRendering, RedactionsCoverExactlyTheirWholePixelsWhereverCutsMoveThem) {
    const struct Case {
        const char* name;
        std::vector<ScreenshotEdit> edits;
        std::vector<QRect> black; // in output pixels
    } cases[] = {
        {"fractional rectangle widened", {redaction(QRectF(10.4, 10.4, 5, 5))}, {QRect(10, 10, 6, 6)}},
        {"reversed rectangle", {redaction(QRectF(20, 20, -10, -5))}, {QRect(10, 15, 10, 5)}},
        {"moved up by a cut above",
         {cut(Axis::horizontal, 0, 5), redaction(QRectF(10.4, 10.4, 5, 5))},
         {QRect(10, 5, 6, 6)}},
        {"moved left by a cut and cropped",
         {{ScreenshotEdit::Crop{QRectF(3, 0, 90, 90)}},
          cut(Axis::vertical, 20, 30),
          redaction(QRectF(40, 40, 10, 10))},
         {QRect(27, 40, 10, 10)}},
        {"straddling a removed band",
         {redaction(QRectF(10, 20, 10, 40)), cut(Axis::horizontal, 30, 50)},
         {QRect(10, 20, 10, 20)}},
        {"legacy mask with a fractional rectangle",
         {{ScreenshotEdit::Mask{QRectF(60.7, 60.2, 10.2, 0.5)}}},
         {QRect(60, 60, 11, 1)}},
        {"over a text box listed after it",
         {redaction(QRectF(0, 0, 40, 40)),
          annotation({ScreenshotAnnotation::Text{
              QRectF(0, 0, 60, 60),
              QStringLiteral("secret"),
              {AnnotationColor::white, 22, TextBackground::accent, TextPreset::label},
              std::nullopt}})},
         {QRect(0, 0, 40, 40)}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const ScreenshotDocument document{patternImage(100, 100), testCase.edits};
        const QImage result = rendered(document);
        const ScreenshotLayout layout = ScreenshotDocument::layout(document.original.size(), document.edits);
        int wrong = 0;
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x) {
                const bool covered = std::any_of(testCase.black.begin(), testCase.black.end(),
                                                 [&](const QRect& rect) { return rect.contains(x, y); });
                if (covered) {
                    wrong += result.pixel(x, y) != qRgba(0, 0, 0, 255);
                } else if (!std::holds_alternative<ScreenshotEdit::Annotation>(testCase.edits.back().value) ||
                           testCase.edits.size() == 1) {
                    const QPointF source = layout.sourcePoint(QPointF(x + 0.5, y + 0.5));
                    wrong += result.pixel(x, y) != sourcePixel(int(source.x()), int(source.y()));
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The source rectangle widens to 10..44 by 20..30, which is the QRectF(10, 20, 34, 10) mapped
// below. With antialiasing on, every device pixel it touches at each scale and fractional offset
// must still be pure black, and nothing outside may be marked.
TEST(ScreenshotRendering, ARedactionHidesEveryPixelAtAnyScaleAndFractionalPosition) {
    const struct Case {
        double scale;
        QPointF offset;
    } cases[] = {
        {1, QPointF(0.5, 0.25)}, {0.37, QPointF(0.3, 0.7)}, {2.5, QPointF(-0.45, 1.1)}, {1.0 / 3, {}}};
    const ScreenshotAnnotation redact{QUuid::createUuid(),
                                      {ScreenshotAnnotation::Redact{QRectF(10.2, 20.7, 33.3, 9.1)}}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.scale);
        QImage canvas = whiteImage(200, 200);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(testCase.offset);
        painter.scale(testCase.scale, testCase.scale);
        const QRectF device = painter.transform().mapRect(QRectF(10, 20, 34, 10));
        redact.draw(painter);
        painter.end();
        // Every device pixel that the whole-pixel source rectangle touches is solid black.
        const QRect touched(QPoint(int(std::floor(device.left())), int(std::floor(device.top()))),
                            QPoint(int(std::ceil(device.right())) - 1, int(std::ceil(device.bottom())) - 1));
        int leaks = 0;
        for (int y = touched.top(); y <= touched.bottom(); ++y) {
            for (int x = touched.left(); x <= touched.right(); ++x) {
                leaks += canvas.pixel(x, y) != qRgb(0, 0, 0);
            }
        }
        EXPECT_EQ(leaks, 0);
        EXPECT_EQ(markedBounds(canvas), touched) << "nothing outside is touched";
    }
}

// Omitting the text's id gives the same image as a document with only the redaction. Omitting the
// redaction's id changes nothing, and pixel (15, 15) stays black.
TEST(ScreenshotRendering, OmittingAnAnnotationLeavesItOutButNeverARedaction) {
    const QUuid textId = QUuid::createUuid();
    const QUuid redactId = QUuid::createUuid();
    const ScreenshotEdit text = annotation(
        {ScreenshotAnnotation::Text{QRectF(60, 60, 80, 40),
                                    QStringLiteral("Hi"),
                                    {AnnotationColor::white, 22, TextBackground::dark, TextPreset::note},
                                    std::nullopt}},
        textId);
    const ScreenshotEdit redact =
        annotation({ScreenshotAnnotation::Redact{QRectF(10, 10, 20, 20)}}, redactId);
    const ScreenshotDocument document{whiteImage(200, 200), {text, redact}};
    const QImage withoutText = rendered(document, textId);
    EXPECT_EQ(withoutText, rendered({whiteImage(200, 200), {redact}}));
    EXPECT_EQ(rendered(document, redactId), rendered(document));
    EXPECT_EQ(rendered(document, redactId).pixel(15, 15), qRgb(0, 0, 0));
}

// The row cut 200..250 moves the tip from y 340 to 290. The column cut 250..300 lies right of x
// 160 and leaves it alone. A blue pixel 2 short of the tip, white width/2 + 2 beyond it, and a
// mark bottom within 1.5 of tip + width/2 show the head ends at the tip.
TEST(ScreenshotRendering, AnArrowsTipLandsOnItsProjectedPoint) {
    const QPointF from(40, 40);
    const QPointF to(160, 340);
    const ArrowStyle style{AnnotationColor::blue, 6, false};
    const ScreenshotDocument document{
        whiteImage(300, 400),
        {annotation({ScreenshotAnnotation::Arrow{from, to, std::nullopt, style}}),
         cut(Axis::horizontal, 200, 250), cut(Axis::vertical, 250, 300)}};
    const ScreenshotLayout layout = ScreenshotDocument::layout(document.original.size(), document.edits);
    const QImage result = rendered(document);
    const QPointF tip = layout.projectedPoint(to);
    ASSERT_EQ(tip, QPointF(160, 290));
    const QPointF base = layout.projectedPoint(from);
    const QPointF direction = (tip - base) / QLineF(base, tip).length();
    const QPointF justBefore = tip - 2 * direction;
    const QPointF beyond = tip + (style.width / 2 + 2) * direction;
    EXPECT_TRUE(isColour(result.pixel(justBefore.toPoint()), AnnotationColor::blue));
    EXPECT_TRUE(isWhite(result.pixel(beyond.toPoint())));
    const QRect bounds = markedBounds(result);
    EXPECT_NEAR(bounds.bottom() + 1, tip.y() + style.width / 2, 1.5) << "nothing reaches past the tip";
}

// An arrow from a point to itself marks no pixel. Width 200 leaves only about 96 red pixels in a
// column, so the stroke width is limited.
TEST(ScreenshotRendering, ArrowWidthIsClampedAndAPointlessArrowDrawsNothing) {
    const auto arrowImage = [](QPointF from, QPointF to, double width, bool outline) {
        return rendered({whiteImage(1000, 400),
                         {annotation({ScreenshotAnnotation::Arrow{
                             from, to, std::nullopt, {AnnotationColor::red, width, outline}}})}});
    };
    EXPECT_EQ(markedBounds(arrowImage(QPointF(50, 50), QPointF(50, 50), 10, true)), QRect());

    const QImage wide = arrowImage(QPointF(100, 200), QPointF(900, 200), 200, false);
    int redInColumn = 0;
    for (int y = 0; y < wide.height(); ++y) {
        redInColumn += isColour(wide.pixel(300, y), AnnotationColor::red);
    }
    EXPECT_NEAR(redInColumn, 96, 2);

    // Red's outline is white, 1.8 times as wide: on a black page it shows either side of the red stroke.
    QImage blackPage(1000, 400, QImage::Format_RGB32);
    blackPage.fill(Qt::black);
    const QImage outlined = rendered(
        {blackPage,
         {annotation({ScreenshotAnnotation::Arrow{
             QPointF(100, 200), QPointF(900, 200), std::nullopt, {AnnotationColor::red, 10, true}}})}});
    int outlineInColumn = 0;
    int redInOutlinedColumn = 0;
    for (int y = 0; y < outlined.height(); ++y) {
        outlineInColumn += outlined.pixel(300, y) == qRgb(255, 255, 255);
        redInOutlinedColumn += isColour(outlined.pixel(300, y), AnnotationColor::red);
    }
    // The outlined arrow of width 10 has an outline 18 wide, so 18 - 10 = 8 white pixels show in
    // the column around 10 red ones.
    EXPECT_NEAR(outlineInColumn, 18 - 10, 2);
    EXPECT_NEAR(redInOutlinedColumn, 10, 1);
}

// The badge must be centred on the point, round, and at least minimumDiameter across. Size 4 still
// gets 12, and three digits need 32 * 0.3125 + 20 = 30. A point 0.4 of the drawn size above centre
// must be yellow.
TEST(ScreenshotRendering, StepBadgesAreCentredAndSizedToTheirNumber) {
    const struct Case {
        const char* name;
        double size;
        int number;
        double minimumDiameter;
    } cases[] = {
        {"one digit", 40, 3, 40},
        {"size below the minimum", 4, 1, 12},
        {"three digits grow the badge", 32, 100, 32 * 0.3125 + 20},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QPointF centre(100, 80);
        const StepStyle style{AnnotationColor::yellow, testCase.size};
        const QImage result = rendered({whiteImage(200, 160),
                                        {annotation({ScreenshotAnnotation::Step{
                                            centre, testCase.number, std::nullopt, QString(), style}})}});
        const QRect bounds = markedBounds(result);
        EXPECT_NEAR(bounds.left() + bounds.width() / 2.0, centre.x(), 1);
        EXPECT_NEAR(bounds.top() + bounds.height() / 2.0, centre.y(), 1);
        EXPECT_NEAR(bounds.width(), bounds.height(), 1) << "a circle";
        EXPECT_GE(bounds.width(), testCase.minimumDiameter);
        EXPECT_TRUE(isColour(result.pixel(centre.toPoint() + QPoint(0, -int(style.drawnSize() * 0.4))),
                             AnnotationColor::yellow));
        // The number is black on yellow and sits in the middle of the badge, inside the black rim.
        QRect digits;
        // Dark pixels strictly inside the rim, the radius less an eighth of the drawn size, are
        // taken to be the number, and their bounds must be centred within 1.5.
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            for (int x = bounds.left(); x <= bounds.right(); ++x) {
                const bool insideRim = QLineF(QPointF(x + 0.5, y + 0.5), centre).length() <
                                       bounds.width() / 2.0 - style.drawnSize() / 8;
                if (insideRim && qRed(result.pixel(x, y)) < 128) {
                    digits = digits.united(QRect(x, y, 1, 1));
                }
            }
        }
        ASSERT_FALSE(digits.isNull());
        EXPECT_NEAR(digits.left() + digits.width() / 2.0, centre.x(), 1.5);
        EXPECT_NEAR(digits.top() + digits.height() / 2.0, centre.y(), 1.5);
    }
}

// The step's centre at y 60 lies in the removed rows 55..65, so nothing at all is drawn.
TEST(ScreenshotRendering, AStepWhoseCentreWasCutAwayIsNotDrawn) {
    const ScreenshotEdit step = annotation({ScreenshotAnnotation::Step{
        QPointF(50, 60), 1, std::nullopt, QString(), {AnnotationColor::red, 32}}});
    const QImage result = rendered({whiteImage(100, 100), {step, cut(Axis::horizontal, 55, 65)}});
    EXPECT_EQ(markedBounds(result), QRect());
}

// An accent label fills exactly its frame and its corner pixel is red. A dark note leaves its
// corner white and fills (20, 20, 20) near its left edge. A callout pointer inside the frame gives
// the same image as no pointer. A label with no background and a pointer at (220, 180) reaches x
// 219, draws the pointer in the text colour, and leaves the frame's inside white.
TEST(ScreenshotRendering, TextBoxesFillTheirShapeAndDrawPointersOnlyFromOutside) {
    const QRectF frame(40, 40, 120, 60);
    const auto textImage = [&](TextBackground background, TextPreset preset, std::optional<QPointF> pointer) {
        return rendered(
            {whiteImage(240, 200),
             {annotation({ScreenshotAnnotation::Text{frame,
                                                     QStringLiteral("Text"),
                                                     {AnnotationColor::blue, 20, background, preset},
                                                     pointer}})}});
    };
    const QImage label = textImage(TextBackground::accent, TextPreset::label, std::nullopt);
    EXPECT_EQ(markedBounds(label), frame.toRect());
    EXPECT_TRUE(isColour(label.pixel(40, 40), AnnotationColor::red)) << "a label's corner is square";

    const QImage note = textImage(TextBackground::dark, TextPreset::note, std::nullopt);
    EXPECT_TRUE(isWhite(note.pixel(40, 40))) << "a note's corner is rounded";
    EXPECT_EQ(note.pixel(42, 70), qRgb(20, 20, 20));

    EXPECT_EQ(textImage(TextBackground::dark, TextPreset::callout, QPointF(100, 70)),
              textImage(TextBackground::dark, TextPreset::callout, std::nullopt))
        << "a pointer inside the box draws nothing";

    const QImage pointed = textImage(TextBackground::none, TextPreset::label, QPointF(220, 180));
    const QRect bounds = markedBounds(pointed);
    EXPECT_GE(bounds.right(), 219);
    EXPECT_TRUE(isColour(pointed.pixel(190, 140), AnnotationColor::blue))
        << "without a fill the pointer takes the text colour";
    EXPECT_TRUE(isWhite(pointed.pixel(45, 45))) << "no fill and no padding";
}

// With rows 100..200 removed, the top 100 rows match the uncut image and the rest match its rows
// from 200 on. The marks are therefore drawn as before and the band's part is simply dropped, even
// where the label extends into it at (101, 99).
TEST(ScreenshotRendering, ALegacyMarkCrossingARemovedBandShowsOnlyItsPiecesOutside) {
    const std::vector<ScreenshotEdit> marks{
        {ScreenshotEdit::Arrow{QPointF(50, 20), QPointF(60, 380)}},
        {ScreenshotEdit::Text{QPointF(100, 80), QStringLiteral("Legacy")}},
        {ScreenshotEdit::Step{QPointF(150, 210), 5}},
    };
    const QImage whole = rendered({whiteImage(200, 400), marks});
    std::vector<ScreenshotEdit> withCut = marks;
    withCut.push_back(cut(Axis::horizontal, 100, 200));
    const QImage joined = rendered({whiteImage(200, 400), withCut});
    ASSERT_EQ(joined.size(), QSize(200, 300));
    EXPECT_EQ(joined.copy(0, 0, 200, 100), whole.copy(0, 0, 200, 100));
    EXPECT_EQ(joined.copy(0, 100, 200, 200), whole.copy(0, 200, 200, 200));
    EXPECT_TRUE(isColour(whole.pixel(101, 99), AnnotationColor::red))
        << "the label reaches into the removed band";
}

// renderForCrop draws the marks over the full original, ignoring the crop and the cut, so it
// matches a render of the step alone.
TEST(ScreenshotRendering, TheCropToolSeesTheWholeOriginalWithItsMarks) {
    const ScreenshotEdit step = annotation({ScreenshotAnnotation::Step{
        QPointF(20, 20), 1, std::nullopt, QString(), {AnnotationColor::red, 20}}});
    const ScreenshotDocument document{
        whiteImage(100, 100),
        {{ScreenshotEdit::Crop{QRectF(50, 50, 50, 50)}}, step, cut(Axis::vertical, 0, 10)}};
    const auto result = document.renderForCrop();
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value(), rendered({whiteImage(100, 100), {step}}));
}

} // namespace
} // namespace Ferrowind

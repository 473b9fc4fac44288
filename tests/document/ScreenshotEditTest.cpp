/*
 * Checks how ScreenshotEdit::editableAnnotation turns edits into annotations, and how the free
 * legacyScale and ScreenshotDocument::legacyScale derive a scale from an image width. Crops and
 * cuts yield no annotation. An annotation edit yields its stored annotation. Legacy masks, arrows,
 * steps and text get fresh ids and a style sized by the scale passed in.
 */
#include <document/AnnotationText.h>
#include <document/ScreenshotDocument.h>
#include <document/ScreenshotEdit.h>

#include <gtest/gtest.h>

#include <cmath>

namespace Ferrowind {
namespace {

// 300 still gives 1 and 2000 still gives 3, so the cases pin both bounds; 1100 and 1650 are
// exactly 2 and 3 times 550.
TEST(LegacyScale, GrowsWithTheWidthBetweenOneAndThree) {
    const struct Case {
        double width;
        double scale;
    } cases[] = {{300, 1}, {550, 1}, {1100, 2}, {1650, 3}, {2000, 3}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.width);
        EXPECT_DOUBLE_EQ(legacyScale(testCase.width), testCase.scale);
    }
    // A default document has no image, so its width is unknown and the result is the scale for
    // 550, which is 1.
    EXPECT_DOUBLE_EQ(ScreenshotDocument{}.legacyScale(), 1) << "an unknown width counts as 550";
    // The extra parentheses stop the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_DOUBLE_EQ((ScreenshotDocument{QImage(1100, 10, QImage::Format_RGB32), {}}.legacyScale()), 2);
}

TEST(EditableAnnotation, CropsAndCutsHaveNone) {
    EXPECT_FALSE(ScreenshotEdit{ScreenshotEdit::Crop{QRectF(0, 0, 5, 5)}}.editableAnnotation(1).has_value());
    EXPECT_FALSE(
        (ScreenshotEdit{ScreenshotEdit::Cut{{ScreenshotCut::Axis::vertical, 1, 2}}}.editableAnnotation(1))
            .has_value());
}

// The annotation edit is returned unchanged even at scale 2; the legacy mask is converted afresh
// on each call, so two calls give different non-null ids but the same Redact kind.
TEST(EditableAnnotation, AnAnnotationKeepsItsIdAndLegacyMarksGetFreshOnes) {
    const ScreenshotAnnotation annotation{QUuid::createUuid(),
                                          {ScreenshotAnnotation::Redact{QRectF(1, 2, 3, 4)}}};
    EXPECT_EQ(ScreenshotEdit{ScreenshotEdit::Annotation{annotation}}.editableAnnotation(2), annotation);

    const ScreenshotEdit mask{ScreenshotEdit::Mask{QRectF(1, 2, 3, 4)}};
    const auto first = mask.editableAnnotation(1);
    const auto second = mask.editableAnnotation(1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_FALSE(first->id.isNull());
    EXPECT_EQ(first->kind, ScreenshotAnnotation::Kind{ScreenshotAnnotation::Redact{QRectF(1, 2, 3, 4)}});
}

// Only scale 2 is checked: the arrow comes out red, width 10 and outlined, and the step red at
// size 64, each with no pointer or link.
TEST(EditableAnnotation, LegacyMarksTakeTheStyleTheyWereDrawnWith) {
    const double scale = 2;
    const auto arrow =
        ScreenshotEdit{ScreenshotEdit::Arrow{QPointF(1, 2), QPointF(3, 4)}}.editableAnnotation(scale);
    ASSERT_TRUE(arrow);
    const ScreenshotAnnotation::Arrow expectedArrow{
        QPointF(1, 2), QPointF(3, 4), std::nullopt, {AnnotationColor::red, 10, true}};
    EXPECT_EQ(arrow->kind, ScreenshotAnnotation::Kind{expectedArrow});

    const auto step = ScreenshotEdit{ScreenshotEdit::Step{QPointF(5, 6), 9}}.editableAnnotation(scale);
    ASSERT_TRUE(step);
    const ScreenshotAnnotation::Step expectedStep{
        QPointF(5, 6), 9, std::nullopt, QString(), {AnnotationColor::red, 64}};
    EXPECT_EQ(step->kind, ScreenshotAnnotation::Kind{expectedStep});
}

// The frame is 12 * scale plus the rendered text width plus 1, rounded up; at scale 2.5 the fixed
// part is 31 before the text width is added. The empty string checks that the height still covers
// the font size plus both paddings.
TEST(EditableAnnotation, ALegacyLabelBecomesABoxAsWideAsItsOldFill) {
    const struct Case {
        QString value;
        double scale;
    } cases[] = {
        {QStringLiteral("Click here"), 1}, {QStringLiteral("Wider at scale 2.5"), 2.5}, {QString(), 1}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.value.toStdString());
        const auto converted =
            ScreenshotEdit{ScreenshotEdit::Text{QPointF(7, 8), testCase.value}}.editableAnnotation(
                testCase.scale);
        ASSERT_TRUE(converted);
        // std::get throws if the kind is not Text, which fails the test instead of reading a wrong
        // alternative.
        const auto& text = std::get<ScreenshotAnnotation::Text>(converted->kind.value);
        const TextStyle style{AnnotationColor::white, 22 * testCase.scale, TextBackground::accent,
                              TextPreset::label};
        EXPECT_EQ(text.style, style);
        EXPECT_EQ(text.value, testCase.value);
        EXPECT_FALSE(text.pointer.has_value());
        const double textWidth = lineBounds(annotationText(testCase.value, style.size, Qt::white)).width;
        EXPECT_EQ(text.frame.topLeft(), QPointF(7, 8));
        EXPECT_EQ(text.frame.width(), std::ceil(12 * testCase.scale + textWidth + 1));
        EXPECT_EQ(text.frame.height(), style.fittedHeight(testCase.value, text.frame.width()));
        EXPECT_GE(text.frame.height(), style.size + 2 * style.padding());
    }
}

} // namespace
} // namespace Ferrowind

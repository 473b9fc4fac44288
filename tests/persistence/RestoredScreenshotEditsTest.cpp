/*
 * Checks how RestoredScreenshotEdits::from turns a capture's parts and its stored recovery
 * metadata into per-part edits, an undo history and corrected text lines. The first test starts
 * from metadata that already holds a history and corrections, then removes the history so one must
 * be built. The second builds older-style metadata by hand, with plain text, mask and crop edits,
 * and checks their conversion to annotations and the move of corrected lines out of the crop's
 * space. Both tests use partsOfWidth, because the part width sets the scale of converted marks.
 */
#include "RecoveryCaptures.h"

#include <persistence/RestoredScreenshotEdits.h>

#include <gtest/gtest.h>

namespace Ferrowind::Testing {
namespace {

using Line = ScreenshotText::Line;

// Builds `parts` image parts, each `width` by 400 pixels, with a pattern chosen by the part's
// index.
CapturedScreenshot partsOfWidth(int width, int parts) {
    CapturedScreenshot screenshot;
    for (int part = 0; part < parts; ++part) {
        screenshot.parts.push_back({CapturedPart::Image{patternImage(width, 400, part)}});
    }
    return screenshot;
}

TEST(RestoredScreenshotEditsTest, ACurrentCopyIsInstalledAsStoredAndAMissingHistoryIsBuiltFromTheEdits) {
    CaptureRecoveryMetadata metadata = knownCapture(1, 0).metadata;
    metadata.edits[1] = {};
    const auto restored = RestoredScreenshotEdits::from(partsOfWidth(240, 3), metadata);
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->edits.contains(1)) << "an empty list is no edits";
    EXPECT_EQ(restored->history, *metadata.editHistory);
    EXPECT_EQ(restored->corrections, *metadata.sourceCorrections);

    // With no stored history, the restore must build one. selectedPart 0 makes it the history of
    // part 0, matched against forLegacyEdits with the same index.
    metadata.editHistory.reset();
    metadata.selectedPart = 0;
    const auto built = RestoredScreenshotEdits::from(partsOfWidth(240, 3), metadata);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->history, ScreenshotEditHistory::forLegacyEdits(built->edits, 0));
    EXPECT_EQ(built->history.undoStack.size(), 2u) << "one state per edit of the shown part";
}

TEST(RestoredScreenshotEditsTest, AnOlderCopyGetsEditableMarksSizedForItsPartAndCorrectionsInSourceSpace) {
    CaptureRecoveryMetadata metadata;
    metadata.id = QUuid::createUuid();
    metadata.partCount = 2;
    metadata.selectedPart = 1;
    const ScreenshotEdit text{ScreenshotEdit::Text{QPointF(20, 30), QStringLiteral("Note")}};
    const ScreenshotEdit mask{ScreenshotEdit::Mask{QRectF(5, 5, 40, 10)}};
    const ScreenshotEdit crop{ScreenshotEdit::Crop{QRectF(100, 50, 900, 300)}};
    metadata.edits = {{1, {crop, text, mask}}};
    // Corrected lines were kept in the cropped image's space; a line reaching past the crop is lost.
    const Line inside{QStringLiteral("fixed"), QRectF(10, 20, 50, 12), 0.4f, QStringLiteral("f1xed"),
                      std::nullopt};
    const Line pastTheEdge{QStringLiteral("edge"), QRectF(880, 20, 50, 12), 0.4f, QStringLiteral("edqe"),
                           std::nullopt};
    const Line uncorrected{QStringLiteral("plain"), QRectF(10, 60, 50, 12), 0.9f, std::nullopt, std::nullopt};
    metadata.correctedText = {{1, {inside, pastTheEdge, uncorrected}}};

    // Parts 2000 pixels wide set the scale at which the older text mark is converted, so its size
    // of 22 is expected to become 66.
    const auto restored = RestoredScreenshotEdits::from(partsOfWidth(2000, 2), metadata);
    ASSERT_TRUE(restored);
    const std::vector<ScreenshotEdit>& edits = restored->edits.at(1);
    ASSERT_EQ(edits.size(), 3u);
    // The crop stays a crop edit, while the text and the mask become annotations; the mask becomes
    // a Redact of the same rectangle.
    EXPECT_EQ(edits[0], crop);
    const auto& converted = std::get<ScreenshotEdit::Annotation>(edits[1].value).annotation;
    const auto* box = std::get_if<ScreenshotAnnotation::Text>(&converted.kind.value);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->value, "Note");
    EXPECT_DOUBLE_EQ(box->style.size, 22 * 3) << "a 2000-pixel part draws older marks at 3 times";
    const auto& redaction = std::get<ScreenshotEdit::Annotation>(edits[2].value).annotation;
    EXPECT_EQ(redaction.kind.value,
              ScreenshotAnnotation::Kind{ScreenshotAnnotation::Redact{QRectF(5, 5, 40, 10)}}.value);

    // The line inside the crop is shifted by the crop's origin (100, 50), so (10, 20) becomes
    // (110, 70). The line at x 880 is 50 wide and ends at 930, past the crop's width of 900, so it
    // is dropped. The uncorrected line is not among the corrections either.
    Line moved = inside;
    moved.bounds = QRectF(110, 70, 50, 12);
    EXPECT_EQ(restored->corrections, (PartLines{{1, {moved}}}));
    // Part 1 is the selected part, so its three edits give three undo states.
    EXPECT_EQ(restored->history.undoStack.size(), 3u);
}

} // namespace
} // namespace Ferrowind::Testing

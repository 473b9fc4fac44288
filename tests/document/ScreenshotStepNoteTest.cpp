/*
 * Tests how step badges with note text become a list of published notes. stepNotes reads one
 * part's edits at a given pixel size and optional part number. captureStepNotes gathers the notes
 * of a whole capture, using a callback that supplies each part's size. Small builders create step,
 * redaction, cut and crop edits, so each table case can state whether a note survives the edits
 * listed with it. The cases fix which badges count as visible, that notes are ordered by step
 * number with ties kept in list order, and that one failed size read fails the whole list.
 */
#include <document/ScreenshotStepNote.h>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

// Every part in these tests has this size, so the crops, cuts and positions below stay inside a
// 200 by 200 image.
const QSize partSize(200, 200);

// Builds a red step badge with a fresh id, no series and the given note; the default size of 20 is
// what the first test's geometry relies on.
ScreenshotEdit stepEdit(QPointF at, int number, QString note, double size = 20) {
    return {ScreenshotEdit::Annotation{
        {QUuid::createUuid(),
         {ScreenshotAnnotation::Step{
             at, number, std::nullopt, std::move(note), {AnnotationColor::red, size}}}}}};
}

ScreenshotEdit redactEdit(QRectF rect) {
    return {ScreenshotEdit::Annotation{{QUuid::createUuid(), {ScreenshotAnnotation::Redact{rect}}}}};
}

// Removes the rows from start to end; the cases show that a badge centred exactly on end is still
// kept.
ScreenshotEdit cutRows(double start, double end) {
    return {ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, start, end}}};
}

ScreenshotEdit cropTo(QRectF rect) {
    return {ScreenshotEdit::Crop{rect}};
}

// Reduces notes to their numbers so a failed comparison prints a short list.
std::vector<int> numbersOf(const std::vector<ScreenshotStepNote>& notes) {
    std::vector<int> numbers;
    for (const ScreenshotStepNote& note : notes) {
        numbers.push_back(note.number);
    }
    return numbers;
}

TEST(ScreenshotStepNote, ANoteIsPublishedOnlyForAVisibleBadgeWithText) {
    const QString note = QStringLiteral("Open the menu");
    // A badge of size 20 at (50, 50) covers the square from 40 to 60 on both axes.
    const struct Case {
        const char* name;
        std::vector<ScreenshotEdit> edits;
        bool published;
    } cases[] = {
        {"plain", {stepEdit(QPointF(50, 50), 1, note)}, true},
        {"blank note", {stepEdit(QPointF(50, 50), 1, QStringLiteral(" \n\t "))}, false},
        {"empty note", {stepEdit(QPointF(50, 50), 1, QString())}, false},
        {"centre cut away", {stepEdit(QPointF(50, 50), 1, note), cutRows(45, 55)}, false},
        {"centre on the first kept row", {stepEdit(QPointF(50, 55), 1, note), cutRows(45, 55)}, true},
        {"centre cropped away", {stepEdit(QPointF(50, 50), 1, note), cropTo(QRectF(60, 0, 100, 200))}, false},
        {"centre on the crop's far edge",
         {stepEdit(QPointF(50, 50), 1, note), cropTo(QRectF(0, 0, 50, 50))},
         true},
        {"redaction over the badge's corner",
         {stepEdit(QPointF(50, 50), 1, note), redactEdit(QRectF(58, 58, 5, 5))},
         false},
        {"redaction beside the badge",
         {stepEdit(QPointF(50, 50), 1, note), redactEdit(QRectF(61, 40, 5, 5))},
         true},
        {"redaction touching the badge's edge",
         {stepEdit(QPointF(50, 50), 1, note), redactEdit(QRectF(60, 40, 5, 5))},
         false},
        {"redaction expanded to whole pixels",
         {stepEdit(QPointF(50, 50), 1, note), redactEdit(QRectF(60.5, 40, 5, 5))},
         false},
        {"legacy mask over the badge",
         {stepEdit(QPointF(50, 50), 1, note), {ScreenshotEdit::Mask{QRectF(45, 45, 2, 2)}}},
         false},
        {"a wide number widens the badge",
         {stepEdit(QPointF(50, 50), 100, note), redactEdit(QRectF(63, 50, 5, 5))},
         false},
        {"a narrow number does not",
         {stepEdit(QPointF(50, 50), 1, note), redactEdit(QRectF(63, 50, 5, 5))},
         true},
        {"a badge of size zero inside a redaction",
         {stepEdit(QPointF(50, 50), 1, note, 0), redactEdit(QRectF(40, 40, 20, 20))},
         false},
        {"redaction moved under the badge by the crop",
         {stepEdit(QPointF(150, 150), 1, note), cropTo(QRectF(100, 100, 100, 100)),
          redactEdit(QRectF(145, 145, 10, 10))},
         false},
        {"redaction under the badge's source position only",
         {stepEdit(QPointF(150, 150), 1, note), cropTo(QRectF(100, 100, 100, 100)),
          redactEdit(QRectF(45, 45, 10, 10))},
         true},
        {"redaction removed by a cut",
         {stepEdit(QPointF(50, 50), 1, note), redactEdit(QRectF(40, 100, 20, 20)), cutRows(90, 130)},
         true},
    };
    // SCOPED_TRACE adds the case name to any failure reported inside this loop iteration.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The third argument is the part number copied into each note; none is given here.
        const std::vector<ScreenshotStepNote> notes = stepNotes(testCase.edits, partSize, std::nullopt);
        EXPECT_EQ(notes.size(), testCase.published ? 1U : 0U);
    }
}

TEST(ScreenshotStepNote, NotesKeepTheirTextAndFollowTheNumbers) {
    // The leading spaces and trailing line break must come through unchanged; only a note that is
    // entirely blank is dropped.
    const QString spaced = QStringLiteral("  Click “Save”\n");
    // The list holds unsorted numbers, a repeated 2, a redaction far from every badge, and a plain
    // step edit with no note. The expected result drops the plain step, sorts by number, and keeps
    // the two 2s in list order.
    const std::vector<ScreenshotEdit> edits{
        stepEdit(QPointF(10, 10), 3, QStringLiteral("third")),    stepEdit(QPointF(30, 10), 1, spaced),
        stepEdit(QPointF(50, 10), 2, QStringLiteral("second a")), redactEdit(QRectF(150, 150, 10, 10)),
        stepEdit(QPointF(70, 10), 2, QStringLiteral("second b")), {ScreenshotEdit::Step{QPointF(90, 10), 0}},
    };
    const std::vector<ScreenshotStepNote> notes = stepNotes(edits, partSize, 4);
    const std::vector<ScreenshotStepNote> expected{{1, spaced, 4},
                                                   {2, QStringLiteral("second a"), 4},
                                                   {2, QStringLiteral("second b"), 4},
                                                   {3, QStringLiteral("third"), 4}};
    EXPECT_EQ(notes, expected);
}

TEST(ScreenshotStepNote, ACaptureListsItsPartsInOrderAndNumbersThemFromOne) {
    // Part 1 has no step and part 7 lies beyond the capture's three parts, so neither adds a note.
    // Notes of parts 0 and 2 come out by part and then by number, labelled with part numbers
    // counted from 1 (parts 0 and 2 become 1 and 3).
    const PartEdits partEdits{
        {0,
         {stepEdit(QPointF(10, 10), 2, QStringLiteral("b")),
          stepEdit(QPointF(30, 10), 1, QStringLiteral("a"))}},
        {1, {redactEdit(QRectF(0, 0, 5, 5))}},
        {2, {stepEdit(QPointF(10, 10), 3, QStringLiteral("c"))}},
        {7, {stepEdit(QPointF(10, 10), 9, QStringLiteral("beyond the last part"))}},
    };
    std::vector<int> sizesRead;
    // Records each part whose size was requested, to check that sizes are read only where notes
    // can come from.
    const auto sizeOf = [&](int part) -> Expected<QSize, QString> {
        sizesRead.push_back(part);
        return partSize;
    };
    // 3 is the number of parts in the capture, which is why part 7 is ignored.
    const auto notes = captureStepNotes<QString>(3, partEdits, sizeOf);
    ASSERT_TRUE(notes);
    const std::vector<ScreenshotStepNote> expected{
        {1, QStringLiteral("a"), 1}, {2, QStringLiteral("b"), 1}, {3, QStringLiteral("c"), 3}};
    EXPECT_EQ(*notes, expected);
    EXPECT_EQ(sizesRead, (std::vector<int>{0, 2})) << "parts without steps need no pixel size";

    const auto single =
        captureStepNotes<QString>(1, {{0, {stepEdit(QPointF(10, 10), 1, QStringLiteral("a"))}}}, sizeOf);
    ASSERT_TRUE(single);
    EXPECT_EQ(numbersOf(*single), std::vector<int>{1});
    EXPECT_FALSE(single->front().part.has_value()) << "a capture of one part numbers no parts";
}

TEST(ScreenshotStepNote, AnUnreadablePartFailsTheWholeList) {
    const PartEdits partEdits{{0, {stepEdit(QPointF(10, 10), 1, QStringLiteral("a"))}},
                              {1, {stepEdit(QPointF(10, 10), 2, QStringLiteral("b"))}}};
    // The callback fails only for part 1, yet the result is that error rather than the notes
    // already found for part 0.
    const auto notes = captureStepNotes<QString>(2, partEdits, [](int part) -> Expected<QSize, QString> {
        if (part == 1) {
            return unexpected(QStringLiteral("unreadable"));
        }
        return partSize;
    });
    ASSERT_FALSE(notes);
    EXPECT_EQ(notes.error(), QStringLiteral("unreadable"));
}

} // namespace
} // namespace Ferrowind

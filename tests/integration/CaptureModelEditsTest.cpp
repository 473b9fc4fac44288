/*
 * Tests how a capture model applies, undoes and redoes edits to the parts of a finished
 * screenshot. The fixture puts a generated page in a fake browser, captures it into one or three
 * parts and shows them in the preview. It then counts queued recovery writes and preview changes
 * through the model's signals. Each test calls model methods, then `settle()` so background
 * renders finish. It then compares `partEdits()`, the undo and redo stacks and the preview with a
 * separate render of the expected edits by `ScreenshotDocument`. Steps in a series are numbered
 * across parts; steps without a series are numbered within their own part.
 */
#include <support/CaptureModelFixture.h>

#include <support/SyntheticPage.h>

#include <limits>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// The browser's screen rectangle; the capture area below starts 100 pixels into it (140 − 40) and
// spans its full height.
const QRect browserBounds(40, 100, 1200, 300);
/// 200 columns of the browser, its full height: a part of the capture is 200 × 300 pixels.
const QRectF captureArea(140, 100, 200, 300);
// A fixed series id, so steps placed in different parts can be checked as one numbering sequence.
const QUuid seriesA = QUuid::fromString(QStringLiteral("A0B1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D"));

// Each helper call draws a new random id, so two annotations built with the same geometry stay
// distinct and can be found by id.
ScreenshotAnnotation redaction(QRectF rect) {
    return {QUuid::createUuid(), {ScreenshotAnnotation::Redact{rect}}};
}

ScreenshotAnnotation arrow(QPointF from, QPointF to) {
    return {QUuid::createUuid(), {ScreenshotAnnotation::Arrow{from, to, std::nullopt, {}}}};
}

// Without a series the step belongs to the default sequence, which the tests show is numbered
// separately in each part.
ScreenshotAnnotation step(int number, std::optional<QUuid> series = std::nullopt, QPointF at = {50, 50}) {
    return {QUuid::createUuid(), {ScreenshotAnnotation::Step{at, number, series, QString(), {}}}};
}

ScreenshotEdit edit(const ScreenshotAnnotation& annotation) {
    return {ScreenshotEdit::Annotation{annotation}};
}

// A horizontal cut removes the rows from `start` to `end`, given in the part's uncut coordinates
// (see the refusal test, where a crop over rows 10–90 lies wholly inside an earlier 0–100 cut).
ScreenshotEdit cutRows(double start, double end) {
    return {ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, start, end}}};
}

ScreenshotEdit cropTo(QRectF rect) {
    return {ScreenshotEdit::Crop{rect}};
}

/// The numbers of a part's steps of one series, in list order.
std::vector<int> stepNumbers(const PartEdits& edits, int part, const std::optional<QUuid>& series) {
    std::vector<int> numbers;
    // Non-annotation edits and non-step annotations are skipped; comparing the optionals means
    // `std::nullopt` selects only the default sequence, never a named series.
    for (const ScreenshotEdit& edit : editsOfPart(edits, part)) {
        const auto* annotation = std::get_if<ScreenshotEdit::Annotation>(&edit.value);
        const auto* payload =
            annotation ? std::get_if<ScreenshotAnnotation::Step>(&annotation->annotation.kind.value)
                       : nullptr;
        if (payload && payload->series == series) {
            numbers.push_back(payload->number);
        }
    }
    return numbers;
}

// Both sides are converted to one pixel format, so a comparison fails on different pixels and not
// on how each image happened to be stored.
QImage rgbx(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGBX8888);
}

/// A capture of a generated page shown in the preview, and a record of what the controller announced.
class CaptureEditsTest : public CaptureModelFixture {
protected:
    // `m_page` is a member initializer, so it is built before this body hands it to the browser.
    CaptureEditsTest() { addBrowser(browserBounds, m_page); }

    /// Captures the visible area into one part and shows it.
    void showOnePart(const QRectF& area = captureArea) {
        // `watch()` needs the model made here, and it must run before the capture so the write of
        // the shown capture is counted.
        makeModel();
        watch();
        startCaptureWithFirstFrame(area);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview);
        // `std::exchange` also resets the counter to zero, so a test's later counts cover only its
        // own edits.
        EXPECT_EQ(std::exchange(m_recoveryRequests, 0), 1) << "the capture shown is written once";
    }

    /// Captures the whole page into three parts of at most 600 rows and shows the first.
    void showThreeParts() {
        // With parts of at most 600 rows, `fillParts(2)` fills two parts; Auto-scroll and six
        // seconds of advanced time carry the capture through the rest of the page into a third
        // part before `finish()`.
        makeModel(600);
        watch();
        startCaptureWithFirstFrame(captureArea);
        fillParts(2);
        if (!model().isAutoScrolling()) { // a new part goes on with Auto-scroll
            model().toggleAutoScroll();
        }
        advance(6s);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview);
        ASSERT_EQ(model().capturedScreenshot()->parts.size(), 3u);
        EXPECT_EQ(std::exchange(m_recoveryRequests, 0), 1) << "the capture shown is written once";
    }

    /// Keeps the last capture, and counts the writes of its recovery copy as they are queued.
    void watch() {
        model().setRecoveryEnabled(true);
        QObject::connect(m_model.get(), &CaptureModel::pendingRecoveryWritesChanged, [this] {
            // Only a rise in pending writes is counted: a drop means a write completed, so each
            // queued write counts once even when several overlap.
            if (model().pendingRecoveryWrites() > m_pendingWrites) {
                ++m_recoveryRequests;
            }
            m_pendingWrites = model().pendingRecoveryWrites();
        });
        // Lets a test show that an undo in a part that is not shown leaves the preview untouched.
        QObject::connect(m_model.get(), &CaptureModel::previewChanged, [this] { ++m_previewChanges; });
    }

    /// Shows another part and waits for it.
    void select(int part) {
        // The part loads in the background; the assertion after `settle()` checks the selection
        // took effect.
        model().selectPart(part);
        settle();
        ASSERT_EQ(model().selectedPartIndex(), part);
    }

    /// The shown part as it must look with `edits`.
    QImage expectedPreview(const std::vector<ScreenshotEdit>& edits) {
        // Reloads the stored source of the shown part and renders it with `edits`, apart from the
        // model, so the model's preview is checked against an independent result.
        const QImage source =
            *model().capturedScreenshot()->parts[std::size_t(model().selectedPartIndex())].loadImage();
        return rgbx(*ScreenshotDocument{source, edits}.render());
    }

    const PixelFrame m_page = makePage(1200, 1500, 3);
    // Recovery writes queued since the last reset by `std::exchange`.
    int m_recoveryRequests = 0;
    // The last seen pending-write count, which lets the handler tell a new write from a finished
    // one.
    int m_pendingWrites = 0;
    int m_previewChanges = 0;
};

} // namespace

TEST_F(CaptureEditsTest, ApplyUndoAndRedoWalkThroughWholeStates) {
    showOnePart();
    const ScreenshotEdit a = edit(redaction(QRectF(10, 10, 50, 20)));
    const ScreenshotEdit b = edit(arrow(QPointF(20, 200), QPointF(120, 100)));
    const ScreenshotEdit c = edit(redaction(QRectF(100, 250, 30, 30)));
    std::vector<PartEdits> seen{model().partEdits()};
    // Snapshots the edits after each step and checks that the preview matches a fresh render of
    // exactly those edits.
    const auto record = [&] {
        settle();
        seen.push_back(model().partEdits());
        EXPECT_EQ(rgbx(model().preview()), expectedPreview(editsOfPart(model().partEdits(), 0)));
    };
    model().apply(a);
    record();
    model().apply(b);
    record();
    model().undoEdit();
    record();
    model().undoEdit();
    record();
    model().redoEdit();
    record();
    // Trace: start {}, apply a → {a}, apply b → {a, b}, undo → {a}, undo → {}, redo → {a}.
    const std::vector<PartEdits> expected{{}, {{0, {a}}}, {{0, {a, b}}}, {{0, {a}}}, {}, {{0, {a}}}};
    EXPECT_EQ(seen, expected);
    // After that redo, the one state left to redo is {a, b}.
    EXPECT_EQ(model().editHistory().redoStack, (std::vector<PartEdits>{{{0, {a, b}}}}));
    EXPECT_EQ(model().annotations(),
              (std::vector<ScreenshotAnnotation>{std::get<ScreenshotEdit::Annotation>(a.value).annotation}));

    // A new edit after undoing clears the redo stack, and the undo stack holds the states before
    // each remaining install: {} and {a}.
    model().apply(c);
    settle();
    EXPECT_TRUE(model().editHistory().redoStack.empty());
    EXPECT_EQ(model().editHistory().undoStack, (std::vector<PartEdits>{{}, {{0, {a}}}}));
    // Apply, apply, undo, undo and redo above are five installs, and applying c is the sixth.
    EXPECT_EQ(m_recoveryRequests, 6) << "one write for every install";
}

TEST_F(CaptureEditsTest, AnInstallRenewsTheTextRevisionAndTheShownGeometryOnlyWhenItMoves) {
    showOnePart();
    const struct Case {
        const char* name;
        ScreenshotEdit edit;
        bool geometryChanges;
    } cases[] = {
        {"annotation", edit(redaction(QRectF(5, 5, 10, 10))), false},
        {"cut", cutRows(100, 150), true},
        {"crop", cropTo(QRectF(10, 10, 150, 200)), true},
    };
    // The cases run in order on one part, so the cut and the crop build on the edits before them.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QUuid previewID = model().previewID();
        const QUuid textRevision = model().textRevision();
        const int recoveryRequests = m_recoveryRequests;
        model().apply(testCase.edit);
        // The render runs in the background, so right after `apply` the model still reports
        // editing.
        EXPECT_TRUE(model().isEditing()) << "the shown part renders in the background";
        settle();
        EXPECT_FALSE(model().isEditing());
        EXPECT_NE(model().textRevision(), textRevision);
        // Only edits that change the part's geometry (a cut or a crop) give the preview a new id;
        // an annotation keeps it.
        EXPECT_EQ(model().previewID() != previewID, testCase.geometryChanges);
        EXPECT_EQ(m_recoveryRequests, recoveryRequests + 1);
        EXPECT_EQ(model().status(), "");
    }
}

TEST_F(CaptureEditsTest, AMarkOfOlderVersionsIsStoredAsAnAnnotationSizedForThePart) {
    // The area is 1100 wide, and the marks are expected to equal `editableAnnotation(2)`.
    showOnePart(QRectF(60, 100, 1100, 300)); // 1100 pixels wide: legacy marks are drawn twice as large
    const struct Case {
        const char* name;
        ScreenshotEdit edit;
    } cases[] = {
        {"arrow", {ScreenshotEdit::Arrow{QPointF(10, 10), QPointF(200, 100)}}},
        {"step", {ScreenshotEdit::Step{QPointF(300, 50), 4}}},
        {"text", {ScreenshotEdit::Text{QPointF(400, 60), QStringLiteral("Label")}}},
        {"mask", {ScreenshotEdit::Mask{QRectF(500, 70, 40, 20)}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        model().apply(testCase.edit);
        settle();
        // Each older-style mark is appended to part 0 as an annotation edit.
        const ScreenshotEdit& stored = model().partEdits().at(0).back();
        const auto* annotation = std::get_if<ScreenshotEdit::Annotation>(&stored.value);
        ASSERT_NE(annotation, nullptr);
        EXPECT_FALSE(annotation->annotation.id.isNull());
        // The expected annotation is built by the edit's own conversion; its id is copied because
        // the stored one is newly generated.
        ScreenshotAnnotation expected = *testCase.edit.editableAnnotation(2);
        expected.id = annotation->annotation.id;
        EXPECT_EQ(annotation->annotation, expected);
    }

    const ScreenshotEdit cut = cutRows(10, 20);
    model().apply(cut);
    settle();
    EXPECT_EQ(model().partEdits().at(0).back(), cut) << "a cut is stored as it is";
    // The cut added no annotation, so only the four converted marks count.
    EXPECT_EQ(model().annotations().size(), 4u);
}

TEST_F(CaptureEditsTest, ACropIsKeptToWholePixelsInsideTheImageAndAWholeImageCropClearsIt) {
    // The cases below run in order on one model, so each starts from the crop the previous one
    // left.
    showOnePart(); // 200 × 300
    const ScreenshotEdit r = edit(redaction(QRectF(20, 20, 10, 10)));
    model().apply(r);
    settle();
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    // Traces: "fractional" takes 10.5 down to 10 and the right edge 110.5 up to 111, so the width
    // is 101; rows 20.2–120.2 likewise become 20–121. "replaced and clipped" keeps 0–50 of −50–50.
    // Rectangles outside the image or with NaN keep the previous crop. "reversed" normalizes to
    // 150–190 by 260–290. A crop covering the whole image removes the crop edit.
    const struct Case {
        const char* name;
        std::optional<QRectF> rect;
        std::vector<ScreenshotEdit> after;
    } cases[] = {
        {"fractional", QRectF(10.5, 20.2, 100, 100), {r, cropTo(QRectF(10, 20, 101, 101))}},
        {"replaced and clipped", QRectF(-50, -50, 100, 100), {r, cropTo(QRectF(0, 0, 50, 50))}},
        {"entirely outside", QRectF(500, 500, 10, 10), {r, cropTo(QRectF(0, 0, 50, 50))}},
        {"not a number", QRectF(notANumber, 0, 10, 10), {r, cropTo(QRectF(0, 0, 50, 50))}},
        {"reversed", QRectF(190, 290, -40, -30), {r, cropTo(QRectF(150, 260, 40, 30))}},
        {"the whole image", QRectF(-10, -10, 400, 400), {r}},
        {"the whole image again", QRectF(0, 0, 200, 300), {r}},
        {"set", QRectF(0, 0, 100, 100), {r, cropTo(QRectF(0, 0, 100, 100))}},
        {"cleared", std::nullopt, {r}},
        {"cleared again", std::nullopt, {r}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const PartEdits before = model().partEdits();
        const std::size_t undoSteps = model().editHistory().undoStack.size();
        model().setCrop(testCase.rect);
        settle();
        EXPECT_EQ(editsOfPart(model().partEdits(), 0), testCase.after);
        // Refused or no-op requests such as "entirely outside" or "cleared again" leave the edits
        // as they were, so they add no undo step.
        const bool changed = model().partEdits() != before;
        EXPECT_EQ(model().editHistory().undoStack.size(), undoSteps + (changed ? 1 : 0))
            << "only a change is recorded";
    }

    model().apply(cropTo(QRectF(0, 0, 50, 60)));
    settle();
    EXPECT_EQ(editsOfPart(model().partEdits(), 0),
              (std::vector<ScreenshotEdit>{r, cropTo(QRectF(0, 0, 50, 60))}))
        << "an applied crop is set as the crop";
    // The preview takes the crop's pixel size.
    EXPECT_EQ(model().preview().size(), QSize(50, 60));
}

TEST_F(CaptureEditsTest, EditsThatLeaveNoPixelAreRefused) {
    showOnePart();
    // After this cut, rows 100–300 of the 300 are left.
    model().apply(cutRows(0, 100));
    settle();
    const PartEdits kept = model().partEdits();
    const QImage preview = model().preview();
    const struct Case {
        const char* name;
        ScreenshotEdit edit;
    } cases[] = {
        {"a cut over every remaining row", cutRows(90, 310)},
        {"a cut over every column", {ScreenshotEdit::Cut{{ScreenshotCut::Axis::vertical, -5, 205}}}},
        {"a crop over the rows already cut", cropTo(QRectF(0, 10, 200, 80))},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        model().apply(testCase.edit);
        // The refusal is decided at once, so no background render is started.
        EXPECT_FALSE(model().isEditing());
        settle();
        EXPECT_EQ(model().status(), "Keep at least one pixel of the screenshot");
        EXPECT_EQ(model().partEdits(), kept);
        // The one undo step is the first cut; refused edits add none.
        EXPECT_EQ(model().editHistory().undoStack.size(), 1u);
        EXPECT_EQ(model().preview(), preview);
    }
    // An undo is also an install, so it clears the refusal status.
    model().undoEdit();
    settle();
    EXPECT_EQ(model().status(), "") << "the next install clears the refusal";
    EXPECT_TRUE(model().partEdits().empty());
}

TEST_F(CaptureEditsTest, ReplacingAndDeletingFindAnnotationsByIdInTheShownPart) {
    showOnePart();
    const ScreenshotAnnotation first = redaction(QRectF(10, 10, 20, 20));
    const ScreenshotAnnotation second = arrow(QPointF(0, 0), QPointF(50, 50));
    model().apply(edit(first));
    settle();
    model().apply(edit(second));
    settle();
    ASSERT_EQ(model().partEdits(), (PartEdits{{0, {edit(first), edit(second)}}}));
    // Same id, new geometry: the replacement takes the original's place in the list.
    const ScreenshotAnnotation moved{first.id, {ScreenshotAnnotation::Redact{QRectF(100, 100, 20, 20)}}};
    model().replaceAnnotation(moved);
    settle();
    EXPECT_EQ(model().partEdits(), (PartEdits{{0, {edit(moved), edit(second)}}}))
        << "the drawing order stays";

    model().undoEdit();
    settle();
    const ScreenshotEditHistory history = model().editHistory();
    ASSERT_EQ(history.redoStack.size(), 1u);
    // Each call here is a no-op: the annotation is unchanged, the id is new, or no annotation has
    // that id. The history, with its redo step, must stay as it was.
    model().replaceAnnotation(first); // the same as the annotation already there
    model().replaceAnnotation(redaction(QRectF(0, 0, 5, 5)));
    model().deleteAnnotation(QUuid::createUuid());
    settle();
    EXPECT_EQ(model().editHistory(), history) << "no change, so no undo step, and redo still possible";

    model().deleteAnnotation(first.id);
    settle();
    EXPECT_EQ(model().partEdits(), (PartEdits{{0, {edit(second)}}}));
    model().deleteAnnotation(second.id);
    settle();
    // Deleting the last edit of a part removes the part's entry from `partEdits()`, not just its
    // contents.
    EXPECT_TRUE(model().partEdits().empty()) << "a part whose last edit goes has no list";
    EXPECT_TRUE(model().annotations().empty());
}

TEST_F(CaptureEditsTest, EditsAskedForWhileOneRendersWaitForItInOrder) {
    showOnePart();
    const ScreenshotEdit first = edit(redaction(QRectF(10, 10, 20, 20)));
    const ScreenshotEdit second = edit(redaction(QRectF(50, 50, 20, 20)));
    model().apply(first);
    ASSERT_TRUE(model().isEditing());
    // A quick user: each of these would have been computed from the edits before `first`.
    model().apply(second);
    model().undoEdit();
    model().setCrop(QRectF(0, 0, 40, 40));
    EXPECT_EQ(model().partEdits(), PartEdits{}) << "nothing changes before the render ends";
    settle();
    EXPECT_FALSE(model().isEditing());
    const ScreenshotEdit crop{ScreenshotEdit::Crop{QRectF(0, 0, 40, 40)}};
    EXPECT_EQ(model().partEdits(), (PartEdits{{0, {first, crop}}}));
    // Undo states: {} before `first`, then {first} before `second`; undoing `second` popped
    // {first}, and the crop pushed it back.
    EXPECT_EQ(model().editHistory().undoStack, (std::vector<PartEdits>{{}, {{0, {first}}}}));
    EXPECT_EQ(rgbx(model().preview()), expectedPreview({first, crop}));

    // The two undos remove the crop and then `first`, since each queued call was its own step.
    model().undoEdit();
    model().undoEdit();
    settle();
    EXPECT_EQ(model().partEdits(), PartEdits{}) << "every step of the quick user is one undo step";
    EXPECT_EQ(rgbx(model().preview()), expectedPreview({}));
}

TEST_F(CaptureEditsTest, NothingIsEditedWithoutAPreviewOrWhileCapturing) {
    makeModel();
    watch();
    // No capture is shown yet, so this edit and this crop are dropped.
    model().apply(edit(redaction(QRectF(0, 0, 5, 5))));
    model().setCrop(QRectF(0, 0, 5, 5));
    settle();
    EXPECT_TRUE(model().partEdits().empty()) << "no capture shown";
    EXPECT_TRUE(model().annotations().empty());

    startCaptureWithFirstFrame(captureArea);
    finish();
    EXPECT_EQ(std::exchange(m_recoveryRequests, 0), 1) << "the capture shown is written once";
    // A second capture puts the model back in the capturing phase, where the shown capture's edits
    // are no longer accepted.
    startCaptureWithFirstFrame(captureArea);
    ASSERT_EQ(model().phase(), CapturePhase::capturing);
    model().apply(edit(redaction(QRectF(0, 0, 5, 5))));
    settle();
    EXPECT_TRUE(model().partEdits().empty()) << "a new capture is running";
    EXPECT_EQ(m_recoveryRequests, 0);
}

TEST_F(CaptureEditsTest, UndoRevertsAnotherPartWithoutRenderingTheShownOne) {
    showThreeParts();
    const ScreenshotEdit a = edit(redaction(QRectF(10, 10, 50, 50)));
    const ScreenshotEdit b = cutRows(100, 200);
    model().apply(a);
    settle();

    // Selecting a part starts a background load, and an edit made during the load is dropped.
    model().selectPart(1);
    ASSERT_TRUE(model().isEditing());
    model().apply(b);
    settle();
    ASSERT_EQ(model().selectedPartIndex(), 1);
    EXPECT_EQ(model().partEdits(), (PartEdits{{0, {a}}})) << "no edit while a part loads";
    EXPECT_TRUE(model().annotations().empty());

    const QUuid previewID = model().previewID();
    const QUuid textRevision = model().textRevision();
    const int previewChanges = m_previewChanges;
    // This undoes part 0's redaction while part 1 is shown: the edits change at once and nothing
    // renders, but the text revision is renewed.
    model().undoEdit();
    EXPECT_FALSE(model().isEditing()) << "nothing to render";
    EXPECT_EQ(model().partEdits(), PartEdits{});
    EXPECT_EQ(m_previewChanges, previewChanges) << "the shown part did not change";
    EXPECT_EQ(model().previewID(), previewID);
    EXPECT_NE(model().textRevision(), textRevision);
    model().redoEdit();
    EXPECT_EQ(model().partEdits(), (PartEdits{{0, {a}}}));

    // With part 1 loaded, the cut is accepted now.
    model().apply(b);
    settle();
    EXPECT_EQ(rgbx(model().preview()), expectedPreview({b}));
    select(0);
    EXPECT_EQ(rgbx(model().preview()), expectedPreview({a})) << "a part is shown with its edits";
    EXPECT_EQ(model().annotations(),
              std::vector<ScreenshotAnnotation>{std::get<ScreenshotEdit::Annotation>(a.value).annotation});

    // The two undos remove part 1's cut and then part 0's redaction; the second re-renders the
    // shown part 0 without it.
    model().undoEdit();
    settle();
    model().undoEdit();
    settle();
    EXPECT_EQ(model().partEdits(), PartEdits{});
    EXPECT_EQ(rgbx(model().preview()), expectedPreview({}));
    model().redoEdit();
    settle();
    model().redoEdit();
    settle();
    EXPECT_EQ(model().partEdits(), (PartEdits{{0, {a}}, {1, {b}}}));
    EXPECT_EQ(rgbx(model().preview()), expectedPreview({a}));
}

TEST_F(CaptureEditsTest, StepsRenumberTheirSequenceInTheShownPartOrThroughEveryPart) {
    showThreeParts();
    for (int number = 1; number <= 3; ++number) {
        // The `false` calls number within the shown part; the `true` calls, all in `seriesA`,
        // number across every part.
        model().insertStep(step(number), 1, false);
        settle();
    }
    model().insertStep(step(1, seriesA), 1, true);
    settle();
    select(1);
    model().insertStep(step(1), 1, false);
    settle();
    model().insertStep(step(2, seriesA), 1, true);
    settle();
    select(2);
    model().insertStep(step(3, seriesA), 1, true);
    settle();
    // Inserting number 2 into `seriesA` pushes later numbers up by one: part 1's 2 becomes 3 and
    // part 2's 3 becomes 4. The new step is appended, so part 2 lists [4, 2].
    const ScreenshotAnnotation inserted = step(2, seriesA);
    model().insertStep(inserted, 1, true);
    settle();

    const PartEdits& edits = model().partEdits();
    EXPECT_EQ(stepNumbers(edits, 0, std::nullopt), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(stepNumbers(edits, 1, std::nullopt), std::vector<int>{1}) << "the default sequence is per part";
    EXPECT_EQ(stepNumbers(edits, 0, seriesA), std::vector<int>{1});
    EXPECT_EQ(stepNumbers(edits, 1, seriesA), std::vector<int>{3}) << "shifted by the step put before it";
    EXPECT_EQ(stepNumbers(edits, 2, seriesA), (std::vector<int>{4, 2}));

    // Removing the inserted 2 closes the gap: part 1's 3 becomes 2 and part 2's 4 becomes 3.
    model().deleteAnnotation(inserted.id);
    settle();
    EXPECT_EQ(stepNumbers(model().partEdits(), 1, seriesA), std::vector<int>{2});
    EXPECT_EQ(stepNumbers(model().partEdits(), 2, seriesA), std::vector<int>{3});

    select(0);
    // The second edit of part 0 is its default-sequence step numbered 2.
    const ScreenshotAnnotation second =
        std::get<ScreenshotEdit::Annotation>(model().partEdits().at(0)[1].value).annotation;
    model().deleteAnnotation(second.id);
    settle();
    // Steps 1 and 3 become 1 and 2; part 1's default step and part 0's `seriesA` step keep their
    // numbers.
    EXPECT_EQ(stepNumbers(model().partEdits(), 0, std::nullopt), (std::vector<int>{1, 2}));
    EXPECT_EQ(stepNumbers(model().partEdits(), 1, std::nullopt), std::vector<int>{1})
        << "another part's own sequence";
    EXPECT_EQ(stepNumbers(model().partEdits(), 0, seriesA), std::vector<int>{1});

    model().undoEdit();
    settle();
    EXPECT_EQ(stepNumbers(model().partEdits(), 0, std::nullopt), (std::vector<int>{1, 2, 3}))
        << "one undo brings back the step and the old numbers";
}

TEST_F(CaptureEditsTest, RenumberingASequenceClosesItsGapsInOneUndoableEdit) {
    showThreeParts();
    // Part 0 gets `seriesA` steps 4 and 9 and a default-sequence step 9; part 1 gets `seriesA` 2
    // below.
    for (const ScreenshotAnnotation& each : {step(4, seriesA), step(9, seriesA), step(9)}) {
        model().apply(edit(each));
        settle();
    }
    select(1);
    model().apply(edit(step(2, seriesA)));
    settle();

    // Renumbering `seriesA` from 5 orders its steps by their old numbers across parts: part 1's 2
    // → 5, part 0's 4 → 6 and 9 → 7.
    model().renumberStepSequence(seriesA, 5, true);
    settle();
    EXPECT_EQ(stepNumbers(model().partEdits(), 0, seriesA), (std::vector<int>{6, 7}))
        << "the step of part 2 numbered 2 comes first";
    EXPECT_EQ(stepNumbers(model().partEdits(), 1, seriesA), std::vector<int>{5});
    EXPECT_EQ(stepNumbers(model().partEdits(), 0, std::nullopt), std::vector<int>{9}) << "another sequence";

    model().undoEdit();
    settle();
    EXPECT_EQ(stepNumbers(model().partEdits(), 0, seriesA), (std::vector<int>{4, 9}));
    EXPECT_EQ(stepNumbers(model().partEdits(), 1, seriesA), std::vector<int>{2});
}

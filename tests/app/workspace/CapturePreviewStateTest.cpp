/*
 * Tests CapturePreviewState, the plain state object behind the capture preview, without any
 * widgets. It covers tool choice, confirming crop and cut regions, find, selections, copy rules
 * and which image the canvas shows. Each test builds a State and passes it Capture facts from
 * capture(): the source size, any crop, whether an edit is being applied, and the selected
 * annotation's tool. It then checks the state's fields or the action it returns. The facts are
 * passed into each call, not stored, so one State can be checked against several captures.
 */
#include <app/workspace/CapturePreviewState.h>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

using State = CapturePreviewState;

// Builds capture facts with only the source size set, 400×300 by default, and every other field
// left at its default; tests copy the result and then set crop, isEditing or
// selectedAnnotationTool themselves.
State::Capture capture(QSize size = {400, 300}) {
    State::Capture facts;
    facts.sourceSize = size;
    return facts;
}

// The crop frame is grown outward to whole pixels: the left and top edges round down and the right
// and bottom round up. The draft runs from 10.4 to 110.6 across and 20.6 to 70.6 down, so it
// becomes 10..111 by 20..71, which is 101×51. A frame covering the whole 400×300 source returns
// SetCrop with nullopt, which removes the crop. Confirming a crop always returns to the view tool.
TEST(CapturePreviewStateTest, ConfirmingACropFrameCropsToWholePixelsOrRemovesAWholeImageCrop) {
    State state;
    state.selectTool(ScreenshotTool::crop, capture());
    state.regionDraft = QRectF(10.4, 20.6, 100.2, 50);
    EXPECT_EQ(state.confirmRegion(capture()), State::RegionAction(State::SetCrop{QRectF(10, 20, 101, 51)}));
    EXPECT_EQ(state.tool, ScreenshotTool::view);

    state.selectTool(ScreenshotTool::crop, capture());
    state.regionDraft = QRectF(0, 0, 400, 300);
    EXPECT_EQ(state.confirmRegion(capture()), State::RegionAction(State::SetCrop{std::nullopt}));
}

// Cut bands round outward like crops, so y 10.4 with height 9.8 ends at 20.2 and gives rows
// 10..21. Unlike crop, the cut tool stays active and the draft is cleared, ready for the next
// band.
TEST(CapturePreviewStateTest, ConfirmingACutBandRemovesWholeRowsOrColumnsAndKeepsTheTool) {
    State state;
    state.selectTool(ScreenshotTool::cut, capture());
    state.regionDraft = QRectF(0, 10.4, 400, 9.8);
    EXPECT_EQ(state.confirmRegion(capture()),
              State::RegionAction(State::ApplyCut{{ScreenshotCut::Axis::horizontal, 10, 21}}));
    EXPECT_EQ(state.tool, ScreenshotTool::cut);
    EXPECT_FALSE(state.regionDraft);

    // The axis comes from toolOptions.cutAxis, not from the draft's shape; x 5.5 with width 2 ends
    // at 7.5, so columns 5..8 are cut.
    state.toolOptions.cutAxis = ScreenshotCut::Axis::vertical;
    state.regionDraft = QRectF(5.5, 0, 2, 300);
    EXPECT_EQ(state.confirmRegion(capture()),
              State::RegionAction(State::ApplyCut{{ScreenshotCut::Axis::vertical, 5, 8}}));

    // A band narrower than one pixel gives no action at all, even though rounding outward would
    // have covered one column.
    state.regionDraft = QRectF(5, 0, 0.5, 300);
    EXPECT_EQ(state.confirmRegion(capture()), State::RegionAction(std::monostate{})) << "under one pixel";
}

// Opening crop seeds the draft from the existing crop, and export stays held back while the crop
// tool is open. Cancelling restores view and keeps the committed crop untouched.
TEST(CapturePreviewStateTest, TheCropToolStartsFromTheCurrentCropAndCancellingLeavesIt) {
    State state;
    State::Capture cropped = capture();
    cropped.crop = QRectF(5, 5, 50, 50);
    state.selectTool(ScreenshotTool::crop, cropped);
    EXPECT_EQ(state.regionDraft, cropped.crop);
    EXPECT_TRUE(state.hasPendingOutputEdit()) << "nothing half-edited is exported";
    state.cancelRegion(cropped);
    EXPECT_EQ(state.tool, ScreenshotTool::view);
    EXPECT_FALSE(state.regionDraft);
    EXPECT_FALSE(state.hasPendingOutputEdit());
}

// While an edit is being applied (isEditing), selectTool ignores the request and the tool stays at
// view.
TEST(CapturePreviewStateTest, ChoosingAToolWhileAnEditIsAppliedChangesNothing) {
    State state;
    State::Capture busy = capture();
    busy.isEditing = true;
    state.selectTool(ScreenshotTool::arrow, busy);
    EXPECT_EQ(state.tool, ScreenshotTool::view);
}

// Runs of spaces and newlines collapse to one space and the ends are trimmed, so "  alpha\n\n beta
// \n" becomes "alpha beta". The text selection is used up by this and cleared.
TEST(CapturePreviewStateTest, RedactingSelectedTextStartsTheSearchWithItsWordsOnOneLine) {
    State state;
    state.selectedOCRText = QStringLiteral("  alpha\n\n beta \n");
    state.hasTextSelection = true;
    state.showingFind = true;
    state.selectTool(ScreenshotTool::mask, capture());
    EXPECT_EQ(state.toolOptions.redactQuery, QStringLiteral("alpha beta"));
    EXPECT_FALSE(state.hasTextSelection);
    EXPECT_FALSE(state.selectedOCRText);
    EXPECT_FALSE(state.showingFind) << "an editing tool closes the find bar";
}

// With the review panel showing, choosing an editing tool leaves the find bar open, unlike the
// mask case above.
TEST(CapturePreviewStateTest, TheFindBarStaysOpenWithTheReviewPanel) {
    State state;
    state.showingReview = true;
    state.showingFind = true;
    state.selectTool(ScreenshotTool::arrow, capture());
    EXPECT_TRUE(state.showingFind);
}

// A selection survives when the tool is select or matches the selected annotation's kind; here an
// arrow is selected, so text drops it.
TEST(CapturePreviewStateTest, AnotherToolDropsASelectionOfAnotherKind) {
    State state;
    State::Capture facts = capture();
    facts.selectedAnnotationTool = ScreenshotTool::arrow;
    state.selectedAnnotationID = QUuid::createUuid();
    state.selectTool(ScreenshotTool::select, facts);
    EXPECT_TRUE(state.selectedAnnotationID) << "Select keeps any selection";
    state.selectTool(ScreenshotTool::arrow, facts);
    EXPECT_TRUE(state.selectedAnnotationID) << "the arrow tool keeps a selected arrow";
    state.selectTool(ScreenshotTool::text, facts);
    EXPECT_FALSE(state.selectedAnnotationID);
}

// previewChanged clears the annotation, region and text selections, and raises revealRequest by
// exactly one, so observers can spot a new request by comparing counts.
TEST(CapturePreviewStateTest, ANewPartDropsSelectionsAndAsksForAReveal) {
    State state;
    state.selectedAnnotationID = QUuid::createUuid();
    state.regionDraft = QRectF(0, 0, 5, 5);
    state.hasTextSelection = true;
    const int request = state.revealRequest;
    state.previewChanged();
    EXPECT_FALSE(state.selectedAnnotationID);
    EXPECT_FALSE(state.regionDraft);
    EXPECT_FALSE(state.hasTextSelection);
    EXPECT_EQ(state.revealRequest, request + 1);
}

// leftPreview resets everything: the tool goes back to view, mask previews and panels are dropped,
// and no edit stays pending.
TEST(CapturePreviewStateTest, LeavingThePreviewClosesEverything) {
    State state;
    state.selectTool(ScreenshotTool::mask, capture());
    state.maskPreview[0] = {QRectF(0, 0, 4, 4)};
    state.showingReview = true;
    state.showingFind = true;
    state.annotationFocused = true;
    state.leftPreview();
    EXPECT_EQ(state.tool, ScreenshotTool::view);
    EXPECT_TRUE(state.maskPreview.empty());
    EXPECT_FALSE(state.showingReview || state.showingFind || state.annotationFocused);
    EXPECT_FALSE(state.hasPendingOutputEdit());
}

// Each pass builds a fresh State and sets one flag through a pointer to member, so each flag is
// shown to block the image copy on its own.
TEST(CapturePreviewStateTest, CtrlCCopiesTheImageOnlyWhenNothingElseWantsIt) {
    State state;
    EXPECT_TRUE(state.copiesImageOnCtrlC());
    for (bool State::*flag :
         {&State::hasTextSelection, &State::findFocused, &State::annotationFocused, &State::showingReview}) {
        State other;
        other.*flag = true;
        EXPECT_FALSE(other.copiesImageOnCtrlC());
    }
}

// As the messages show, the arguments read as: has image, already copying, part count, still
// recognising, has text. With three parts the copy is allowed even while recognising and without
// text; with one part it needs recognition finished and some text.
TEST(CapturePreviewStateTest, AllTextCanBeCopiedFromSeveralPartsOrARecognisedOne) {
    EXPECT_TRUE(canCopyAllText(true, false, 3, true, false));
    EXPECT_TRUE(canCopyAllText(true, false, 1, false, true));
    EXPECT_FALSE(canCopyAllText(true, false, 1, true, true)) << "still recognising";
    EXPECT_FALSE(canCopyAllText(true, false, 1, false, false)) << "no text";
    EXPECT_FALSE(canCopyAllText(true, true, 3, false, true)) << "already copying";
    EXPECT_FALSE(canCopyAllText(false, false, 3, false, true)) << "no image";
}

// While a search is running, the status stays empty and moving is refused. In each match the first
// field is the part index, as activeFindMatch shows. Moving wraps around in both directions, and
// the second argument of moveFindSelection and activeFindMatch blocks the call while it is true.
TEST(CapturePreviewStateTest, FindMovesThroughMatchesWrappingAround) {
    State state;
    state.showingFind = true;
    state.findQuery = QStringLiteral("token");
    ASSERT_TRUE(state.beginFind(state.findQuery));
    EXPECT_EQ(state.findStatus(), QString()) << "nothing to say while searching";
    EXPECT_FALSE(state.moveFindSelection(1, false)) << "no moving while searching";
    state.finishFind(
        {CaptureTextMatch{0, {{0, {}}}}, CaptureTextMatch{1, {{1, {}}}}, CaptureTextMatch{1, {{1, {}}}}});
    EXPECT_EQ(state.findStatus(), "1 of 3");
    EXPECT_TRUE(state.moveFindSelection(-1, false));
    EXPECT_EQ(state.findStatus(), "3 of 3") << "Previous on the first wraps to the last";
    EXPECT_TRUE(state.moveFindSelection(1, false));
    EXPECT_EQ(state.findStatus(), "1 of 3") << "Next on the last wraps to the first";
    EXPECT_FALSE(state.moveFindSelection(1, true)) << "not while an edit is applied or saved";
    EXPECT_TRUE(state.activeFindMatch(0, false));
    EXPECT_FALSE(state.activeFindMatch(1, false)) << "the first match is in part 1 only";
    EXPECT_FALSE(state.activeFindMatch(0, true)) << "not while the part's text is read";
}

// An empty result says "No Matches" and a real failure says "Search Unavailable". A failure
// flagged as superseded counts as an empty result. closeFind clears both the query and the
// matches.
TEST(CapturePreviewStateTest, FindSaysWhenNothingMatchesOrTheSearchFailed) {
    State state;
    state.findQuery = QStringLiteral("x");
    state.beginFind(state.findQuery);
    state.finishFind({});
    EXPECT_EQ(state.findStatus(), "No Matches");
    state.beginFind(state.findQuery);
    state.failFind(false);
    EXPECT_EQ(state.findStatus(), "Search Unavailable");
    state.beginFind(state.findQuery);
    state.failFind(true);
    EXPECT_EQ(state.findStatus(), "No Matches") << "a search replaced by a newer one is no failure";
    EXPECT_FALSE(state.beginFind(QString())) << "an empty query searches nothing";
    state.closeFind();
    EXPECT_TRUE(state.findQuery.isEmpty());
    EXPECT_TRUE(state.findMatches.empty());
}

// Each case gives the tool and the kind of the selected annotation, and expects whether the
// background is drawn uncropped (crop) and whether it leaves out the selected annotation
// (omitted). An annotation is left out only when the tool is editing it (select, or the same
// kind), and never for mask. A background is needed exactly when either flag is set.
TEST(CapturePreviewStateTest, TheEditingBackgroundLeavesOutTheAnnotationBeingEdited) {
    const QUuid preview = QUuid::createUuid();
    const QUuid revision = QUuid::createUuid();
    const QUuid selected = QUuid::createUuid();
    struct Case {
        const char* name;
        ScreenshotTool tool;
        std::optional<ScreenshotTool> selectedKind;
        bool crop;
        bool omitted;
    };
    const Case cases[] = {
        {"viewing draws nothing live", ScreenshotTool::view, ScreenshotTool::arrow, false, false},
        {"an arrow being edited", ScreenshotTool::select, ScreenshotTool::arrow, false, true},
        {"a text being edited", ScreenshotTool::text, ScreenshotTool::text, false, true},
        {"a redaction stays in the background", ScreenshotTool::mask, ScreenshotTool::mask, false, false},
        {"cropping shows everything", ScreenshotTool::crop, ScreenshotTool::step, true, false},
        {"nothing selected", ScreenshotTool::arrow, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State state;
        state.tool = c.tool;
        State::Capture facts = capture();
        if (c.selectedKind) {
            state.selectedAnnotationID = selected;
            facts.selectedAnnotationTool = c.selectedKind;
        }
        // The preview and revision ids are only carried into the request here; the later test
        // checks how they are matched.
        const State::EditingBackgroundRequest request = state.backgroundRequest(preview, revision, facts);
        EXPECT_EQ(request.crop, c.crop);
        EXPECT_EQ(request.omitted.has_value(), c.omitted);
        EXPECT_EQ(State::needsEditingBackground(request), c.crop || c.omitted);
    }
}

// displayImage gives the prepared background only when its request matches the current one field
// for field; a new revision makes it stale and yields a null image. Once the tool needs no
// background, the committed image is shown again, even though the request still asks for crop.
TEST(CapturePreviewStateTest, TheCanvasShowsOnlyABackgroundThatAnswersTheCurrentRequest) {
    QImage committed(200, 100, QImage::Format_ARGB32);
    committed.fill(Qt::red);
    QImage whole(400, 300, QImage::Format_ARGB32);
    whole.fill(Qt::blue);
    State state;
    state.tool = ScreenshotTool::crop;
    const State::EditingBackgroundRequest request{QUuid::createUuid(), QUuid::createUuid(), true,
                                                  std::nullopt};
    // A cropped image under the crop tool would put the frame in the wrong place: nothing until the whole
    // one.
    EXPECT_TRUE(state.displayImage(committed, request, capture()).isNull());
    state.editingBackground = State::PreparedEditingBackground{request, whole};
    EXPECT_EQ(state.displayImage(committed, request, capture()), whole);
    State::EditingBackgroundRequest edited = request;
    edited.revision = QUuid::createUuid();
    EXPECT_TRUE(state.displayImage(committed, edited, capture()).isNull())
        << "a stale background is not shown";

    state.tool = ScreenshotTool::arrow;
    EXPECT_EQ(state.displayImage(committed, edited, capture()), committed);
}

// With select and nothing selected, the inspector shows select. With a selection it follows the
// annotation's kind (text here). Any other tool shows itself.
TEST(CapturePreviewStateTest, TheInspectorFollowsTheSelectedAnnotationWithTheSelectTool) {
    State state;
    State::Capture facts = capture();
    facts.selectedAnnotationTool = ScreenshotTool::text;
    state.tool = ScreenshotTool::select;
    EXPECT_EQ(state.inspectorTool(facts), ScreenshotTool::select);
    state.selectedAnnotationID = QUuid::createUuid();
    EXPECT_EQ(state.inspectorTool(facts), ScreenshotTool::text);
    state.tool = ScreenshotTool::arrow;
    EXPECT_EQ(state.inspectorTool(facts), ScreenshotTool::arrow);
}

} // namespace

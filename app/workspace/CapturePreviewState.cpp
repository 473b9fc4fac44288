/*
 * Implements the rules of the workspace's view state: which tool is active, the crop or cut region
 * being drawn, the find bar, the review panel and which background the editing canvas shows.
 * selectTool is the hub; confirmRegion, cancelRegion, toggleReview and selectReviewLine all pass
 * through it, so its clearing rules apply to them too. A search runs as beginFind, then finishFind
 * or failFind. closeFind and leftPreview reset the find and review state at once.
 */
#include "CapturePreviewState.h"

#include <QStringList>

#include <cmath>

namespace Ferrowind {

// The crop tool always counts as an edit in progress, but the cut tool counts only once a region
// has been drawn.
bool CapturePreviewState::hasPendingOutputEdit() const {
    return tool == ScreenshotTool::crop || (tool == ScreenshotTool::cut && regionDraft) ||
           annotationFocused || !maskPreview.empty();
}

// Ctrl+C copies the image only when no text selection, find field, annotation or review panel
// could claim the shortcut.
bool CapturePreviewState::copiesImageOnCtrlC() const {
    return !hasTextSelection && !findFocused && !annotationFocused && !showingReview;
}

// In select mode, a selected annotation whose tool is known makes the inspector show that tool's
// options instead of the select tool's.
ScreenshotTool CapturePreviewState::inspectorTool(const Capture& capture) const {
    if (tool == ScreenshotTool::select && selectedAnnotationID && capture.selectedAnnotationTool) {
        return *capture.selectedAnnotationTool;
    }
    return tool;
}

CapturePreviewState::EditingBackgroundRequest
CapturePreviewState::backgroundRequest(const QUuid& previewID, const QUuid& revision,
                                       const Capture& capture) const {
    // The crop tool asks for the whole uncropped source image.
    EditingBackgroundRequest request{previewID, revision, tool == ScreenshotTool::crop, std::nullopt};
    const bool drawsLive = tool != ScreenshotTool::view && tool != ScreenshotTool::crop;
    // For live-drawing tools, the selected annotation is left out of the background so the editing
    // canvas can draw it on top. Mask annotations stay baked in.
    if (drawsLive && selectedAnnotationID && capture.selectedAnnotationTool &&
        capture.selectedAnnotationTool != ScreenshotTool::mask) {
        request.omitted = selectedAnnotationID;
    }
    return request;
}

bool CapturePreviewState::needsEditingBackground(const EditingBackgroundRequest& request) {
    return request.crop || request.omitted.has_value();
}

QImage CapturePreviewState::displayImage(const QImage& committed, const EditingBackgroundRequest& request,
                                         const Capture& capture) const {
    // A prepared background is used only when it was made for exactly this request, so a stale
    // render is never shown.
    if (editingBackground && editingBackground->request == request) {
        return editingBackground->image;
    }
    // While cropping, a committed image smaller than the source is already cropped. An empty image
    // is returned instead of a wrongly sized one.
    if (tool == ScreenshotTool::crop && committed.size() != capture.sourceSize) {
        return QImage();
    }
    return committed;
}

void CapturePreviewState::selectTool(ScreenshotTool next, const Capture& capture) {
    // Reselecting the current tool, or any switch while the capture is being edited, changes
    // nothing.
    if (next == tool || capture.isEditing) {
        return;
    }
    if (next == ScreenshotTool::mask && selectedOCRText && !selectedOCRText->trimmed().isEmpty()) {
        // Switching to mask with OCR text selected seeds the redaction search with that text.
        toolOptions.redactQuery = redactionQuery(*selectedOCRText);
    }
    tool = next;
    regionDraft = next == ScreenshotTool::crop ? capture.crop : std::nullopt;
    // The annotation selection survives in select mode, or when it was made with the tool being
    // chosen.
    if (next != ScreenshotTool::select && capture.selectedAnnotationTool != next) {
        selectedAnnotationID.reset();
    }
    const bool redactionSelected = selectedAnnotationID && capture.selectedIsRedaction;
    if (next != ScreenshotTool::mask && !redactionSelected) {
        maskPreview.clear();
    }
    // Leaving view mode drops the text selection; the find bar stays only if the review panel
    // needs it.
    if (next != ScreenshotTool::view) {
        hasTextSelection = false;
        selectedOCRText.reset();
        if (!showingReview) {
            closeFind();
        }
    }
}

CapturePreviewState::RegionAction CapturePreviewState::confirmRegion(const Capture& capture) {
    // A draft under one pixel in either dimension yields no action.
    if (!regionDraft || regionDraft->width() < 1 || regionDraft->height() < 1) {
        return std::monostate{};
    }
    const QRectF draft = regionDraft->normalized();
    if (tool == ScreenshotTool::crop) {
        const QRectF whole = QRectF(QRect(QPoint(0, 0), capture.sourceSize));
        // The crop is rounded outward to whole pixels, e.g. (10.4, 5.6)–(100.2, 50.1) becomes (10,
        // 5)–(101, 51).
        const QRectF rect(QPointF(std::floor(draft.left()), std::floor(draft.top())),
                          QPointF(std::ceil(draft.right()), std::ceil(draft.bottom())));
        selectTool(ScreenshotTool::view, capture);
        // A crop covering the whole source is stored as no crop.
        return SetCrop{rect == whole ? std::nullopt : std::optional<QRectF>(rect)};
    }
    if (tool == ScreenshotTool::cut) {
        regionDraft.reset();
        const ScreenshotCut::Axis cutAxis = toolOptions.cutAxis;
        // A vertical cut removes columns, so the draft's horizontal edges give its span, rounded
        // outward like a crop.
        const bool columns = cutAxis == ScreenshotCut::Axis::vertical;
        const double start = std::floor(columns ? draft.left() : draft.top());
        const double end = std::ceil(columns ? draft.right() : draft.bottom());
        return ApplyCut{ScreenshotCut{cutAxis, start, end}};
    }
    return std::monostate{};
}

void CapturePreviewState::cancelRegion(const Capture& capture) {
    regionDraft.reset();
    // Cancelling also leaves the crop and cut tools, returning to view.
    if (tool == ScreenshotTool::crop || tool == ScreenshotTool::cut) {
        selectTool(ScreenshotTool::view, capture);
    }
}

void CapturePreviewState::closeFind() {
    showingFind = false;
    findFocused = false;
    findQuery.clear();
    findMatches.clear();
    findIndex = 0;
    isFinding = false;
    findFailed = false;
    revealingFindMatch = false;
}

// Returns whether a search should run. An empty query ends any pending reveal.
bool CapturePreviewState::beginFind(const QString& query) {
    findMatches.clear();
    findIndex = 0;
    findFailed = false;
    isFinding = !query.isEmpty();
    if (!isFinding) {
        revealingFindMatch = false;
    }
    return isFinding;
}

void CapturePreviewState::finishFind(std::vector<CaptureTextMatch> matches) {
    findMatches = std::move(matches);
    isFinding = false;
}

void CapturePreviewState::failFind(bool cancelled) {
    isFinding = false;
    // A cancelled search shows no error; only a real failure sets findFailed.
    findFailed = !cancelled;
}

bool CapturePreviewState::moveFindSelection(int delta, bool busy) {
    const int count = static_cast<int>(findMatches.size());
    if (count == 0 || isFinding || busy) {
        return false;
    }
    // The index wraps both ways: with 3 matches, index 0 and delta −1 gives ((−1 % 3) + 3) % 3 =
    // 2.
    findIndex = ((findIndex + delta) % count + count) % count;
    return true;
}

QString CapturePreviewState::findStatus() const {
    if (isFinding || findQuery.trimmed().isEmpty()) {
        return {};
    }
    if (findFailed) {
        return QStringLiteral("Search Unavailable");
    }
    if (findMatches.empty()) {
        return QStringLiteral("No Matches");
    }
    // The position is shown one-based, e.g. "2 of 5".
    return QStringLiteral("%1 of %2").arg(findIndex + 1).arg(findMatches.size());
}

std::optional<ScreenshotTextMatch> CapturePreviewState::activeFindMatch(int part,
                                                                        bool recognizingText) const {
    if (!showingFind || isFinding || recognizingText || findIndex < 0 ||
        findIndex >= static_cast<int>(findMatches.size())) {
        return std::nullopt;
    }
    const auto& highlights = findMatches[static_cast<std::size_t>(findIndex)].highlights;
    // Highlights are keyed by part, so a match in another part highlights nothing here.
    const auto found = highlights.find(part);
    return found == highlights.end() ? std::nullopt : std::optional(found->second);
}

void CapturePreviewState::toggleReview(const Capture& capture) {
    if (showingReview) {
        closeReview();
        return;
    }
    // Opening the review switches to view and shows the find bar alongside it.
    selectTool(ScreenshotTool::view, capture);
    showingFind = true;
    showingReview = true;
}

void CapturePreviewState::closeReview() {
    reviewedLine.reset();
    showingReview = false;
    // The find bar stays open after the review closes only if it holds a query.
    if (findQuery.isEmpty()) {
        closeFind();
    }
}

bool CapturePreviewState::selectReviewLine(std::optional<int> index, bool isUserSelection,
                                           const QUuid& previewID, const Capture& capture) {
    // The line is tied to the preview it belongs to. A programmatic selection made during a find
    // reveal is recorded but does not move the view.
    reviewedLine = index ? std::optional(ReviewedLine{previewID, *index}) : std::nullopt;
    if (!index || (!isUserSelection && revealingFindMatch)) {
        return false;
    }
    selectTool(ScreenshotTool::view, capture);
    revealingFindMatch = false;
    ++revealRequest;
    return true;
}

std::optional<int> CapturePreviewState::activeReviewedLine(const QUuid& previewID, int lineCount) const {
    // A line recorded for another preview, or out of range, is ignored.
    if (!showingReview || !reviewedLine || reviewedLine->previewID != previewID || reviewedLine->index < 0 ||
        reviewedLine->index >= lineCount) {
        return std::nullopt;
    }
    return reviewedLine->index;
}

void CapturePreviewState::previewChanged() {
    selectedAnnotationID.reset();
    regionDraft.reset();
    selectedOCRText.reset();
    hasTextSelection = false;
    // Bumping revealRequest asks the canvas to bring the relevant region into view again.
    ++revealRequest;
}

void CapturePreviewState::leftPreview() {
    tool = ScreenshotTool::view;
    selectedAnnotationID.reset();
    regionDraft.reset();
    selectedOCRText.reset();
    maskPreview.clear();
    annotationFocused = false;
    hasTextSelection = false;
    showingReview = false;
    reviewedLine.reset();
    closeFind();
}

bool canCopyAllText(bool canExportImage, bool isCopyingText, int partCount, bool isRecognizingText,
                    bool hasText) {
    // With several parts, copying is offered even while recognition runs or before any text is
    // known.
    return canExportImage && !isCopyingText && (partCount > 1 || (!isRecognizingText && hasText));
}

// Trims each line and joins the non-empty ones with spaces, e.g. "  foo \n\n bar " becomes "foo
// bar".
QString redactionQuery(const QString& selectedText) {
    QStringList pieces;
    for (const QString& line : selectedText.trimmed().split(QLatin1Char('\n'))) {
        const QString piece = line.trimmed();
        if (!piece.isEmpty()) {
            pieces.push_back(piece);
        }
    }
    return pieces.join(QLatin1Char(' '));
}

} // namespace Ferrowind

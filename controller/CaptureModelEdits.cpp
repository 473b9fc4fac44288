/*
 * Edits the preview's annotations and crop per part. Each public operation copies m_partEdits, a
 * map from part index to an edit list, changes the copy for the selected part, and passes it to
 * commitEdits, which records undo history before installEdits. installEdits rejects a result that
 * keeps no pixels, and it renders the shown part in the background only when that part changed.
 * While a render is in flight, waitsForInstall queues further operations and finishInstall replays
 * them in order, so each one sees the edits installed before it.
 */
#include "CaptureModel.h"

#include <document/PixelGeometry.h>
#include <document/ScreenshotStepSequence.h>

namespace Ferrowind {

namespace {

// Points into edit, so it is valid only as long as that edit; it is null for crops and other
// kinds.
const ScreenshotAnnotation* annotationOf(const ScreenshotEdit& edit) {
    const auto* annotation = std::get_if<ScreenshotEdit::Annotation>(&edit.value);
    return annotation ? &annotation->annotation : nullptr;
}

bool isCrop(const ScreenshotEdit& edit) {
    return std::holds_alternative<ScreenshotEdit::Crop>(edit.value);
}

} // namespace

// Annotations of the selected part, in the order they were added; crops are skipped.
std::vector<ScreenshotAnnotation> CaptureModel::annotations() const {
    std::vector<ScreenshotAnnotation> annotations;
    for (const ScreenshotEdit& edit : editsOfPart(m_partEdits, m_selectedPartIndex)) {
        if (const ScreenshotAnnotation* annotation = annotationOf(edit)) {
            annotations.push_back(*annotation);
        }
    }
    return annotations;
}

// A crop goes through setCrop and replaces any earlier crop. Any other edit is appended to the
// selected part.
void CaptureModel::apply(const ScreenshotEdit& edit) {
    if (waitsForInstall([this, edit] { apply(edit); })) {
        return;
    }
    if (const auto* crop = std::get_if<ScreenshotEdit::Crop>(&edit.value)) {
        setCrop(crop->rect);
        return;
    }
    // Marks of older versions are stored as the annotations they look like, so that they can be edited.
    const double scale = ScreenshotDocument{m_shownOriginal, {}}.legacyScale();
    const std::optional<ScreenshotAnnotation> converted = edit.editableAnnotation(scale);
    PartEdits edits = m_partEdits;
    edits[m_selectedPartIndex].push_back(converted ? ScreenshotEdit{ScreenshotEdit::Annotation{*converted}}
                                                   : edit);
    commitEdits(edits);
}

// nullopt removes the crop. Otherwise the rect is expanded to whole pixels and clipped to the
// image, so one that runs past the right edge ends at the image width. A clipped rect that
// isUsable rejects leaves the old crop in place, because the function returns before commitEdits.
// All crops are erased first, so a part holds at most one crop.
void CaptureModel::setCrop(const std::optional<QRectF>& rect) {
    if (waitsForInstall([this, rect] { setCrop(rect); })) {
        return;
    }
    if (m_shownOriginal.isNull()) {
        return;
    }
    std::vector<ScreenshotEdit> list = editsOfPart(m_partEdits, m_selectedPartIndex);
    std::erase_if(list, isCrop);
    if (rect) {
        const QRectF wholeImage(QPointF(0, 0), QSizeF(m_shownOriginal.size()));
        const QRectF kept = expandedToWholePixels(*rect).intersected(wholeImage);
        if (!isUsable(kept)) {
            return;
        }
        // Cropping to the whole image only clears the crop there was.
        if (kept != wholeImage) {
            list.push_back({ScreenshotEdit::Crop{kept}});
        }
    }
    PartEdits edits = m_partEdits;
    setEditsOfPart(edits, m_selectedPartIndex, std::move(list));
    commitEdits(edits);
}

// Matched by ID within the selected part and replaced in place, so the drawing order is kept. An
// unknown ID does nothing.
void CaptureModel::replaceAnnotation(const ScreenshotAnnotation& annotation) {
    if (waitsForInstall([this, annotation] { replaceAnnotation(annotation); })) {
        return;
    }
    const std::optional<std::size_t> index = annotationIndex(annotation.id);
    if (!index) {
        return;
    }
    PartEdits edits = m_partEdits;
    edits.at(m_selectedPartIndex).at(*index) = {ScreenshotEdit::Annotation{annotation}};
    commitEdits(edits);
}

// The removed annotation is copied before the erase because the step renumbering below needs its
// number and series.
void CaptureModel::deleteAnnotation(const QUuid& id) {
    if (waitsForInstall([this, id] { deleteAnnotation(id); })) {
        return;
    }
    const std::optional<std::size_t> index = annotationIndex(id);
    if (!index) {
        return;
    }
    std::vector<ScreenshotEdit> list = m_partEdits.at(m_selectedPartIndex);
    const ScreenshotAnnotation removed = *annotationOf(list[*index]);
    list.erase(list.begin() + std::ptrdiff_t(*index));
    PartEdits edits = m_partEdits;
    setEditsOfPart(edits, m_selectedPartIndex, std::move(list));
    // The default sequence is numbered within each part; a named series runs on through every part.
    if (const auto* step = std::get_if<ScreenshotAnnotation::Step>(&removed.kind.value)) {
        const ScreenshotStepSequence sequence{m_selectedPartIndex, step->series, step->series.has_value()};
        sequence.closingGap(step->number, edits);
    }
    commitEdits(edits);
}

// A non-step annotation gets no series, which selects the default sequence.
void CaptureModel::insertStep(const ScreenshotAnnotation& step, int start, bool acrossParts) {
    if (waitsForInstall([=, this] { insertStep(step, start, acrossParts); })) {
        return;
    }
    const auto* payload = std::get_if<ScreenshotAnnotation::Step>(&step.kind.value);
    const ScreenshotStepSequence sequence{m_selectedPartIndex, payload ? payload->series : std::nullopt,
                                          acrossParts};
    PartEdits edits = m_partEdits;
    sequence.inserting(step, start, edits);
    commitEdits(edits);
}

void CaptureModel::renumberStepSequence(const std::optional<QUuid>& series, int start, bool acrossParts) {
    if (waitsForInstall([=, this] { renumberStepSequence(series, start, acrossParts); })) {
        return;
    }
    PartEdits edits = m_partEdits;
    ScreenshotStepSequence{m_selectedPartIndex, series, acrossParts}.renumber(start, edits);
    commitEdits(edits);
}

// The change goes straight to installEdits, not through commitEdits, so undoing does not record a
// new history step. redoEdit works the same way.
void CaptureModel::undoEdit() {
    if (waitsForInstall([this] { undoEdit(); })) {
        return;
    }
    if (std::optional<ScreenshotEditHistory::Change> change = m_editHistory.undoing(m_partEdits)) {
        installEdits(std::move(change->edits), std::move(change->history));
    }
}

void CaptureModel::redoEdit() {
    if (waitsForInstall([this] { redoEdit(); })) {
        return;
    }
    if (std::optional<ScreenshotEditHistory::Change> change = m_editHistory.redoing(m_partEdits)) {
        installEdits(std::move(change->edits), std::move(change->history));
    }
}

// Clears the edits and history of any earlier screenshot before the first image is shown.
void CaptureModel::startEditing(const QImage& firstImage) {
    m_partEdits.clear();
    m_editHistory = ScreenshotEditHistory();
    setTextRevision(QUuid::createUuid());
    showOriginal(firstImage);
}

void CaptureModel::showOriginal(const QImage& original) {
    m_shownOriginal = original;
    emit editsChanged();
}

// Unchanged edits return early, so no empty undo step is recorded. The history records the current
// edits as the state to return to.
void CaptureModel::commitEdits(const PartEdits& edits) {
    if (edits == m_partEdits) {
        return;
    }
    installEdits(edits, m_editHistory.recording(m_partEdits));
}

// Refused without an original, outside preview, while saving, or while another install holds
// m_isEditing. Only the selected part is rendered. An edit that touches only other parts, such as
// a renumbering across parts, completes at once without a render.
void CaptureModel::installEdits(PartEdits edits, ScreenshotEditHistory history) {
    if (m_shownOriginal.isNull() || m_isEditing || m_saving || m_phase != CapturePhase::preview) {
        return;
    }
    const int part = m_selectedPartIndex;
    std::vector<ScreenshotEdit> shownEdits = editsOfPart(edits, part);
    const bool shownPartChanged = changedParts(m_partEdits, edits).contains(part);
    if (shownPartChanged &&
        ScreenshotDocument::layout(m_shownOriginal.size(), shownEdits).regions().empty()) {
        setStatus(QStringLiteral("Keep at least one pixel of the screenshot"));
        return;
    }
    // Set before the render starts and cleared on every way out, so at most one install is ever in flight
    // and nothing else (another edit, another part, a new capture) can change what it replaces.
    setIsEditing(true);
    const ScreenshotEditHistory::Change change{std::move(edits), std::move(history)};
    if (!shownPartChanged) {
        completeInstall(change, std::nullopt);
        return;
    }
    const ScreenshotDocument shown{m_shownOriginal, std::move(shownEdits)};
    // Set only on the render path. waitsForInstall then queues operations until finishInstall
    // clears it.
    m_installingEdits = true;
    inBackground([this, shown, change]() -> std::function<void()> {
        Expected<QImage, RenderFailure> rendered = shown.render();
        return [this, change, rendered = std::move(rendered)] {
            if (!rendered) {
                setAlert(QStringLiteral("Couldn’t apply the edit. ") + message(rendered.error()));
                // Later edits were made on top of this one: without it they would land elsewhere.
                m_editsWaitingForInstall.clear();
                finishInstall();
                return;
            }
            completeInstall(change, rendered.value());
        };
    });
}

// rendered is nullopt when the shown part did not change. The preview ID is renewed only when the
// selected part's layout changes, such as after a crop, not after an annotation-only edit. Cached
// text and thumbnails are dropped for every changed part.
void CaptureModel::completeInstall(const ScreenshotEditHistory::Change& change,
                                   const std::optional<QImage>& rendered) {
    const QSize sourceSize = m_shownOriginal.size();
    const bool layoutChanged =
        ScreenshotDocument::layout(sourceSize, editsOfPart(change.edits, m_selectedPartIndex)) !=
        ScreenshotDocument::layout(sourceSize, editsOfPart(m_partEdits, m_selectedPartIndex));
    for (const int part : changedParts(m_partEdits, change.edits)) {
        m_partText.erase(part);
        m_partThumbnails.remove(part);
    }
    m_partEdits = change.edits;
    m_editHistory = change.history;
    m_redactionPreview.reset();
    emit editsChanged();
    setTextRevision(QUuid::createUuid());
    if (layoutChanged) {
        setPreviewID(QUuid::createUuid());
    }
    setStatus(QString());
    if (rendered) {
        updatePreview(*rendered);
    }
    saveRecoveryCopy();
    finishInstall();
}

// Returns true and keeps the operation when a render is in flight; the caller must then return
// without acting.
bool CaptureModel::waitsForInstall(std::function<void()> operation) {
    if (!m_installingEdits) {
        return false;
    }
    m_editsWaitingForInstall.push_back(std::move(operation));
    return true;
}

// Replays queued operations first in, first out. The loop stops if one of them starts another
// render, and the rest wait for that install to finish.
void CaptureModel::finishInstall() {
    m_installingEdits = false;
    setIsEditing(false);
    while (!m_installingEdits && !m_editsWaitingForInstall.empty()) {
        const std::function<void()> operation = std::move(m_editsWaitingForInstall.front());
        m_editsWaitingForInstall.pop_front();
        operation();
    }
}

// The index is a position in the part's whole edit list, crops included, which is what
// replaceAnnotation and deleteAnnotation need to index that list.
std::optional<std::size_t> CaptureModel::annotationIndex(const QUuid& id) const {
    const auto found = m_partEdits.find(m_selectedPartIndex);
    if (found == m_partEdits.end()) {
        return std::nullopt;
    }
    const std::vector<ScreenshotEdit>& list = found->second;
    for (std::size_t index = 0; index < list.size(); ++index) {
        const ScreenshotAnnotation* annotation = annotationOf(list[index]);
        if (annotation && annotation->id == id) {
            return index;
        }
    }
    return std::nullopt;
}

} // namespace Ferrowind

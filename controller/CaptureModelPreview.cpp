/*
 * Shows a new capture and switches between its parts. showCapture replaces the per-capture state:
 * direction, scale, cached text and corrections, thumbnails and the redaction record. It then
 * publishes the first image and saves a recovery copy. updatePreview is the path every new preview
 * image takes: it cancels recognition of the old image, announces the change, and starts
 * recognising the new one. selectPart renders the chosen part with its edits in the background and
 * holds m_isEditing until the result is shown or fails.
 */
#include "CaptureModel.h"
#include "ControllerLogging.h"

#include <output/CaptureRenderState.h>

namespace Ferrowind {

void CaptureModel::showCapture(CapturedScreenshot screenshot, const QImage& firstImage,
                               ScrollDirection direction, double pixelScale) {
    const bool multipleParts = screenshot.parts.size() > 1;
    qCInfo(lcController) << "showing a capture of" << screenshot.parts.size() << "part(s); the first is"
                         << firstImage.width() << "×" << firstImage.height() << "px";
    m_capturedScreenshot = std::move(screenshot);
    m_recoveryID = QUuid::createUuid();
    m_partThumbnails.clear();
    m_redactionPreview.reset();
    m_captureDirection = direction;
    // A scale that is zero or negative becomes 1.
    m_captureScale = pixelScale > 0 ? pixelScale : 1;
    startEditing(firstImage);
    m_partText.clear();
    m_partCorrections.clear();
    m_suppressedRecoveryID.reset();
    setSelectedPartIndex(0);
    setHasMultipleParts(multipleParts);
    // A new preview id makes any completion that recorded the old id drop its result.
    setPreviewID(QUuid::createUuid());
    updatePreview(firstImage);
    resetSession(); // lands in the preview phase, as a preview now exists
    saveRecoveryCopy();
}

void CaptureModel::updatePreview(const QImage& image) {
    // Cancelled before the image is replaced, so text found in the old image is not attached to
    // the new one.
    cancelTextRecognition();
    m_preview = image;
    emit previewChanged();
    emit derivedStateChanged();
    recognizeShownPart(image);
}

void CaptureModel::selectPart(int index) {
    // Rejects an index out of range, the part already shown, and any time outside the preview
    // phase or during editing or saving.
    if (!m_capturedScreenshot || index < 0 ||
        static_cast<size_t>(index) >= m_capturedScreenshot->parts.size() || index == m_selectedPartIndex ||
        m_phase != CapturePhase::preview || m_isEditing || m_saving) {
        return;
    }
    // While this is set no capture can begin, so the part still belongs to the capture shown when it loads.
    setIsEditing(true);
    // The part and its edits are copied out before the background render, so the task reads
    // nothing of the model.
    const CapturedPart part = m_capturedScreenshot->parts[static_cast<size_t>(index)];
    const std::vector<ScreenshotEdit> edits = editsOfPart(m_partEdits, index);
    inBackground([this, part, edits, index]() -> std::function<void()> {
        const Expected<RenderedPart, ExportError> shown = CaptureRenderState::render(part, edits);
        return [this, shown, index] {
            if (shown) {
                showOriginal(shown->document.original);
                setSelectedPartIndex(index);
                setStatus(QString());
                setPreviewID(QUuid::createUuid());
                updatePreview(shown->image);
                saveRecoveryCopy();
            } else {
                setAlert(QString::fromStdString(shown.error().message()));
            }
            setIsEditing(false);
        };
    });
}

} // namespace Ferrowind

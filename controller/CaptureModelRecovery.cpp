/*
 * Keeps a recovery copy of the current capture in the recovery store and brings it back on
 * request. Saving and clearing both go through queueRecoveryWrite. It counts pending writes and
 * posts each store outcome back to this object with a queued call, where finishRecoveryWrite
 * updates hasRecoveryCopy or raises an alert. m_suppressedRecoveryID holds the id of a capture
 * whose copy was cleared, and blocks further saves of that capture. restoreLastCaptureIfAvailable
 * asks the store for the copy. restoreFinished then rebuilds the edits and renders the selected
 * part in the background, and the result is shown only if no capture or preview has appeared
 * meanwhile.
 */
#include "CaptureModel.h"
#include "ControllerLogging.h"

namespace Ferrowind {

// No change means no work. Otherwise the preference is stored; turning it on lifts any suppression
// and saves at once, and turning it off deletes the copy.
void CaptureModel::setRecoveryEnabled(bool enabled) {
    if (enabled == m_recoveryEnabled) {
        return;
    }
    qCInfo(lcController) << "keeping the last capture:" << enabled;
    assign(m_recoveryEnabled, enabled, &CaptureModel::recoveryEnabledChanged);
    m_services.preferences.setValue(PreferenceKey::keepLastCaptureLocally, enabled);
    if (enabled) {
        m_suppressedRecoveryID.reset();
        saveRecoveryCopy();
    } else {
        clearRecoveryCopy();
    }
}

void CaptureModel::clearRecoveryCopy() {
    // Marks the current capture so that later saves of it are skipped. A new capture or a restore
    // brings a different or unsuppressed id.
    m_suppressedRecoveryID = m_recoveryID;
    queueRecoveryWrite(false, [this](RecoveryDone done) { m_services.recoveryStore.clear(std::move(done)); });
}

void CaptureModel::saveRecoveryCopy() {
    // Skipped when the feature is off, when this capture's copy was cleared, or when there is no
    // capture.
    if (!m_recoveryEnabled || m_suppressedRecoveryID == m_recoveryID || !m_capturedScreenshot) {
        return;
    }
    CaptureRecoveryMetadata metadata{
        .id = m_recoveryID,
        .partCount = int(m_capturedScreenshot->parts.size()),
        .direction = m_captureDirection,
        .selectedPart = m_selectedPartIndex,
        .edits = m_partEdits,
        .correctedText = {},
        .editHistory = m_editHistory,
        .sourceCorrections = m_partCorrections,
        .displayScale = m_captureScale,
    };
    queueRecoveryWrite(
        true, [this, screenshot = *m_capturedScreenshot, metadata = std::move(metadata)](RecoveryDone done) {
            m_services.recoveryStore.save(screenshot, metadata, std::move(done));
        });
}

void CaptureModel::queueRecoveryWrite(bool leavesCopy, const std::function<void(RecoveryDone)>& operation) {
    // Counted up before the operation starts and down in finishRecoveryWrite, so the count covers
    // every write whose outcome has not yet been handled.
    setPendingRecoveryWrites(m_pendingRecoveryWrites + 1);
    // The store runs its operations in the order they were asked for, so the last request wins. The
    // destructor waits for the store, so this object still exists when an outcome is posted to it.
    operation([this, leavesCopy](CaptureRecoveryStore::Outcome outcome) {
        // Queued, so the outcome is handled later on this object's thread, even if the store calls
        // back at once.
        QMetaObject::invokeMethod(
            this, [this, leavesCopy, outcome] { finishRecoveryWrite(leavesCopy, outcome); },
            Qt::QueuedConnection);
    });
}

void CaptureModel::finishRecoveryWrite(bool leavesCopy, const CaptureRecoveryStore::Outcome& outcome) {
    if (outcome) {
        // After success, a save leaves a copy and a clear leaves none.
        setHasRecoveryCopy(leavesCopy);
    } else {
        const QString prefix = leavesCopy ? QStringLiteral("Couldn’t keep a recovery copy. ")
                                          : QStringLiteral("Couldn’t remove the recovery copy. ");
        setAlert(prefix + QString::fromStdString(outcome.error().text()));
    }
    setPendingRecoveryWrites(m_pendingRecoveryWrites - 1);
}

void CaptureModel::restoreLastCaptureIfAvailable() {
    if (!m_recoveryEnabled) {
        // A copy left by a run with the feature on is not kept once the user switched it off.
        queueRecoveryWrite(false,
                           [this](RecoveryDone done) { m_services.recoveryStore.clear(std::move(done)); });
        return;
    }
    // A preview already shown means there is nothing to restore into.
    if (!m_preview.isNull()) {
        return;
    }
    m_services.recoveryStore.restore([this](CaptureRecoveryStore::Restored result) {
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { restoreFinished(result); }, Qt::QueuedConnection);
    });
}

// True only with the feature on, no capture, no preview, and the idle phase.
bool CaptureModel::canShowRestoredCapture() const {
    return m_recoveryEnabled && !m_capturedScreenshot && m_preview.isNull() && m_phase == CapturePhase::idle;
}

void CaptureModel::restoreFinished(const CaptureRecoveryStore::Restored& result) {
    if (!result) {
        restoreFailed(QString::fromStdString(result.error().text()));
        return;
    }
    // An empty result means no copy is stored, and nothing is shown.
    if (!*result || !canShowRestoredCapture()) {
        return;
    }
    const RestoredCapture restored = **result;
    // Rebuilding the edits and rendering run in the background. Error texts are turned into
    // QString there, and only the failure or success closure comes back.
    inBackground([this, restored]() -> std::function<void()> {
        auto edits = RestoredScreenshotEdits::from(restored.screenshot, restored.metadata);
        if (!edits) {
            return [this, text = QString::fromStdString(edits.error().explained())] { restoreFailed(text); };
        }
        const int selected = restored.metadata.selectedPart;
        auto shown = CaptureRenderState::render(restored.screenshot.parts[size_t(selected)],
                                                editsOfPart(edits->edits, selected));
        if (!shown) {
            return [this, text = QString::fromStdString(shown.error().message())] { restoreFailed(text); };
        }
        return [this, restored, edits = std::move(edits).value(), shown = std::move(shown).value()] {
            // Checked again because a capture may have started while the render ran.
            if (canShowRestoredCapture()) {
                showRestoredCapture(restored, edits, shown);
            }
        };
    });
}

void CaptureModel::restoreFailed(const QString& text) {
    // A failure is dropped if the feature was turned off or a capture is already shown.
    if (!m_recoveryEnabled || m_capturedScreenshot || !m_preview.isNull()) {
        return;
    }
    // The damaged copy stays on disk for the user to look at, and can be deleted from the menu.
    setHasRecoveryCopy(true);
    setAlert(QStringLiteral("Couldn’t restore the last capture. ") + text);
}

void CaptureModel::showRestoredCapture(const RestoredCapture& restored, const RestoredScreenshotEdits& edits,
                                       const RenderedPart& shown) {
    const CaptureRecoveryMetadata& metadata = restored.metadata;
    qCInfo(lcController) << "restoring a capture of" << restored.screenshot.parts.size() << "part(s)";
    m_capturedScreenshot = restored.screenshot;
    m_partThumbnails.clear();
    m_captureDirection = metadata.direction;
    m_captureScale = metadata.displayScale;
    m_partEdits = edits.edits;
    m_editHistory = edits.history;
    m_partCorrections = edits.corrections;
    m_partText.clear();
    // Keeps the stored id and lifts suppression, so later saves refer to this same copy.
    m_recoveryID = metadata.id;
    m_suppressedRecoveryID.reset();
    // A new text revision cancels any recognition or redaction record left from earlier text.
    setTextRevision(QUuid::createUuid());
    setSelectedPartIndex(metadata.selectedPart);
    setHasMultipleParts(restored.screenshot.parts.size() > 1);
    showOriginal(shown.document.original);
    setPreviewID(QUuid::createUuid());
    updatePreview(shown.image);
    resetSession(); // lands in the preview phase, as a preview now exists
    // The copy just read from the store is still there, so it is marked as present.
    setHasRecoveryCopy(true);
    setStatus(QStringLiteral("Last capture restored"));
}

} // namespace Ferrowind

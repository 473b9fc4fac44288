#include "CaptureModel.h"
#include "ControllerLogging.h"

#include <document/QtImageThread.h>

namespace Ferrowind {

CaptureModel::CaptureModel(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    Preferences& preferences = m_services.preferences;
    m_ocrLanguages = storedOCRLanguages(preferences);
    m_recoveryEnabled = readFlag(preferences, PreferenceKey::keepLastCaptureLocally);
    // These two are written back at once, so that the store always holds their current values.
    setScrollPace(
        scrollPaceFromName(preferences.value(PreferenceKey::autoScrollPace).toString().toStdString())
            .value_or(ScrollPace::normal));
    setIncludeStepNotesInPDF(readFlag(preferences, PreferenceKey::includeStepNotesInPDF));
    m_lastArea = SavedArea::fromJson(preferences.value(PreferenceKey::lastCaptureArea).toByteArray());
    // Text recognised for all parts belongs to one revision of the text, and to the preview.
    connect(this, &CaptureModel::textRevisionChanged, this, &CaptureModel::advanceAllPartsRecognition);
    connect(this, &CaptureModel::phaseChanged, this, &CaptureModel::advanceAllPartsRecognition);
}

CaptureModel::~CaptureModel() {
    // The store reports to this object from its queue; nothing of it may arrive once it is gone.
    m_services.recoveryStore.waitUntilIdle();
    m_autoScrollTask.reset();
    cancelTextRecognition();
    m_pdfWrites.request_stop();
    // Ending the sessions runs what their queues still hold, so that steps waiting on them can finish.
    m_capture.reset();
    m_finishingSession.reset();
    m_background.waitForDone();
}

bool CaptureModel::canFinish() const {
    return m_phase == CapturePhase::capturing && m_captureHeight > 0 && !m_isContinuingPart;
}

bool CaptureModel::canAutoScroll() const {
    return canFinish() && !m_waitingForOverlap && !m_reachedLimit;
}

QString CaptureModel::finishButtonTitle() const {
    if (m_reachedLimit) {
        return QStringLiteral("Keep Partial Capture");
    }
    if (m_stalledForContent || m_captureNeedsRecovery || m_waitingForOverlap) {
        return QStringLiteral("Review Capture");
    }
    return QStringLiteral("Finish Capture");
}

bool CaptureModel::canExportImage() const {
    return m_phase == CapturePhase::preview && !m_preview.isNull() && !m_isEditing;
}

void CaptureModel::setScrollPace(ScrollPace pace) {
    assign(m_scrollPace, pace, &CaptureModel::scrollPaceChanged);
    m_services.preferences.setValue(PreferenceKey::autoScrollPace,
                                    QString::fromLatin1(scrollPaceName(pace).data()));
}

void CaptureModel::setStatus(const QString& value) {
    if (value != m_status && !value.isEmpty()) {
        qCDebug(lcController).noquote() << "status:" << value;
    }
    assign(m_status, value, &CaptureModel::statusChanged);
}

void CaptureModel::setPhase(CapturePhase value) {
    if (value != m_phase) {
        qCInfo(lcController) << "phase:" << capturePhaseName(m_phase).data() << "→"
                             << capturePhaseName(value).data();
    }
    assign(m_phase, value, &CaptureModel::phaseChanged);
}

void CaptureModel::setAlert(const QString& value) {
    if (value != m_alert && !value.isEmpty()) {
        qCWarning(lcController).noquote() << "alert:" << value;
    }
    assign(m_alert, value, &CaptureModel::alertChanged);
}

void CaptureModel::setIncludeStepNotesInPDF(bool include) {
    assign(m_includeStepNotesInPDF, include, &CaptureModel::includeStepNotesInPDFChanged);
    m_services.preferences.setValue(PreferenceKey::includeStepNotesInPDF, include);
}

void CaptureModel::dismissAlert() {
    setAlert(QString());
}

void CaptureModel::waitForBackgroundSteps() {
    m_background.waitForDone();
    m_services.recoveryStore.waitUntilIdle();
}

void CaptureModel::inBackground(std::function<std::function<void()>()> work) {
    m_background.start([this, work = std::move(work)] {
        // The destructor waits for this pool, so the controller still exists here; a result that is still
        // queued when it goes is dropped with it.
        QMetaObject::invokeMethod(this, runOnQtImageThread(work), Qt::QueuedConnection);
    });
}

QString CaptureModel::failureText(const CaptureError& error, const QString& fallback) {
    return QString::fromStdString(error.explained(error.failure ? error.message() : fallback.toStdString()));
}

} // namespace Ferrowind

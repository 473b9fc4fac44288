/*
 * Runs one-click presets. `run` obtains a PDF folder when one is needed, and `start` stores the
 * output in `m_pending` and begins a downward scrolling selection. The phase handling outside then
 * takes that output once through `take()` and calls `finish`. `finish` defers `deliver`, which
 * checks that the same preview is still shown and then copies or saves it. `m_announceSave` ties a
 * save started by a preset to the model's `savedWithoutPanel` signal, so only those saves become
 * desktop notifications.
 */
#include "CapturePresets.h"
#include "AppLogging.h"
#include "DesktopNotifications.h"

#include <controller/CaptureModel.h>

#include <QPointer>
#include <QTimer>

namespace Ferrowind {

const QString CapturePresets::multiplePartsText = QStringLiteral(
    "This screenshot has more than one part. Save all parts as PNGs or a PDF, or select a part to copy.");

CapturePresets::CapturePresets(CaptureModel& model, PDFPresetFolder& pdfFolder,
                               DesktopNotifications& notifications, Actions actions, QObject* parent)
    : QObject(parent), m_model(model), m_pdfFolder(pdfFolder), m_notifications(notifications),
      m_actions(std::move(actions)) {
    // `std::exchange` reads and clears the flag in one step, so one preset save gives one
    // notification. A save not started by a preset finds the flag false and is not announced. An
    // empty status falls back to "Screenshot saved".
    connect(&m_model, &CaptureModel::savedWithoutPanel, this, [this](const QString& path) {
        if (std::exchange(m_announceSave, false)) {
            const QString status = m_model.status();
            m_notifications.announceSaved(status.isEmpty() ? QStringLiteral("Screenshot saved") : status,
                                          path);
        }
    });
    connect(&m_model, &CaptureModel::savingChanged, this, [this] {
        if (!m_model.saving()) {
            m_announceSave = false; // the preset's save failed: its alert says why
        }
    });
}

void CapturePresets::run(CapturePreset preset) {
    // Only the searchable PDF needs a folder; the other presets start at once with none.
    if (preset != CapturePreset::searchablePDF) {
        start(PresetOutput{preset, std::nullopt});
        return;
    }
    if (const auto folder = m_pdfFolder.destination()) {
        start(PresetOutput{preset, folder});
        return;
    }
    // The folder panel may answer after this object is gone; the QPointer then reads null and the
    // choice is dropped.
    m_pdfFolder.choose([self = QPointer(this)](const QString& folder) {
        if (!self) {
            return;
        }
        // The selection begins once the folder panel has closed.
        QTimer::singleShot(0, self, [self, folder] {
            self->start(PresetOutput{CapturePreset::searchablePDF, folder});
        });
    });
}

void CapturePresets::start(const PresetOutput& output) {
    const CapturePhase phase = m_model.phase();
    // `m_pending` is set only after this check, so a refused preset leaves any earlier pending
    // output untouched.
    if (phase != CapturePhase::idle && phase != CapturePhase::preview) {
        return; // a capture or selection runs: a preset asked for now is ignored
    }
    m_pending = output;
    m_model.beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down);
    // If the model did not enter `selecting`, the pending output is cleared so that a later,
    // unrelated capture is not sent to this preset's output.
    if (m_model.phase() != CapturePhase::selecting) {
        m_pending.reset();
    }
}

// The preview id is read when `finish` is called and compared again in `deliver`, so a preview
// replaced or left before the deferred call runs is not delivered.
void CapturePresets::finish(const PresetOutput& output) {
    // After the phase change has been handled everywhere.
    QTimer::singleShot(0, this,
                       [this, output, previewID = m_model.previewID()] { deliver(output, previewID); });
}

void CapturePresets::deliver(const PresetOutput& output, const QUuid& previewID) {
    if (m_model.phase() != CapturePhase::preview || m_model.previewID() != previewID) {
        return;
    }
    // When the capture ended with an alert, the workspace opens instead and nothing is copied or
    // saved.
    if (!m_model.alert().isEmpty()) {
        m_actions.showWorkspace();
        return;
    }
    const bool severalParts = m_model.hasMultipleParts();
    // The clipboard takes a single image, so a capture with several parts opens the workspace with
    // an explanation. The PDF and Pictures presets go on and handle every part.
    if (severalParts && output.preset == CapturePreset::clipboard) {
        m_actions.showWorkspace();
        m_model.raiseAlert(multiplePartsText);
        return;
    }
    m_actions.showQuickActions();
    switch (output.preset) {
    case CapturePreset::clipboard:
        m_model.copy();
        break;
    case CapturePreset::searchablePDF:
        // A PDF preset with no folder shows the quick actions but starts no save, so
        // `m_announceSave` stays false.
        if (output.pdfFolder) {
            m_announceSave = true;
            m_model.savePDF(*output.pdfFolder);
        }
        break;
    case CapturePreset::pictures:
        m_announceSave = true;
        if (severalParts) {
            m_model.saveAllPartsToPictures();
        } else {
            m_model.saveToPictures();
        }
        break;
    }
    if (!m_model.saving()) {
        m_announceSave = false; // the save did not start
    }
}

} // namespace Ferrowind

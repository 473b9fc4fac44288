// Saving to the Pictures folder: no panel asks where; the file is named by the time and never replaces one
// already there. Encoding and writing run in the background.
#include "CaptureModel.h"

#include <output/PicturesExport.h>

namespace Ferrowind {

namespace {

// Every Pictures failure shares this prefix, followed by the error's own message.
QString picturesFailureText(const PicturesExport::Error& error) {
    return CaptureModel::tr("Couldn’t save to Pictures. ") + QString::fromStdString(error.message());
}

} // namespace

// Encodes the copied preview in the background. The status appears only while the same image is
// still shown, but savedWithoutPanel is emitted on every success with the value that save
// returned.
void CaptureModel::saveToPictures() {
    if (m_preview.isNull() || m_saving || m_isEditing) {
        return;
    }
    setSaving(true);
    const QImage image = m_preview;
    inBackground([this, image, folder = m_services.picturesFolder]() -> std::function<void()> {
        auto saved = PicturesExport::save(image, folder, PicturesExport::baseName());
        return [this, image, saved = std::move(saved)] {
            if (!saved) {
                setAlert(picturesFailureText(saved.error()));
            } else {
                if (stillShows(image) && m_phase == CapturePhase::preview) {
                    setStatus(m_hasMultipleParts ? tr("Current part saved to Pictures")
                                                 : tr("Saved to Pictures"));
                }
                emit savedWithoutPanel(*saved);
            }
            setSaving(false);
        };
    });
}

// Writes all parts from a render state built now. Its status does not depend on what is shown,
// since it covers every part.
void CaptureModel::saveAllPartsToPictures() {
    if (!canExportImage() || m_saving || !m_hasMultipleParts || !m_capturedScreenshot) {
        return;
    }
    setSaving(true);
    CaptureRenderState state{*m_capturedScreenshot, m_partEdits};
    inBackground(
        [this, state = std::move(state), folder = m_services.picturesFolder]() -> std::function<void()> {
            auto saved = PicturesExport::save(state, folder, PicturesExport::baseName());
            return [this, saved = std::move(saved)] {
                if (!saved) {
                    setAlert(picturesFailureText(saved.error()));
                } else {
                    setStatus(tr("All parts saved to Pictures"));
                    emit savedWithoutPanel(*saved);
                }
                setSaving(false);
            };
        });
}

} // namespace Ferrowind

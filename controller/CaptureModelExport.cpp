// Copying and saving the shown part: encoding and writing run in the background, and their outcome is
// shown only while it still describes what the user sees.
#include "CaptureModel.h"

#include <output/CaptureRenderState.h>
#include <output/ExportNameStamp.h>
#include <output/ScreenshotExport.h>

namespace Ferrowind {

namespace {

// Turns an export error into the QString shown in alerts, using only its message text.
QString text(const ExportError& error) {
    return QString::fromStdString(error.message());
}

} // namespace

// QImage copies share a cache key until one of them is changed, and a newly assigned image has its
// own key. So this is true only while m_preview still holds the image that was taken when the
// export started.
bool CaptureModel::stillShows(const QImage& image) const {
    return m_preview.cacheKey() == image.cacheKey();
}

// The m_copying flag turns away a second copy until the first ends. The PNG is encoded in the
// background from the copied image, and the returned closure is the only part that reads or
// changes members.
void CaptureModel::copy() {
    if (m_preview.isNull() || m_copying || m_isEditing) {
        return;
    }
    m_copying = true;
    const QImage image = m_preview;
    inBackground([this, image]() -> std::function<void()> {
        auto png = pngData(image);
        return [this, image, png = std::move(png)] {
            // Cleared before any check, so every outcome allows the next copy, including a result
            // that is dropped.
            m_copying = false;
            if (!png) {
                setAlert(text(png.error()));
            } else if (!stillShows(image) || m_isEditing) {
                return; // the user has moved on; what was copied would not be what they see
            } else if (!m_services.clipboard.setImage(*png, image)) {
                setAlert(QString::fromStdString(CaptureFailure::exportFailed().message()));
            } else if (m_phase == CapturePhase::preview) {
                setStatus(m_hasMultipleParts ? tr("Current part copied") : tr("Screenshot copied"));
            }
        };
    });
}

// The file name uses the 1-based part number: selected index 2 names part 3. Saving stays set from
// here until the completion in the chosen branch clears it.
void CaptureModel::save(ScreenshotExport kind) {
    if (m_preview.isNull() || m_saving || m_isEditing) {
        return;
    }
    setSaving(true);
    const QImage image = m_preview;
    const QString name = defaultFileName(kind, m_selectedPartIndex + 1, m_hasMultipleParts);
    m_services.dialogs.chooseFile(kind, name, [this, kind, image](std::optional<QString> path) {
        // A cancelled panel gives no path and only ends the saving state.
        if (!path) {
            setSaving(false);
            return;
        }
        // saveChosenPDF clears the saving state in its own completion, so this branch returns
        // without doing it.
        if (kind == ScreenshotExport::pdf) {
            saveChosenPDF(image, *path); // every part, not only the image shown
            return;
        }
        inBackground([this, kind, image, path = *path]() -> std::function<void()> {
            const auto saved = saveImage(kind, image, path);
            return [this, image, saved] {
                // A failure is reported even if the user has moved on. Success is reported only
                // while the same image is shown in the preview phase.
                if (!saved) {
                    setAlert(text(saved.error()));
                } else if (stillShows(image) && m_phase == CapturePhase::preview) {
                    setStatus(m_hasMultipleParts ? tr("Current part saved as PNG") : tr("PNG saved"));
                }
                setSaving(false);
            };
        });
    });
}

// The render state is built before the folder panel opens and is moved into its callback, so the
// background write needs nothing from this object but its completion.
void CaptureModel::saveAllPartsAsPNGs() {
    if (!canExportImage() || m_saving || !m_hasMultipleParts || !m_capturedScreenshot) {
        return;
    }
    CaptureRenderState state{*m_capturedScreenshot, m_partEdits};
    setSaving(true);
    m_services.dialogs.chooseFolder(
        tr("Save All Parts as PNGs"),
        tr("Choose where to create a folder containing the PNGs in reading order."), tr("Choose"), QString(),
        [this, state = std::move(state)](std::optional<QString> folder) {
            if (!folder) {
                setSaving(false);
                return;
            }
            inBackground([this, state, folder = *folder]() -> std::function<void()> {
                // Each part is written from the state held by the task. One error fails the whole
                // export, and the status or alert then follows from it.
                const auto written = state.writeParts(folder, exportNameStamp());
                return [this, written] {
                    if (written) {
                        setStatus(tr("All parts saved as PNGs"));
                    } else {
                        setAlert(text(written.error()));
                    }
                    setSaving(false);
                };
            });
        });
}

} // namespace Ferrowind

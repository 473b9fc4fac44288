// The searchable PDF of every part: a copy of the capture is taken on the main thread, and rendering,
// recognition of parts whose text is not known yet, and writing run in the background.
#include "CaptureModel.h"

#include <output/CapturePDFSource.h>
#include <output/ExportNameStamp.h>
#include <output/SearchablePDF.h>

#include <QDir>

namespace Ferrowind {

// One status for a capture with several parts, another for a single-part capture.
QString CaptureModel::pdfSavedStatus() const {
    return m_hasMultipleParts ? tr("All parts saved as a searchable PDF") : tr("Searchable PDF saved");
}

// Without a capture, a preview or the shown original, done gets a missingImage error at once and
// nothing runs. Otherwise each page is supplied by source.part(index, context), using the cached
// text and corrections held in the source. Left and right captures are treated as horizontal. Step
// notes are read only when the option is on, and a failure to read them ends the write with that
// error. The m_pdfWrites token lets the write be stopped, and done runs only from the completion.
void CaptureModel::writePDF(const QString& path, bool replacing, PDFWritten done) {
    if (!m_capturedScreenshot || m_preview.isNull() || m_shownOriginal.isNull()) {
        done(unexpected(ExportError(CaptureFailure::missingImage())));
        return;
    }
    CapturePDFSource source{CaptureRenderState{*m_capturedScreenshot, m_partEdits},
                            m_selectedPartIndex,
                            m_shownOriginal,
                            m_preview,
                            m_partText,
                            m_partCorrections,
                            m_ocrLanguages};
    const bool horizontal =
        m_captureDirection == ScrollDirection::right || m_captureDirection == ScrollDirection::left;
    const bool includeNotes = m_includeStepNotesInPDF;
    inBackground([source = std::move(source), path, replacing, horizontal, includeNotes,
                  done = std::move(done), stop = m_pdfWrites.get_token(),
                  &recognizer = m_services.text.recognizer,
                  &identifier = m_services.text.languageIdentifier]() -> std::function<void()> {
        const auto written = [&]() -> Expected<void, ExportError> {
            auto notes = includeNotes ? source.state.stepNotes() : std::vector<ScreenshotStepNote>{};
            if (!notes) {
                return unexpected(notes.error());
            }
            const TextRecognitionContext context{recognizer, identifier, stop};
            return Ferrowind::writePDF(
                path, horizontal, static_cast<int>(source.state.screenshot.parts.size()), replacing, *notes,
                [&](int index) { return source.part(index, context); }, stop);
        }();
        return [done, written] { done(written); };
    });
}

// The path came from the save panel, so an existing file may be replaced. The saving state set by
// save() is cleared on every outcome.
void CaptureModel::saveChosenPDF(const QImage& shown, const QString& path) {
    writePDF(path, true, [this, shown](const Expected<void, ExportError>& written) {
        if (!written) {
            setAlert(QString::fromStdString(written.error().message()));
        } else if (stillShows(shown) && m_phase == CapturePhase::preview) {
            setStatus(pdfSavedStatus());
        }
        setSaving(false);
    });
}

// No panel is shown. The file is named by exportNameStamp in the given folder and must not replace
// an existing file. On success savedWithoutPanel reports its path.
void CaptureModel::savePDF(const QString& folder) {
    if (!canExportImage() || m_saving) {
        return;
    }
    setSaving(true);
    const QString path = QDir(folder).filePath(exportNameStamp() + QStringLiteral(".pdf"));
    writePDF(path, false, [this, path](const Expected<void, ExportError>& written) {
        if (written) {
            setStatus(pdfSavedStatus());
            emit savedWithoutPanel(path);
        } else {
            setAlert(tr("Couldn’t save the PDF. ") + QString::fromStdString(written.error().message()));
        }
        setSaving(false);
    });
}

} // namespace Ferrowind

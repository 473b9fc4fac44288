/*
 * Loads and renders the parts of a copied capture for export. document pairs a part's loaded image
 * with its edits, renderedPart draws that document, and writeParts renders every part in order
 * into a staging folder moved to its final name only after all are written. stepNotes hands
 * captureStepNotes a callback that reads one part's pixel size.
 */
#include "CaptureRenderState.h"
#include "OutputLogging.h"
#include "StagingFolder.h"

#include <QDir>

namespace Ferrowind {

Expected<ScreenshotDocument, ExportError> CaptureRenderState::document(int index) const {
    if (index < 0 || index >= static_cast<int>(screenshot.parts.size())) {
        return unexpected(CaptureFailure::missingImage());
    }
    // Loading errors are returned as they are, so an unreadable file keeps its own failure and
    // cause.
    auto image = screenshot.parts[static_cast<size_t>(index)].loadImage();
    if (!image) {
        return unexpected(image.error());
    }
    const auto partEdits = edits.find(index);
    return ScreenshotDocument{std::move(*image),
                              partEdits == edits.end() ? std::vector<ScreenshotEdit>{} : partEdits->second};
}

Expected<QImage, ExportError> CaptureRenderState::renderedPart(int index) const {
    const auto part = document(index);
    if (!part) {
        return unexpected(part.error());
    }
    auto rendered = part->render();
    // Any rendering failure is reported as exportFailed, whatever its reason.
    if (!rendered) {
        return unexpected(CaptureFailure::exportFailed());
    }
    return std::move(*rendered);
}

Expected<std::vector<ScreenshotStepNote>, ExportError> CaptureRenderState::stepNotes() const {
    return captureStepNotes<ExportError>(
        static_cast<int>(screenshot.parts.size()), edits, [this](int index) -> Expected<QSize, ExportError> {
            // The callback indexes parts directly, so it relies on being called only with indices
            // below the part count passed with it.
            auto size = screenshot.parts[static_cast<size_t>(index)].pixelSize();
            if (!size) {
                return unexpected(size.error());
            }
            return *size;
        });
}

Expected<RenderedPart, ExportError> CaptureRenderState::render(const CapturedPart& part,
                                                               std::vector<ScreenshotEdit> edits) {
    auto image = part.loadImage();
    if (!image) {
        return unexpected(image.error());
    }
    ScreenshotDocument document{std::move(*image), std::move(edits)};
    auto rendered = document.render();
    if (!rendered) {
        return unexpected(CaptureFailure::exportFailed());
    }
    return RenderedPart{std::move(document), std::move(*rendered)};
}

Expected<QString, ExportError> CaptureRenderState::writeParts(const QString& folder,
                                                              const QString& name) const {
    // What a program killed in the middle of writing parts here left behind goes first.
    StagingFolder::removeStale(folder);
    auto staging = StagingFolder::create(folder);
    if (!staging) {
        return unexpected(staging.error());
    }
    // Parts are rendered and written one at a time, so one rendered image is held at once; the
    // first failure returns before the move, so nothing is renamed into place.
    for (int index = 0; index < static_cast<int>(screenshot.parts.size()); ++index) {
        const auto rendered = renderedPart(index);
        if (!rendered) {
            return unexpected(rendered.error());
        }
        // Names are 1-based and zero-padded to four digits: index 0 gives "Part 0001.png" and
        // index 11 gives "Part 0012.png", which sort in reading order.
        const QString file =
            QDir(staging->path())
                .filePath(QStringLiteral("Part %1.png").arg(index + 1, 4, 10, QLatin1Char('0')));
        if (auto written = CapturedPart::writePNG(*rendered, file); !written) {
            return unexpected(written.error());
        }
    }
    // Never replaces an existing item, not even an empty folder: an existing name is an error to see.
    const QString destination = QDir(folder).filePath(name);
    if (auto moved = staging->moveTo(destination); !moved) {
        return unexpected(moved.error());
    }
    qCInfo(lcOutput).noquote() << "saved" << screenshot.parts.size() << "parts in" << destination;
    return destination;
}

} // namespace Ferrowind

#include "CaptureRenderState.h"
#include "OutputLogging.h"

#include <common/AtomicFile.h>
#include <common/FileError.h>

#include <QDir>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace Ferrowind {

namespace {

/// A hidden folder inside `folder` that the user never sees half written.
Expected<QString, ExportError> makeStagingFolder(const QString& folder) {
    const QString name = QStringLiteral(".Ferrowind-%1.partial")
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const QString path = QDir(folder).filePath(name);
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
        return unexpected(FileError::fromErrno(folder.toStdString(), errno));
    }
    return path;
}

} // namespace

Expected<ScreenshotDocument, ExportError> CaptureRenderState::document(int index) const {
    if (index < 0 || index >= static_cast<int>(screenshot.parts.size())) {
        return unexpected(CaptureFailure::missingImage());
    }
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
    if (!rendered) {
        return unexpected(CaptureFailure::exportFailed());
    }
    return std::move(*rendered);
}

Expected<std::vector<ScreenshotStepNote>, ExportError> CaptureRenderState::stepNotes() const {
    return captureStepNotes<ExportError>(
        static_cast<int>(screenshot.parts.size()), edits, [this](int index) -> Expected<QSize, ExportError> {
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
    const auto staging = makeStagingFolder(folder);
    if (!staging) {
        return unexpected(staging.error());
    }
    const QString destination = QDir(folder).filePath(name);
    const auto result = [&]() -> Expected<QString, ExportError> {
        for (int index = 0; index < static_cast<int>(screenshot.parts.size()); ++index) {
            const auto rendered = renderedPart(index);
            if (!rendered) {
                return unexpected(rendered.error());
            }
            const QString file = QDir(*staging).filePath(
                QStringLiteral("Part %1.png").arg(index + 1, 4, 10, QLatin1Char('0')));
            if (auto written = CapturedPart::writePNG(*rendered, file); !written) {
                return unexpected(written.error());
            }
        }
        // Never replaces an existing item, not even an empty folder: an existing name is an error to see.
        if (::renameat2(AT_FDCWD, QFile::encodeName(*staging).constData(), AT_FDCWD,
                        QFile::encodeName(destination).constData(), RENAME_NOREPLACE) != 0) {
            return unexpected(FileError::fromErrno(destination.toStdString(), errno));
        }
        if (auto synced = syncFolder(folder.toStdString()); !synced) {
            return unexpected(synced.error());
        }
        qCInfo(lcOutput).noquote() << "saved" << screenshot.parts.size() << "parts in" << destination;
        return destination;
    }();
    QDir(*staging).removeRecursively(); // after a successful move there is nothing left to remove
    return result;
}

} // namespace Ferrowind

#include "CaptureRenderState.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace Ferrowind {

namespace {

/// A hidden folder inside `folder` that the user never sees half written.
Expected<QString, ExportError> makeStagingFolder(const QString& folder) {
    const QString name = QStringLiteral(".Ferrowind-%1.partial")
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const QString path = QDir(folder).filePath(name);
    if (!QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return unexpected(ExportError::fileSystem(QStringLiteral("Couldn’t create a folder in “%1”.")
                                                      .arg(QDir::toNativeSeparators(folder))
                                                      .toStdString()));
    }
    return path;
}

} // namespace

Expected<ScreenshotDocument, CaptureFailure> CaptureRenderState::document(int index) const {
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

Expected<QImage, CaptureFailure> CaptureRenderState::renderedPart(int index) const {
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
        // A rename never replaces an existing folder here: an existing name is an error for the user to see.
        if (QFileInfo::exists(destination) || !QDir().rename(*staging, destination)) {
            return unexpected(ExportError::fileSystem(
                QStringLiteral("Couldn’t create “%1”: an item with that name may already exist.")
                    .arg(QDir::toNativeSeparators(destination))
                    .toStdString()));
        }
        return destination;
    }();
    QDir(*staging).removeRecursively(); // after a successful move there is nothing left to remove
    return result;
}

} // namespace Ferrowind

/*
 * Draws thumbnails of captured parts. An image is either cut from the already-rendered shown part,
 * or made by rendering only the source area the thumbnail will show. It is then scaled down to at
 * most `longestSide`. Work passes through a serial queue, so renders run one at a time.
 */
#include "CapturePartThumbnailRenderer.h"

#include <document/ScreenshotDocument.h>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

/// The source rectangle that holds everything the thumbnail area of the edited part shows.
std::optional<QRectF> sourceOfThumbnail(const QSize& sourceSize, const std::vector<ScreenshotEdit>& edits) {
    const ScreenshotLayout layout = ScreenshotDocument::layout(sourceSize, edits);
    // The output rectangle is the size of the part after all its edits.
    const QRect output(QPoint(0, 0), layout.size().toSize());
    QRectF united;
    // The shown part of the output maps back to possibly several source pieces, which are united
    // into one rectangle.
    for (const QRectF& piece : layout.sourceRects(CapturePartThumbnailRenderer::thumbnailRect(output))) {
        united = united.united(piece);
    }
    // An area covering no source pixels gives no thumbnail.
    if (united.isEmpty()) {
        return std::nullopt;
    }
    return united;
}

Expected<QImage, CaptureFailure> renderThumbnailArea(const CapturedPart& part,
                                                     const std::vector<ScreenshotEdit>& edits) {
    const Expected<QImage, CaptureError> source = part.loadImage();
    if (!source) {
        return unexpected(CaptureFailure::missingImage());
    }
    const std::optional<QRectF> area = sourceOfThumbnail(source->size(), edits);
    if (!area) {
        return unexpected(CaptureFailure::missingImage());
    }
    // The extra crop limits the render to what the thumbnail shows.
    std::vector<ScreenshotEdit> limited = edits;
    // The crop is appended after the part's own edits.
    limited.push_back(ScreenshotEdit{ScreenshotEdit::Crop{*area}});
    Expected<QImage, RenderFailure> image = ScreenshotDocument{*source, std::move(limited)}.render();
    if (!image) {
        return unexpected(CaptureFailure::missingImage());
    }
    return std::move(image).value();
}

} // namespace

CapturePartThumbnailRenderer::CapturePartThumbnailRenderer() : m_queue("thumbnails") {}

void CapturePartThumbnailRenderer::render(CapturedPart part, std::vector<ScreenshotEdit> edits,
                                          std::optional<QImage> rendered,
                                          std::function<void(std::optional<QImage>)> done) {
    m_queue.dispatch([part = std::move(part), edits = std::move(edits), rendered = std::move(rendered),
                      done = std::move(done)] {
        Expected<QImage, CaptureFailure> image = draw(part, edits, rendered);
        done(image ? std::optional<QImage>(std::move(image).value()) : std::nullopt);
    });
}

Expected<QImage, CaptureFailure> CapturePartThumbnailRenderer::draw(const CapturedPart& part,
                                                                    const std::vector<ScreenshotEdit>& edits,
                                                                    const std::optional<QImage>& rendered) {
    QImage area;
    if (rendered) {
        // The shown part is already rendered with its edits, so only its thumbnail area is copied.
        area = rendered->copy(thumbnailRect(rendered->rect()));
    } else {
        Expected<QImage, CaptureFailure> drawn = renderThumbnailArea(part, edits);
        if (!drawn) {
            return drawn;
        }
        area = std::move(drawn).value();
    }
    if (area.isNull()) {
        return unexpected(CaptureFailure::missingImage());
    }
    // Converted to a premultiplied format before smooth scaling.
    QImage scaled = area.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(scaledSize(area.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        return unexpected(CaptureFailure::missingImage());
    }
    return scaled;
}

QRect CapturePartThumbnailRenderer::thumbnailRect(const QRect& bounds) {
    QRect shown = bounds;
    // For example, a 1000×2000 image is tall (2000 > 1500) and keeps its top 1000×750. A 3000×1000
    // image is wide (3000 > 2350) and keeps its left 1650×1000. Each side is at least 1.
    if (bounds.height() > 1.5 * bounds.width()) {
        shown.setHeight(std::max(static_cast<int>(std::floor(0.75 * bounds.width())), 1));
    } else if (bounds.width() > 2.35 * bounds.height()) {
        shown.setWidth(std::max(static_cast<int>(std::floor(1.65 * bounds.height())), 1));
    }
    return shown;
}

QSize CapturePartThumbnailRenderer::scaledSize(const QSize& size) {
    // For example, 1600×800 gives scale 0.2 and 320×160, while 100×50 keeps scale 1. The `1` in
    // the maximum avoids division by zero for an empty size.
    const double scale =
        std::min(static_cast<double>(longestSide) / std::max({size.width(), size.height(), 1}), 1.0);
    return {std::max(static_cast<int>(std::lround(scale * size.width())), 1),
            std::max(static_cast<int>(std::lround(scale * size.height())), 1)};
}

} // namespace Ferrowind

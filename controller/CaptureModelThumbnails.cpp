/*
 * Serves thumbnails of a capture's parts from a cache keyed by the recovery id and the part's
 * edits. A miss is rendered on the renderer's thread and handed back to the model's thread by a
 * queued call. There it is checked against the current key before it is cached and delivered.
 */
#include "CaptureModel.h"

#include <QPointer>

namespace Ferrowind {

std::optional<CapturePartThumbnailKey> CaptureModel::partThumbnailKey(int index) const {
    if (!m_capturedScreenshot || index < 0 ||
        static_cast<std::size_t>(index) >= m_capturedScreenshot->parts.size()) {
        return std::nullopt;
    }
    // The key changes with any edit of this part and with the capture.
    return CapturePartThumbnailKey{m_recoveryID, editsOfPart(m_partEdits, index)};
}

void CaptureModel::partThumbnail(int index, const CapturePartThumbnailKey& key, const QObject* context,
                                 std::function<void(std::optional<QImage>)> done) {
    // A request made for edits that are no longer current gets nothing.
    if (partThumbnailKey(index) != key) {
        done(std::nullopt);
        return;
    }
    if (std::optional<QImage> cached = m_partThumbnails.find(index, key)) {
        done(std::move(cached));
        return;
    }
    // The shown part is on screen already: its thumbnail is cut from the preview, not rendered again.
    std::optional<QImage> rendered;
    if (index == m_selectedPartIndex && !m_preview.isNull()) {
        rendered = m_preview;
    }
    const CapturedPart part = m_capturedScreenshot->parts[static_cast<std::size_t>(index)];
    m_partThumbnailRenderer.render(
        part, key.edits, std::move(rendered),
        [this, index, key, context = QPointer<const QObject>(context),
         done = std::move(done)](std::optional<QImage> image) mutable {
            // `done` is moved into a queued call on the model, so it runs on the model's thread
            // rather than the renderer's.
            QMetaObject::invokeMethod(
                this,
                [this, index, key, context, done = std::move(done), image = std::move(image)] {
                    // If the requester was destroyed meanwhile, `done` is never called.
                    if (!context) {
                        return;
                    }
                    // A result for edits that changed meanwhile is dropped, not cached.
                    if (!image || partThumbnailKey(index) != key) {
                        done(std::nullopt);
                        return;
                    }
                    m_partThumbnails.store(index, key, *image);
                    done(image);
                },
                Qt::QueuedConnection);
        });
}

} // namespace Ferrowind

#pragma once

#include <capture/CaptureFailure.h>
#include <capture/CapturedPart.h>
#include <common/Expected.h>
#include <common/SerialQueue.h>
#include <document/ScreenshotEdit.h>

#include <QImage>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

namespace Ferrowind {

/// Draws the small pictures of a capture's parts, one at a time on a thread of its own.
class CapturePartThumbnailRenderer {
public:
    /// The longest side of a thumbnail, in pixels.
    static constexpr int longestSide = 320;

    CapturePartThumbnailRenderer();

    /// Renders on the renderer's thread and calls `done` there with the thumbnail, or none when it cannot be
    /// drawn. `rendered` is the part as already drawn with `edits` (the shown part), which saves a render.
    void render(CapturedPart part, std::vector<ScreenshotEdit> edits, std::optional<QImage> rendered,
                std::function<void(std::optional<QImage>)> done);

    /// The thumbnail itself, on the calling thread.
    static Expected<QImage, CaptureFailure> draw(const CapturedPart& part,
                                                 const std::vector<ScreenshotEdit>& edits,
                                                 const std::optional<QImage>& rendered);

    /// The area of an image shown as its thumbnail, from its top-left corner: the top of a tall image, the
    /// left of a wide one, the whole of any other.
    static QRect thumbnailRect(const QRect& bounds);
    /// The size an image of `size` is drawn at: at most `longestSide` on its longer side, never enlarged.
    static QSize scaledSize(const QSize& size);

private:
    SerialQueue m_queue;
};

} // namespace Ferrowind

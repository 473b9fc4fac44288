#pragma once

#include <capture/CaptureError.h>
#include <capture/FrameStream.h>
#include <capture/StreamConfiguration.h>
#include <common/Expected.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace Ferrowind {

/// A display that can be captured. `frame` is in global logical coordinates (origin top-left of the
/// virtual desktop, y down); `nativeOrigin` is where its top-left pixel lies in the backend's native pixel
/// space, the space of window bounds.
struct CaptureDisplay {
    uint32_t displayID = 0;
    QRect frame;
    double scale = 1;
    QPoint nativeOrigin;

    /// A rectangle of global logical coordinates in the backend's native pixels.
    QRectF nativeRect(const QRectF& rect) const {
        return QRectF(nativeOrigin.x() + (rect.x() - frame.x()) * scale,
                      nativeOrigin.y() + (rect.y() - frame.y()) * scale, rect.width() * scale,
                      rect.height() * scale);
    }

    /// The identifier of the display a desktop calls `name` (its monitor or output name, `QScreen::name()`):
    /// the same every run, never 0.
    static uint32_t idForName(std::string_view name) {
        uint32_t hash = 2166136261U; // FNV-1a
        for (const char byte : name) {
            hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619U;
        }
        return hash != 0 ? hash : 1;
    }

    bool operator==(const CaptureDisplay&) const = default;
};

/// Frames and still images of the screen, as a platform backend provides them.
class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    virtual Expected<std::vector<CaptureDisplay>, CaptureError> displays() = 0;
    /// One image of the filtered display content, of the configured pixel size and source.
    virtual Expected<QImage, CaptureError> captureImage(const ContentFilter& filter,
                                                        const StreamConfiguration& configuration) = 0;
    /// One image of one window alone, whatever covers it; `windowUnavailable` when it is gone.
    virtual Expected<QImage, CaptureError> captureWindowImage(WindowID window,
                                                              const StreamConfiguration& configuration) = 0;
    /// One image of a window the user picks in the desktop's own chooser, where the desktop lists no windows
    /// to this program (see `WindowList::listsWindows`). Blocks until the user has chosen.
    virtual Expected<QImage, CaptureError> captureChosenWindowImage() {
        return unexpected(CaptureFailure::noWindowsAvailable());
    }
    /// Whether the screens are pictured once before an area is chosen: the overlay shows that picture and a
    /// still of the area is cut from it. So where the desktop shows a program its screens only as a picture
    /// on request, which leaves the overlay nothing else to show.
    virtual bool picturesScreensBeforeSelection() { return false; }
    /// One picture of each of `displays` at one moment, of the display's size in pixels, by display
    /// identifier. Blocks on the desktop: never call it on the main thread.
    virtual Expected<std::map<uint32_t, QImage>, CaptureError>
    captureDisplayPictures(const std::vector<CaptureDisplay>&) {
        return unexpected(CaptureFailure::displayUnavailable());
    }
    /// A stream of frames of the filtered content; not started yet.
    virtual Expected<std::unique_ptr<FrameStream>, CaptureError>
    makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) = 0;
};

} // namespace Ferrowind

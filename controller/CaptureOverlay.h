#pragma once

#include <capture/ScreenGrabber.h>

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace Ferrowind {

class CaptureModel;

/// What the user sees on the screens while an area is chosen and while a scrolling capture of it runs.
/// `CaptureModel` owns the one overlay through this interface; it is used on the main thread only. Its
/// windows never appear in a capture: they are hidden before a still image is taken, and they stay outside
/// the area of a running capture.
class CaptureOverlay {
public:
    using Selected = std::function<void(const QRectF& rect, const CaptureDisplay& display)>;

    virtual ~CaptureOverlay() = default;

    /// Replaces whatever is shown by a selection on every display, over the display's picture in `pictures`
    /// (by display identifier) or, for a display without one, over what the screen shows now.
    /// `onSelected` receives the confirmed area (global logical coordinates) and its display; `onCancel` is
    /// called when the user cancels. The selection stays until `close` or another call replaces it.
    virtual void select(const std::vector<CaptureDisplay>& displays,
                        const std::map<uint32_t, QImage>& pictures, const QString& instruction,
                        double minimumPixels, Selected onSelected, std::function<void()> onCancel) = 0;
    /// Replaces whatever is shown by the outline of a running capture's area on its display and the
    /// controls shelf of `model` beside it.
    virtual void showCapture(const QRectF& rect, const CaptureDisplay& display, CaptureModel& model) = 0;
    /// Removes everything the overlay shows.
    virtual void close() = 0;
};

} // namespace Ferrowind

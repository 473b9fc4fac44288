#include "X11ScreenGrabber.h"

namespace Ferrowind {

namespace {

CaptureError notYetAvailable() {
    return CaptureError::platform("Capturing the X display is not available yet.");
}

} // namespace

Expected<std::vector<CaptureDisplay>, CaptureError> X11ScreenGrabber::displays() {
    return unexpected(notYetAvailable());
}

Expected<QImage, CaptureError> X11ScreenGrabber::captureImage(const ContentFilter&,
                                                              const StreamConfiguration&) {
    return unexpected(notYetAvailable());
}

Expected<QImage, CaptureError> X11ScreenGrabber::captureWindowImage(WindowID, const StreamConfiguration&) {
    return unexpected(notYetAvailable());
}

Expected<std::unique_ptr<FrameStream>, CaptureError>
X11ScreenGrabber::makeStream(const ContentFilter&, const StreamConfiguration&) {
    return unexpected(notYetAvailable());
}

} // namespace Ferrowind

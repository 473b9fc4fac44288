/*
 * Every capture request fails. The display list is empty, and image and stream requests return a
 * display or window unavailable failure.
 */
#include "UnavailableCapture.h"

namespace Ferrowind {

Expected<std::vector<CaptureDisplay>, CaptureError> UnavailableScreenGrabber::displays() {
    // An empty list is a success, not an error, so callers see no displays instead of a failure.
    return std::vector<CaptureDisplay>{};
}

Expected<QImage, CaptureError> UnavailableScreenGrabber::captureImage(const ContentFilter&,
                                                                      const StreamConfiguration&) {
    return unexpected(CaptureFailure::displayUnavailable());
}

Expected<QImage, CaptureError> UnavailableScreenGrabber::captureWindowImage(WindowID,
                                                                            const StreamConfiguration&) {
    return unexpected(CaptureFailure::windowUnavailable());
}

Expected<std::unique_ptr<FrameStream>, CaptureError>
UnavailableScreenGrabber::makeStream(const ContentFilter&, const StreamConfiguration&) {
    return unexpected(CaptureFailure::displayUnavailable());
}

} // namespace Ferrowind

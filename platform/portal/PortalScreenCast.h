#pragma once

#include "PipeWireStream.h"
#include "ScreenCastPortal.h"

#include <capture/ScreenGrabber.h>

#include <memory>

namespace Ferrowind {

/// A granted screen-cast session and the stream of its picture, cropped to an area: what a still and a
/// frame stream both start with. The stream stops before the session closes.
struct PortalScreenCast {
    std::unique_ptr<ScreenCastSession> session;
    std::unique_ptr<PipeWireStream> stream;

    /// Asks the desktop for `display` (or a window), checks that it shares that display, and starts the
    /// stream. Blocks until the user has answered: never on the main thread.
    static Expected<PortalScreenCast, CaptureError> open(const ScreenCastPortal::Settings& portal,
                                                         const CaptureDisplay& display,
                                                         PipeWireStream::Settings stream,
                                                         PipeWireStream::Handlers handlers,
                                                         PortalCancellation& cancellation);
};

} // namespace Ferrowind

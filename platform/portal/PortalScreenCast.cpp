#include "PortalScreenCast.h"
#include "PortalLogging.h"

namespace Ferrowind {

namespace {

/// True when the shared monitor is not the display the area lies on, as far as the portal says where the
/// monitor is.
bool sharesOtherDisplay(const ScreenCastStreamInfo& stream, const CaptureDisplay& display) {
    return (stream.position && *stream.position != display.frame.topLeft()) ||
           (stream.size && *stream.size != display.frame.size());
}

} // namespace

Expected<PortalScreenCast, CaptureError> PortalScreenCast::open(const ScreenCastPortal::Settings& portal,
                                                                const CaptureDisplay& display,
                                                                PipeWireStream::Settings stream,
                                                                PipeWireStream::Handlers handlers,
                                                                PortalCancellation& cancellation) {
    auto session = ScreenCastPortal::open(portal, cancellation);
    if (!session) {
        return unexpected(session.error().captureError());
    }
    const ScreenCastStreamInfo& shared = (*session)->streams().front();
    if (portal.source == ScreenCastSource::monitor && sharesOtherDisplay(shared, display)) {
        // A remembered choice that no longer fits is forgotten, so that the desktop asks next time.
        for (const RestoreTokenStore* tokens : {&portal.restoreTokens, &portal.pointerRestoreTokens}) {
            if (tokens->save) {
                tokens->save({});
            }
        }
        qCWarning(lcPortal) << "the desktop shares" << shared.position.value_or(QPoint())
                            << shared.size.value_or(QSize()) << "instead of" << display.frame;
        return unexpected(CaptureError::platform(
            "The desktop shared another screen. Share the screen that shows the area, then try again."));
    }
    stream.fd = (*session)->takePipeWireFd();
    stream.node = shared.node;
    stream.display = QSizeF(display.frame.size());
    auto started = PipeWireStream::start(std::move(stream), std::move(handlers));
    if (!started) {
        return unexpected(started.error());
    }
    return PortalScreenCast{std::move(*session), std::move(*started)};
}

} // namespace Ferrowind

/*
 * Serves display lists, still images and frame streams of an X display, and each call opens its
 * own connection. nativeArea turns a filter's display and the configuration's source rectangle
 * into a rectangle of root pixels that must lie on the screen. readImage reads such a rectangle
 * from the capture source's drawable through a shared-memory image and returns an opaque copy of
 * the configured size. Still images are read once; makeStream only checks the area and hands the
 * settings to a stream that opens its own connection.
 */
#include "X11ScreenGrabber.h"
#include "X11CaptureSource.h"
#include "X11Connection.h"
#include "X11Displays.h"
#include "X11FrameStream.h"
#include "X11ShmImage.h"

#include <capture/CaptureSession.h>

#include <cmath>

namespace Ferrowind {

namespace {

/// The root pixels a capture configuration shows.
Expected<QRect, CaptureError> nativeArea(X11Connection& connection, const ContentFilter& filter,
                                         const StreamConfiguration& configuration) {
    const auto display = CaptureSession::findDisplay(x11Displays(connection), filter.displayID);
    if (!display) {
        return unexpected(display.error());
    }
    // Without a source rectangle the whole display is used, in display-local coordinates starting
    // at 0,0.
    const QRectF source =
        configuration.sourceRect.value_or(QRectF(QPointF(0, 0), QSizeF(display->frame.size())));
    // The rectangle is shifted by the display's origin into global coordinates, then the display
    // converts it to root pixels.
    const QRectF native = display->nativeRect(source.translated(display->frame.topLeft()));
    // Only the origin comes from the converted rectangle, rounded to the nearest pixel (1919.6
    // gives 1920); the size is the configured output size.
    const QRect area(static_cast<int>(std::lround(native.x())), static_cast<int>(std::lround(native.y())),
                     static_cast<int>(configuration.width), static_cast<int>(configuration.height));
    const QRect screen(0, 0, connection.screen().width_in_pixels, connection.screen().height_in_pixels);
    // The area must lie wholly on the root: on a 1920×1080 root, an area 40 pixels wide at x 1900
    // is refused.
    if (area.isEmpty() || !screen.contains(area)) {
        return unexpected(CaptureFailure::invalidRegion());
    }
    return area;
}

/// Reads `area` (root pixels) from a source into an image of its own, of the configured size.
Expected<QImage, CaptureError> readImage(X11Connection& connection, X11CaptureSource& source,
                                         const QRect& area, const StreamConfiguration& configuration) {
    const std::optional<X11CaptureSource::Drawable> drawable = source.drawable();
    if (!drawable) {
        return unexpected(CaptureFailure::windowUnavailable());
    }
    auto image = X11ShmImage::create(connection, area.width(), area.height());
    if (!image) {
        return unexpected(image.error());
    }
    // The area is in root pixels; subtracting the drawable's origin gives coordinates in the
    // drawable, so (120, 60) in a window at (100, 50) reads from (20, 10).
    const auto pixels = (*image)->read(drawable->id, area.translated(-drawable->origin));
    if (!pixels) {
        return unexpected(pixels.error());
    }
    // Blue, green, red, unused in little-endian words is the toolkit's RGB32 once the unused byte is 0xff,
    // which the toolkit's RGB32 requires: drawn onto anything with alpha, a 0 there would be transparent.
    // Copied before the memory goes.
    QImage opaque =
        QImage(pixels->data(), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32).copy();
    for (int y = 0; y < opaque.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x) {
            row[x] |= 0xff000000u;
        }
    }
    const QSize size(static_cast<int>(configuration.width), static_cast<int>(configuration.height));
    // Scaling runs only when the size read differs from the configured size.
    if (opaque.size() == size) {
        return opaque;
    }
    return opaque.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

Expected<std::vector<CaptureDisplay>, CaptureError> X11ScreenGrabber::displays() {
    // The connection is opened for this call and closed when it returns.
    auto connection = X11Connection::open(m_displayName);
    if (!connection) {
        return unexpected(connection.error());
    }
    return x11Displays(**connection);
}

Expected<QImage, CaptureError> X11ScreenGrabber::captureImage(const ContentFilter& filter,
                                                              const StreamConfiguration& configuration) {
    auto connection = X11Connection::open(m_displayName);
    if (!connection) {
        return unexpected(connection.error());
    }
    const auto area = nativeArea(**connection, filter, configuration);
    if (!area) {
        return unexpected(area.error());
    }
    auto source = X11CaptureSource::create(**connection, filter.includedWindow);
    if (!source) {
        return unexpected(source.error());
    }
    // Only a window source is settled; the screen is read at once.
    if (filter.includedWindow) {
        (*source)->settle(); // a window redirected just now repaints what was covered
    }
    return readImage(**connection, **source, *area, configuration);
}

Expected<QImage, CaptureError>
X11ScreenGrabber::captureWindowImage(WindowID window, const StreamConfiguration& configuration) {
    auto connection = X11Connection::open(m_displayName);
    if (!connection) {
        return unexpected(connection.error());
    }
    auto source = X11CaptureSource::create(**connection, window);
    if (!source) {
        return unexpected(source.error());
    }
    (*source)->settle();
    const std::optional<QPoint> origin = (*source)->windowOrigin();
    // An absent origin means the window can no longer be placed, which is reported as unavailable.
    if (!origin) {
        return unexpected(CaptureFailure::windowUnavailable());
    }
    // The whole frame: the window with what the window manager drew around it.
    const QRect frame(*origin,
                      QSize(static_cast<int>(configuration.width), static_cast<int>(configuration.height)));
    return readImage(**connection, **source, frame, configuration);
}

Expected<std::unique_ptr<FrameStream>, CaptureError>
X11ScreenGrabber::makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) {
    auto connection = X11Connection::open(m_displayName);
    if (!connection) {
        return unexpected(connection.error());
    }
    // The area is checked here so that no stream is made for a rectangle off the screen; this
    // connection closes on return, and the stream opens its own from the display name.
    const auto area = nativeArea(**connection, filter, configuration);
    if (!area) {
        return unexpected(area.error());
    }
    X11FrameStream::Settings settings;
    settings.displayName = m_displayName;
    settings.area = *area;
    settings.window = filter.includedWindow;
    settings.interval = configuration.minimumFrameInterval;
    // A queue depth of zero or less keeps the default of 3.
    settings.queueDepth = configuration.queueDepth > 0 ? configuration.queueDepth : settings.queueDepth;
    return std::unique_ptr<FrameStream>(std::make_unique<X11FrameStream>(std::move(settings)));
}

} // namespace Ferrowind

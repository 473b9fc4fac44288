/*
 * Starts captures of a chosen area, a whole display or a window, and takes each to a still image
 * or to a scrolling capture. Each entry point gets a session id from `begin`, and every later
 * callback checks it with `isCurrent`, so a result that arrives after the session was cancelled or
 * replaced does nothing. For an area, the screens may first be pictured in the background before
 * the overlay is shown. The overlay's confirmation lands in `captureArea`, which either takes a
 * still through `captureStill` or starts a scrolling capture. `captureStill` waits
 * `stillCaptureDelay`, takes the image in the background and shows it, remembering the area only
 * on success.
 */
#include "CaptureModel.h"

#include <algorithm>

namespace Ferrowind {

namespace {

/// The display showing a point of the native pixel space.
const CaptureDisplay* displayAt(const std::vector<CaptureDisplay>& displays, QPoint native) {
    // A display covers its native origin plus its logical frame size times its scale. For example,
    // a 1440×900 frame at scale 2 with origin (0,0) covers native points up to 2880×1800. The
    // first match wins where rectangles overlap.
    const auto found = std::find_if(displays.begin(), displays.end(), [native](const CaptureDisplay& d) {
        return QRectF(d.nativeOrigin, QSizeF(d.frame.size()) * d.scale).contains(native);
    });
    // The result points into `displays`, so the caller must keep that vector alive while using it.
    return found == displays.end() ? nullptr : &*found;
}

QString windowFailureText() {
    return QStringLiteral("Couldn’t capture the window. Keep it open and try again.");
}

QString displayUnavailableText() {
    return QString::fromStdString(CaptureFailure::displayUnavailable().message());
}

} // namespace

std::vector<CaptureDisplay> CaptureModel::currentDisplays() {
    auto displays = m_services.capture.grabber.displays();
    // A grabber error is treated like having no displays, which callers turn into the
    // display-unavailable failure or alert.
    return displays ? std::move(*displays) : std::vector<CaptureDisplay>{};
}

void CaptureModel::beginSelection(AreaCaptureMode mode, ScrollDirection direction) {
    const bool scrolling = mode == AreaCaptureMode::scrolling;
    // Where the desktop lists no windows, no window is looked for under the area: asking for one would
    // set a condition nothing checks.
    const QString instruction = scrolling && m_services.capture.windows.listsWindows()
                                    ? QStringLiteral("Drag to select an area inside one window")
                                    : QStringLiteral("Drag to select an area");
    // Without an id nothing else happens: no direction is stored and no displays are read.
    const std::optional<QUuid> id = begin(CapturePhase::selecting, instruction);
    if (!id) {
        return;
    }
    // Stored on the model now, because `captureArea` reads `m_scrollDirection` only when the area
    // is confirmed.
    setScrollDirection(direction);
    const std::vector<CaptureDisplay> displays = currentDisplays();
    if (displays.empty()) {
        failCapture(CaptureFailure::displayUnavailable(), *id, takeScreenshotFallback);
        return;
    }
    // Without pictures, the overlay gets an empty map and draws over what the screens show live.
    if (!m_services.capture.grabber.picturesScreensBeforeSelection()) {
        showSelection(*id, mode, displays, {}, instruction);
        return;
    }
    // The screens are pictured first, off the main thread: the desktop may ask the user.
    inBackground([this, id = *id, mode, displays, instruction,
                  &grabber = m_services.capture.grabber]() -> std::function<void()> {
        // This runs in the background; the function it returns does the follow-up work.
        auto pictures = grabber.captureDisplayPictures(displays);
        return [this, id, mode, displays, instruction, pictures = std::move(pictures)] {
            // The user may have cancelled, or the session may have moved on, while the screens
            // were pictured; such a result is dropped.
            if (!isCurrent(id) || m_phase != CapturePhase::selecting) {
                return;
            }
            if (!pictures) {
                failCapture(pictures.error(), id, takeScreenshotFallback);
                return;
            }
            showSelection(id, mode, displays, *pictures, instruction);
        };
    });
}

void CaptureModel::showSelection(const QUuid& id, AreaCaptureMode mode,
                                 const std::vector<CaptureDisplay>& displays,
                                 const std::map<uint32_t, QImage>& pictures, const QString& instruction) {
    // A scrolling area needs sides of at least `minimumScrollingSide`, while a still area needs
    // only one pixel.
    const double minimumPixels =
        mode == AreaCaptureMode::scrolling ? static_cast<double>(CaptureSession::minimumScrollingSide) : 1;
    m_services.overlay.select(
        displays, pictures, instruction, minimumPixels,
        [this, mode, id, pictures](const QRectF& rect, const CaptureDisplay& display) {
            // A display with no picture gives a null image, which the still path takes to mean
            // grabbing the screen at capture time.
            const auto picture = pictures.find(display.displayID);
            captureArea(rect, display, mode, id, picture != pictures.end() ? picture->second : QImage());
        },
        [this, id] {
            // A cancel from an overlay of an older session must not end a newer one.
            if (isCurrent(id)) {
                cancel();
            }
        });
}

void CaptureModel::captureArea(const QRectF& rect, const CaptureDisplay& display, AreaCaptureMode mode,
                               const QUuid& id, const QImage& picture) {
    // A confirmation that arrives once the session is gone or no longer selecting is ignored.
    // `repeatLastArea` reaches this point after `begin` has set the phase to selecting.
    if (!isCurrent(id) || m_phase != CapturePhase::selecting) {
        return;
    }
    // Built before the phase changes and passed on; a still remembers it only after the image is
    // taken.
    SavedArea savedArea = SavedArea::of(rect, display, mode, m_scrollDirection);
    setPhase(CapturePhase::starting);
    setStatus(QStringLiteral("Starting capture…"));
    if (mode == AreaCaptureMode::still) {
        // The overlay closes before the still is scheduled, so its windows are not in the image.
        m_services.overlay.close();
        captureStill(id, std::move(savedArea), display.scale,
                     QStringLiteral("Couldn’t capture the area. Select a new area and try again."),
                     [services = m_services.capture, rect, displayID = display.displayID, picture] {
                         // What the user saw and chose from, not what the screen shows a moment later.
                         return picture.isNull()
                                    ? CaptureSession::screenshot(services, rect, displayID)
                                    : CaptureSession::screenshot(services, rect, displayID, picture);
                     });
        return;
    }
    // A scrolling capture takes the saved area along to its own start.
    startScrollingCapture(id, rect, display, std::move(savedArea));
}

void CaptureModel::captureDisplay() {
    const std::vector<CaptureDisplay> displays = currentDisplays();
    const std::optional<QPoint> pointer = m_services.focus.pointerPosition();
    // An unknown pointer position, or a pointer off every display, falls back to the first
    // display.
    const CaptureDisplay* display = pointer ? displayAt(displays, *pointer) : nullptr;
    if (display == nullptr && !displays.empty()) {
        display = &displays.front(); // the primary display comes first
    }
    // Only reached when there are no displays at all.
    if (display == nullptr) {
        setAlert(displayUnavailableText());
        return;
    }
    // The session begins only after a display is found, so no session starts when there is nothing
    // to capture.
    const std::optional<QUuid> id = begin(CapturePhase::starting, QStringLiteral("Capturing display…"));
    if (!id) {
        return;
    }
    // No saved area is passed, so a display capture never replaces the last area.
    captureStill(
        *id, std::nullopt, display->scale,
        QStringLiteral("Couldn’t capture the display. Try again or capture a smaller area."),
        [services = m_services.capture, frame = QRectF(display->frame), displayID = display->displayID] {
            return CaptureSession::screenshot(services, frame, displayID);
        });
}

void CaptureModel::captureWindow() {
    // Where the desktop lists no windows, its own chooser picks one instead.
    if (!m_services.capture.windows.listsWindows()) {
        captureChosenWindow();
        return;
    }
    const std::optional<QUuid> id = begin(CapturePhase::selecting, QStringLiteral("Finding windows…"));
    if (!id) {
        return;
    }
    const QString fallback =
        QStringLiteral("Couldn’t list windows. Open the window you want to capture and try again.");
    // The windows are listed on the calling thread, before the chooser is shown.
    auto windows = CaptureSession::availableWindows(m_services.capture);
    if (!windows) {
        failCapture(windows.error(), *id, fallback);
        return;
    }
    if (windows->empty()) {
        failCapture(CaptureFailure::noWindowsAvailable(), *id, fallback);
        return;
    }
    m_services.windowChooser.chooseCaptureWindow(
        *windows, [this, id = *id, listed = *windows](std::optional<WindowID> chosen) {
            showWindowChoice(id, listed, chosen);
        });
}

void CaptureModel::captureChosenWindow() {
    const std::optional<QUuid> id = begin(CapturePhase::starting, QStringLiteral("Capturing window…"));
    if (!id) {
        return;
    }
    // The desktop shows its own chooser and tells nothing of the window's place: the first display's scale
    // (the primary's) is the best guess at its pixels.
    const std::vector<CaptureDisplay> displays = currentDisplays();
    // With no displays known, pixels are read at scale 1.
    const double scale = displays.empty() ? 1 : displays.front().scale;
    captureStill(*id, std::nullopt, scale, windowFailureText(),
                 [&grabber = m_services.capture.grabber] { return grabber.captureChosenWindowImage(); });
}

void CaptureModel::showWindowChoice(const QUuid& id, const std::vector<WindowInfo>& windows,
                                    std::optional<WindowID> chosen) {
    if (!isCurrent(id) || m_phase != CapturePhase::selecting) {
        return;
    }
    // No choice at all, or a window that was not offered, ends the session quietly through
    // `resetSession` rather than reporting a failure.
    const bool listed = chosen && std::any_of(windows.begin(), windows.end(), [&chosen](const WindowInfo& w) {
                            return w.windowID == *chosen;
                        });
    if (!listed) {
        resetSession();
        return;
    }
    // Window bounds are in pixels; the window is read at the scale of the display showing its middle. Taken
    // first: `windows` may belong to the picker, which goes with the phase.
    const auto window = std::find_if(windows.begin(), windows.end(),
                                     [&chosen](const WindowInfo& w) { return w.windowID == *chosen; });
    const std::vector<CaptureDisplay> displays = currentDisplays();
    // A window whose middle lies off every display is read at scale 1.
    const CaptureDisplay* display = displayAt(displays, window->bounds.center());
    const double scale = display != nullptr ? display->scale : 1;
    setPhase(CapturePhase::starting);
    setStatus(QStringLiteral("Capturing window…"));
    captureStill(id, std::nullopt, scale, windowFailureText(),
                 [services = m_services.capture, window = *chosen] {
                     return CaptureSession::screenshot(services, window);
                 });
}

void CaptureModel::repeatLastArea() {
    if (!m_lastArea) {
        return;
    }
    // The saved area is resolved against the displays now connected, and gives no region when its
    // display is gone.
    const std::optional<SavedArea::Region> region = m_lastArea->region(currentDisplays());
    if (!region) {
        setAlert(QStringLiteral(
            "The last area is unavailable with the current display setup. Select a new area to continue."));
        return;
    }
    const SavedArea area = *m_lastArea;
    const std::optional<QUuid> id =
        begin(CapturePhase::selecting, QStringLiteral("Restoring the last area…"));
    if (!id) {
        return;
    }
    // An area saved without a direction resumes scrolling downward.
    setScrollDirection(area.direction.value_or(ScrollDirection::down));
    // The null picture makes a still take the screen as it is now, since no picture was shown for
    // this area.
    captureArea(region->rect, region->display, area.mode, *id, QImage());
}

void CaptureModel::captureStill(const QUuid& id, std::optional<SavedArea> area, double pixelScale,
                                const QString& failureMessage,
                                std::function<Expected<QImage, CaptureError>()> taking) {
    // The scheduled task is kept in `m_stillCapture`, and a later call replaces it.
    m_stillCapture = m_services.scheduler.schedule(
        stillCaptureDelay, [this, id, area, pixelScale, failureMessage, taking] {
            inBackground([this, id, area, pixelScale, failureMessage, taking]() -> std::function<void()> {
                // `taking` runs off the main thread; most callers give it copies of the services,
                // but the chosen-window path uses the grabber by reference.
                Expected<QImage, CaptureError> image = taking();
                return [this, id, area, pixelScale, failureMessage, image = std::move(image)] {
                    // Only the session is checked here, not the phase, since display and window
                    // captures start in the starting phase.
                    if (!isCurrent(id)) {
                        return;
                    }
                    if (!image) {
                        failCapture(image.error(), id, failureMessage);
                        return;
                    }
                    // The area is remembered only for a successful area capture; display and
                    // window stills pass none.
                    if (area) {
                        rememberArea(*area);
                    }
                    // A still becomes a one-part screenshot, with downward direction and the scale
                    // of its display.
                    showCapture(CapturedScreenshot{{CapturedPart{CapturedPart::Image{*image}}}}, *image,
                                ScrollDirection::down, pixelScale);
                };
            });
        });
}

// The preference is written on every call, but `lastAreaChanged` is emitted only when the area
// differs.
void CaptureModel::rememberArea(const SavedArea& area) {
    m_services.preferences.setValue(PreferenceKey::lastCaptureArea, area.toJson());
    if (m_lastArea != area) {
        m_lastArea = area;
        emit lastAreaChanged();
    }
}

} // namespace Ferrowind

#pragma once

#include "PortalPointer.h"
#include "PortalScreenCast.h"

#include <capture/FrameStream.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Ferrowind {

/// Frames of an area of a display, shared by the desktop through the ScreenCast portal and received over
/// PipeWire. Starting returns at once: the desktop may ask the user first, on a thread of the stream's own,
/// and a refusal ends the stream through `didStop`.
class PortalFrameStream final : public FrameStream {
public:
    struct Settings {
        ScreenCastPortal::Settings portal;
        CaptureDisplay display;
        QRectF area; ///< display-local logical coordinates
        std::chrono::nanoseconds interval{33'333'334};
        int queueDepth = 3; ///< frames waiting on the queue beyond which frames are skipped
        /// Where set, the session also asks for the pointer, aimed at the area's centre while it runs.
        std::shared_ptr<PortalPointer> pointer;
    };

    explicit PortalFrameStream(Settings settings);
    ~PortalFrameStream() override;

    Expected<void, CaptureError> start(SerialQueue& queue, FrameOutput& output) override;
    Expected<void, CaptureError> stop() override;

private:
    void open();
    /// Lets the pointer scroll the area where the desktop granted control of it.
    void aimPointer(const ScreenCastSession& session);

    Settings m_settings;
    SerialQueue* m_queue = nullptr;
    FrameOutput* m_output = nullptr;
    std::shared_ptr<std::atomic<int>> m_waiting = std::make_shared<std::atomic<int>>(0);
    PortalCancellation m_cancellation;
    std::optional<PortalScreenCast> m_cast; ///< set by the opening thread, read after it ended
    std::thread m_opening;
};

} // namespace Ferrowind

#pragma once

#include "PipeWireFrame.h"

#include <capture/CaptureError.h>
#include <common/Expected.h>

#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ferrowind {

/// Receives the video of one PipeWire node on PipeWire's own thread: frames in memory the process can map
/// (shared memory or memfd), in one of the 32-bit RGB layouts, cropped to an area of the display the node
/// shows and paced to at most one frame per interval. Frames the producer marks corrupted, or whose
/// layout does not hold the picture, are dropped.
/// A frame of the area, its pixels tightly packed in the byte order blue, green, red, alpha.
struct CroppedFrame {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint8_t> pixels;
};

class PipeWireStream {
public:
    struct Settings {
        int fd = -1;       ///< a connection to the PipeWire daemon; the stream owns it
        uint32_t node = 0; ///< the node to receive from
        /// Logical coordinates inside the display the node shows; absent for the whole picture.
        std::optional<QRectF> area;
        QSizeF display; ///< the logical size of that display
        std::chrono::nanoseconds interval{0};
    };
    struct Handlers {
        /// Asked before each frame is copied: false skips it (the receiver is still busy).
        std::function<bool()> wantsFrame;
        /// A frame of the area: tightly packed, blue-green-red-alpha.
        std::function<void(CroppedFrame)> onFrame;
        /// The stream ended: the daemon or the producer went away, or it failed. Called once at most.
        std::function<void(const CaptureError&)> onStop;
    };

    /// Connects and starts receiving.
    static Expected<std::unique_ptr<PipeWireStream>, CaptureError> start(Settings settings,
                                                                         Handlers handlers);
    /// Stops receiving: no handler runs after it returns.
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    struct State;

private:
    explicit PipeWireStream(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace Ferrowind

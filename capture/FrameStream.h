#pragma once

#include <capture/CaptureError.h>
#include <capture/FrameOutput.h>
#include <common/Expected.h>
#include <common/SerialQueue.h>

namespace Ferrowind {

/// A running capture of frames of one area, as a platform backend provides it.
class FrameStream {
public:
    virtual ~FrameStream() = default;
    /// Starts delivering frames to `output`, each as a task on `queue`. The queue and the output must
    /// outlive the stream's delivery: until `stop()` returns or the stream is destroyed.
    virtual Expected<void, CaptureError> start(SerialQueue& queue, FrameOutput& output) = 0;
    /// Ends delivery: no frame task is queued after it returns.
    virtual Expected<void, CaptureError> stop() = 0;
};

} // namespace Ferrowind

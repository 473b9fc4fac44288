#pragma once

#include <capture/CaptureError.h>
#include <capture/StreamFrame.h>

namespace Ferrowind {

/// The receiver of a frame stream.
class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    /// Called on the queue the stream was started with, one frame at a time.
    virtual void didOutputFrame(const StreamFrame& frame) = 0;
    /// Called on any thread when the platform ends the stream with an error.
    virtual void didStop(const CaptureError& error) = 0;
};

} // namespace Ferrowind

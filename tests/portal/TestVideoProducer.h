#pragma once

#include <platform/portal/PipeWireFrame.h>
#include <stitching/PixelFrame.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Ferrowind::Testing {

/// A screen as a desktop shares it: a PipeWire video source that drives its own graph (no session
/// manager runs), shows a picture the test sets, and links itself to whatever video stream comes to
/// receive it.
class TestVideoProducer {
public:
    struct Settings {
        int fd = -1; ///< a connection to the daemon; the producer owns it
        PipeWirePixelFormat format = PipeWirePixelFormat::bgrx;
        int width = 0;
        int height = 0;
        int stridePadding = 0; ///< bytes after each row
        bool leavesStrideOut = false;
    };

    static std::unique_ptr<TestVideoProducer> start(const Settings& settings);
    ~TestVideoProducer();

    /// The node a portal names to its receivers; 0 until the daemon has given it one.
    uint32_t node() const;
    /// Waits up to a few seconds for the node; false when it never came.
    bool waitForNode() const;
    /// What the screen shows from the next frame on (red, green, blue, alpha bytes, the producer's size).
    void show(const PixelFrame& screen);
    /// Marks every frame from now on corrupted.
    void setCorrupted(bool corrupted);
    /// Frames sent so far.
    int64_t framesSent() const;

    struct State;

private:
    explicit TestVideoProducer(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace Ferrowind::Testing

// Frames of a window on a real X server (a private Xvfb): the cost of one grab with the sink's copy, and a
// stream held at 30 frames a second while the window changes all the time.
#include <TestPageWindow.h>
#include <XServerSession.h>

#include <capture/PixelTransforms.h>
#include <common/SerialQueue.h>
#include <platform/x11/X11CaptureSource.h>
#include <platform/x11/X11Connection.h>
#include <platform/x11/X11ScreenGrabber.h>
#include <platform/x11/X11ShmImage.h>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <time.h>
#include <unistd.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

using Clock = std::chrono::steady_clock;

/// A private X server showing a test page whose view is exactly the area to capture.
struct Desktop {
    std::unique_ptr<XServerSession> session;
    std::optional<TestPageWindow> page;
    QRect area;

    bool start(benchmark::State& state, int width, int height) {
        auto started = XServerSession::start(QSize(width + 80, height + 120));
        if (!started) {
            state.SkipWithError(started.error().c_str());
            return false;
        }
        session = std::move(*started);
        auto shown = TestPageWindow::launch(*session, {"Benchmark page", width, height, height * 3, 7, 0});
        if (!shown) {
            state.SkipWithError(shown.error().c_str());
            return false;
        }
        page = std::move(*shown);
        area = page->viewportOnScreen();
        return true;
    }
};

/// Changes a small square of the window every few milliseconds, so that every frame has news.
class Scribbler {
public:
    Scribbler(xcb_connection_t* connection, uint32_t window) : m_connection(connection), m_window(window) {
        m_gc = xcb_generate_id(connection);
        xcb_create_gc(connection, m_gc, window, 0, nullptr);
    }
    ~Scribbler() { xcb_free_gc(m_connection, m_gc); }

    void scribble() {
        const uint32_t colour = (m_count++ % 2 == 0) ? 0xFF0000 : 0x0000FF;
        xcb_change_gc(m_connection, m_gc, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t square{10, 10, 16, 16};
        xcb_poly_fill_rectangle(m_connection, m_window, m_gc, 1, &square);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    uint32_t m_window;
    xcb_gcontext_t m_gc;
    uint64_t m_count = 0;
};

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// Processor time a process has used so far, user and system (from /proc).
double processSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// Receives frames as the frame sink does: one tightly packed copy of every frame.
class CopyingOutput final : public FrameOutput {
public:
    void didOutputFrame(const StreamFrame& frame) override {
        const PixelFrame copy =
            PixelTransforms::opaqueRgbaFromBgra(frame.bytes, frame.width, frame.height, frame.stride);
        benchmark::DoNotOptimize(copy.bytes.data());
        ++frames;
    }
    void didStop(const CaptureError&) override { stopped = true; }

    std::atomic<int> frames{0};
    std::atomic<bool> stopped{false};
};

/// One frame: the window's pixmap read through shared memory, copied out of it, and the sink's copy.
void BM_X11FrameGrab(benchmark::State& state) {
    Desktop desktop;
    if (!desktop.start(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        return;
    }
    auto connection = X11Connection::open(desktop.session->displayName());
    auto source = X11CaptureSource::create(**connection, desktop.page->windowID());
    auto image = X11ShmImage::create(**connection, desktop.area.width(), desktop.area.height());
    if (!source || !image) {
        state.SkipWithError("The window cannot be read.");
        return;
    }
    const auto drawable = (*source)->drawable();
    const QRect rect = desktop.area.translated(-drawable->origin);
    for (auto _ : state) {
        const auto pixels = (*image)->read(drawable->id, rect);
        const std::vector<uint8_t> streamCopy(pixels->begin(), pixels->end());
        const PixelFrame sinkCopy = PixelTransforms::opaqueRgbaFromBgra(
            streamCopy, rect.width(), rect.height(), int64_t(rect.width()) * 4);
        benchmark::DoNotOptimize(sinkCopy.bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(rect.width()) * rect.height() * 4);
}

/// A stream for a few seconds while the window changes: frames per second, and the share of one core
/// this process (stream thread, sink's copy, the scribbling) and the X server use.
void BM_X11StreamAt30fps(benchmark::State& state) {
    Desktop desktop;
    if (!desktop.start(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        return;
    }
    X11ScreenGrabber grabber(desktop.session->displayName());
    const auto displays = grabber.displays();
    ContentFilter filter{displays->front().displayID, 1, desktop.page->windowID(), std::nullopt};
    StreamConfiguration configuration;
    configuration.width = desktop.area.width();
    configuration.height = desktop.area.height();
    configuration.sourceRect = QRectF(desktop.area);
    configuration.queueDepth = 3;
    Scribbler scribbler(desktop.session->connection(), desktop.page->windowID());

    for (auto _ : state) {
        auto stream = grabber.makeStream(filter, configuration);
        SerialQueue queue("bench.frames");
        CopyingOutput output;
        if (!stream || !(*stream)->start(queue, output)) {
            state.SkipWithError("The stream does not start.");
            return;
        }
        const auto duration = std::chrono::seconds(4);
        const double cpuBefore = processSeconds();
        const double serverBefore = processSeconds(desktop.session->serverProcessID());
        const auto start = Clock::now();
        while (Clock::now() - start < duration) {
            scribbler.scribble();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        (*stream)->stop();
        queue.async([] {}).get();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["fps"] = output.frames / seconds;
        state.counters["cpu_share"] = (processSeconds() - cpuBefore) / seconds;
        state.counters["server_cpu_share"] =
            (processSeconds(desktop.session->serverProcessID()) - serverBefore) / seconds;
        state.counters["ms_per_frame_cpu"] =
            1000 * (processSeconds() - cpuBefore) / std::max(1, output.frames.load());
    }
}

} // namespace

BENCHMARK(BM_X11FrameGrab)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X11StreamAt30fps)
    ->Args({1280, 800})
    ->Args({1920, 1080})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();

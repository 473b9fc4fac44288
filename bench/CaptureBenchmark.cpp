// Orientation and channel reordering of a captured frame against the cost of simply copying it.
#include <capture/PixelTransforms.h>
#include <capture/ScrollDirection.h>
#include <support/SyntheticPage.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// One full HD frame is the unit that every benchmark below processes.
constexpr int64_t frameWidth = 1920;
constexpr int64_t frameHeight = 1080;

const PixelFrame& frame() {
    // Being static, the page is built once on first use, outside any timed loop.
    static const PixelFrame page = makePage(frameWidth, frameHeight, 5);
    return page;
}

void setBytes(benchmark::State& state) {
    // Every benchmark counts one page frame's bytes per iteration, so all the rates compare
    // directly with the memcpy baseline.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame().bytes.size()));
}

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<uint8_t> target(frame().bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), frame().bytes.data(), target.size());
        // DoNotOptimize and ClobberMemory stop the compiler from dropping the copy as unused.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

/// Includes allocating the result, as the sink does for every frame.
void BM_Orient(benchmark::State& state, ScrollDirection direction) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(oriented(direction, frame(), false));
    }
    setBytes(state);
}

void BM_ChannelReorder(benchmark::State& state) {
    // A backend's frame: blue, green, red, unused, with padded rows.
    const int64_t stride = frameWidth * 4 + 64;
    const std::vector<uint8_t> bytes(static_cast<size_t>(stride * frameHeight), 0x80);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PixelTransforms::opaqueRgbaFromBgra(bytes, frameWidth, frameHeight, stride));
    }
    setBytes(state);
}

} // namespace

BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);
// Each BENCHMARK_CAPTURE line runs BM_Orient with one scroll direction, under the name given.
BENCHMARK_CAPTURE(BM_Orient, reflection_up, ScrollDirection::up)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Orient, clockwise_right, ScrollDirection::right)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Orient, counterclockwise_left, ScrollDirection::left)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChannelReorder)->Unit(benchmark::kMicrosecond);

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();

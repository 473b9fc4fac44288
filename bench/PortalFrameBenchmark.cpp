#include <platform/portal/PipeWireFrame.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace Ferrowind {
namespace {

/// The work each received frame costs us: cutting an area out of a 1920 × 1080 buffer the desktop shared,
/// in its own layout and with padded rows, into the tightly packed pixels the frame sink takes.
void BM_CopyAreaOfSharedScreen(benchmark::State& state) {
    const int width = 1920;
    const int height = 1080;
    const int stride = width * 4 + 256;
    const auto format = static_cast<PipeWirePixelFormat>(state.range(0));
    const QRect area(0, 0, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    std::vector<uint8_t> memory(static_cast<size_t>(stride) * height, 0x7f);
    const PipeWireChunk chunk{memory, 0, static_cast<uint32_t>(memory.size()), stride};
    for (auto _ : state) {
        auto pixels = copyArea({format, QSize(width, height)}, chunk, area);
        benchmark::DoNotOptimize(pixels);
    }
    state.SetBytesProcessed(state.iterations() * area.width() * area.height() * 4);
}
BENCHMARK(BM_CopyAreaOfSharedScreen)
    ->Args({int(PipeWirePixelFormat::bgrx), 1920, 1080})
    ->Args({int(PipeWirePixelFormat::rgbx), 1920, 1080})
    ->Args({int(PipeWirePixelFormat::bgrx), 800, 600})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Ferrowind

BENCHMARK_MAIN();

// Speed of the stitching hot path against the cost of simply copying a frame.
#include <stitching/Stitcher.h>
#include <support/ScrollingView.h>
#include <support/SyntheticPage.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

constexpr int64_t scrollStep = 60;

/// Frames of a page scrolled by `scrollStep` rows each, shared with the stitcher as the frame sink shares
/// them, so that handing one over copies nothing.
std::vector<std::shared_ptr<const PixelFrame>> scrolledFrames(int64_t width, int64_t height, int64_t count) {
    const PixelFrame page = makePage(width, height + scrollStep * (count - 1), 3);
    std::vector<std::shared_ptr<const PixelFrame>> frames;
    for (int64_t i = 0; i < count; ++i) {
        frames.push_back(std::make_shared<const PixelFrame>(cutFrame(page, i * scrollStep, height)));
    }
    return frames;
}

void BM_FrameMemcpy(benchmark::State& state, int64_t width, int64_t height) {
    const auto frames = scrolledFrames(width, height, 2);
    std::vector<uint8_t> target(frames[0]->bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), frames[0]->bytes.data(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(target.size()));
}

void BM_RowSignatures(benchmark::State& state, int64_t width, int64_t height) {
    const auto frames = scrolledFrames(width, height, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Stitcher::rowSignatures(*frames[0]));
    }
}

/// One frame scrolled by 60 rows appended to a stitcher that holds the previous ones. As in a capture,
/// the frame has just been written (by the channel-reordering copy), so it is in cache, and is handed over
/// whole: it is copied into a frame of its own outside the timing. The stitcher starts over every 300
/// frames, or before the image would pass the byte limit of a part, so that every frame is appended; the
/// allocator is set to keep the memory it freed, so the figure is the stitching work rather than the
/// kernel's first touch of new pages.
void BM_StitcherIngest(benchmark::State& state, int64_t width, int64_t height) {
    const int64_t framesPerCapture =
        std::min<int64_t>(300, (Stitcher::maximumBytes / (width * 4) - height) / scrollStep + 1);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const PixelFrame page = makePage(width, height + scrollStep * (framesPerCapture - 1), 3);
    const auto frameBytes = static_cast<int64_t>(width * height * 4);
    Stitcher stitcher(Stitcher::maximumPartHeight, 256);
    // One whole capture first, so that the allocator holds the memory a capture needs.
    for (int64_t top = 0; top < framesPerCapture; ++top) {
        stitcher.ingest(cutFrame(page, top * scrollStep, height));
    }
    int64_t next = framesPerCapture;
    for (auto _ : state) {
        state.PauseTiming();
        if (next == framesPerCapture) {
            stitcher = Stitcher(Stitcher::maximumPartHeight, 256);
            stitcher.ingest(cutFrame(page, 0, height));
            next = 1;
        }
        const auto top = page.bytes.begin() + next++ * scrollStep * width * 4;
        PixelFrame frame{width, height, std::vector<uint8_t>(top, top + frameBytes)};
        state.ResumeTiming();
        benchmark::DoNotOptimize(stitcher.ingest(std::move(frame)));
    }
}

/// Frames that only the tolerant stage aligns: a view with a header, a footer and two levels of noise,
/// scrolled by `scrollStep` rows; each is stitched onto the previous one.
void BM_StitcherIngestBarsAndNoise(benchmark::State& state) {
    constexpr int64_t frames = 40;
    const ScrollingView view(makePage(1920, 1080 + scrollStep * frames, 3), 1080, {90, 90, 6, 2});
    std::vector<std::shared_ptr<const PixelFrame>> views;
    for (int64_t i = 0; i < frames; ++i) {
        views.push_back(
            std::make_shared<const PixelFrame>(view.frameAt(i * scrollStep, static_cast<uint32_t>(i))));
    }
    Stitcher stitcher(Stitcher::maximumPartHeight, 256);
    int64_t next = frames;
    for (auto _ : state) {
        if (next == frames) {
            state.PauseTiming();
            stitcher = Stitcher(Stitcher::maximumPartHeight, 256);
            stitcher.ingest(views[0]);
            next = 1;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(stitcher.ingest(views[static_cast<size_t>(next++)]));
    }
}

/// A frame that aligns with nothing (the view switched to other content): every stage tries and fails.
void BM_StitcherIngestUnrelated(benchmark::State& state) {
    const PixelFrame page = makePage(1920, 3000, 3);
    const auto unrelated = std::make_shared<const PixelFrame>(cutFrame(makePage(1920, 3000, 99), 0, 1080));
    Stitcher stitcher(Stitcher::maximumPartHeight, 256);
    stitcher.ingest(cutFrame(page, 0, 1080));
    stitcher.ingest(cutFrame(page, 60, 1080));
    for (auto _ : state) {
        benchmark::DoNotOptimize(stitcher.ingest(unrelated));
    }
}

/// A whole capture: 300 frames of a 1920-wide page, then the finished image.
void BM_StitcherCapture300Frames(benchmark::State& state) {
    const auto frames = scrolledFrames(1920, 1080, 300);
    for (auto _ : state) {
        Stitcher stitcher(Stitcher::maximumPartHeight, 256);
        for (const auto& frame : frames) {
            stitcher.ingest(frame);
        }
        benchmark::DoNotOptimize(stitcher.image());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_FrameMemcpy, 1920x1080, 1920, 1080)->Name("BM_FrameMemcpy_1920x1080");
BENCHMARK_CAPTURE(BM_StitcherIngest, 1920x1080, 1920, 1080)->Name("BM_StitcherIngest_1920x1080");
BENCHMARK_CAPTURE(BM_RowSignatures, 1920x1080, 1920, 1080)->Name("BM_RowSignatures_1920x1080");
BENCHMARK_CAPTURE(BM_FrameMemcpy, 800x600, 800, 600)->Name("BM_FrameMemcpy_800x600");
BENCHMARK_CAPTURE(BM_StitcherIngest, 800x600, 800, 600)->Name("BM_StitcherIngest_800x600");
BENCHMARK_CAPTURE(BM_RowSignatures, 800x600, 800, 600)->Name("BM_RowSignatures_800x600");
BENCHMARK(BM_StitcherIngestBarsAndNoise)
    ->Name("BM_StitcherIngestBarsAndNoise_1920x1080")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StitcherIngestUnrelated)
    ->Name("BM_StitcherIngestUnrelated_1920x1080")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StitcherCapture300Frames)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

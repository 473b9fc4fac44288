// Encoding a tall screenshot part as PNG: our codec against Qt's PNG writer and libspng, and decoding.
#include <capture/PngCodec.h>
#include <support/SyntheticPage.h>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// A part is 1920 × 20000 pixels of four bytes: 7680 bytes a row, 153,600,000 bytes in all.
constexpr int partWidth = 1920;
constexpr int partHeight = 20000;

/// A part as the capture makes it: opaque red, green, blue, unused.
const QImage& part() {
    // Built once on the first call and then shared by every benchmark, encoders and decoders
    // alike.
    static const QImage image = [] {
        const PixelFrame page = makePage(partWidth, partHeight, 21);
        QImage result(partWidth, partHeight, QImage::Format_RGBX8888);
        for (int y = 0; y < partHeight; ++y) {
            // Copied row by row through scanLine, so the result does not depend on the image's row
            // stride.
            std::memcpy(result.scanLine(y), page.bytes.data() + static_cast<size_t>(y) * partWidth * 4,
                        partWidth * 4);
        }
        return result;
    }();
    return image;
}

void reportSize(benchmark::State& state, size_t bytes) {
    // "MB" is decimal (1e6 bytes), not mebibytes.
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_EncodePngCodec(benchmark::State& state) {
    // Holds the size from the last iteration; every iteration encodes the same image.
    size_t size = 0;
    for (auto _ : state) {
        const auto data = PngCodec::encode(part());
        size = static_cast<size_t>(data->size());
    }
    reportSize(state, size);
}

void BM_EncodeQtWriter(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state) {
        QByteArray data;
        QBuffer buffer(&data);
        part().save(&buffer, "PNG");
        size = static_cast<size_t>(data.size());
    }
    reportSize(state, size);
}

/// libspng takes packed RGB rows, so the timing includes dropping the fourth byte.
void encodeWithSpng(benchmark::State& state, bool sameSettings) {
    size_t size = 0;
    for (auto _ : state) {
        // 1920 × 20000 × 3 = 115,200,000 bytes, allocated anew in each iteration and so inside the
        // timing.
        std::vector<uint8_t> rgb(static_cast<size_t>(partWidth) * partHeight * 3);
        for (int y = 0; y < partHeight; ++y) {
            const uchar* source = part().constScanLine(y);
            uint8_t* target = rgb.data() + static_cast<size_t>(y) * partWidth * 3;
            for (int x = 0; x < partWidth; ++x) {
                // Keeps the first three bytes of each pixel (red, green, blue) and drops the
                // unused fourth.
                std::memcpy(target + x * 3, source + x * 4, 3);
            }
        }
        spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
        spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
        // Eight bits a channel, RGB without alpha; the three zeros leave compression, filter and
        // interlace methods at their standard values.
        spng_ihdr header{partWidth, partHeight, 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
        spng_set_ihdr(context, &header);
        // Level 6 with row filtering turned off; without this, libspng's own defaults are timed.
        if (sameSettings) {
            spng_set_option(context, SPNG_IMG_COMPRESSION_LEVEL, 6);
            spng_set_option(context, SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING);
        }
        if (spng_encode_image(context, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) {
            state.SkipWithError("libspng could not encode");
        }
        int error = 0;
        size_t length = 0;
        void* png = spng_get_png_buffer(context, &length, &error);
        size = length;
        // libspng hands over a buffer that the caller must release with free.
        std::free(png);
        spng_ctx_free(context);
    }
    reportSize(state, size);
}

void BM_EncodeSpngDefaults(benchmark::State& state) {
    encodeWithSpng(state, false);
}

void BM_EncodeSpngSameSettings(benchmark::State& state) {
    encodeWithSpng(state, true);
}

const QByteArray& encodedPart() {
    // Encoded once with PngCodec, so both decoders read the same bytes.
    static const QByteArray data = *PngCodec::encode(part());
    return data;
}

void BM_DecodePngCodec(benchmark::State& state) {
    const auto& data = encodedPart();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PngCodec::decode(
            {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())}));
    }
}

void BM_DecodeQtReader(benchmark::State& state) {
    // The decoded part is about 146 MiB (1920 × 20000 × 4 bytes).
    QImageReader::setAllocationLimit(1024); // megabytes: the part is larger than Qt's default limit
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(encodedPart());
        QImageReader reader(&buffer, "png");
        benchmark::DoNotOptimize(reader.read());
    }
}

} // namespace

// Each benchmark runs a fixed three iterations, since one encode of the part is slow.
BENCHMARK(BM_EncodePngCodec)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeQtWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeSpngDefaults)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeSpngSameSettings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodePngCodec)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeQtReader)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

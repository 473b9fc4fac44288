// The workspace's paths that run while a user looks at a long capture: painting the view as it scrolls,
// at fit-to-width and at actual size, and drawing the thumbnails of the parts.
#include <app/workspace/ScaledImageTiles.h>
#include <controller/CapturePartThumbnailRenderer.h>

#include <benchmark/benchmark.h>

#include <QPainter>

using namespace Ferrowind;

namespace {

/// A part of the largest size a capture makes, with rows that differ so that nothing is trivially uniform.
const QImage& tallPart() {
    static const QImage part = [] {
        QImage image(1920, 32768, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                row[x] = qRgb((x + y) & 0xff, (x * 3 + y) & 0xff, (y * 7) & 0xff);
            }
        }
        return image;
    }();
    return part;
}

/// One frame of a view 1000 × 700 device pixels scrolled by 40 rows a frame, as a wheel scroll does.
void paintScrolling(benchmark::State& state, int shownWidth, double ratio) {
    ScaledImageTiles tiles;
    tiles.setImage(tallPart());
    QImage view(1000, 700, QImage::Format_ARGB32_Premultiplied);
    view.setDevicePixelRatio(ratio);
    const double height = static_cast<double>(tallPart().height()) * shownWidth / tallPart().width() / ratio;
    const QRectF target(0, 0, shownWidth / ratio, height);
    double top = 0;
    for (auto _ : state) {
        QPainter painter(&view);
        painter.translate(0, -top);
        tiles.paint(painter, target, QRectF(0, top, 1000 / ratio, 700 / ratio), ratio);
        painter.end();
        top += 40 / ratio;
        if (top + 700 / ratio > height) {
            top = 0;
        }
    }
}

void BM_PaintFitWidth(benchmark::State& state) {
    paintScrolling(state, 960, 1);
}
BENCHMARK(BM_PaintFitWidth)->Unit(benchmark::kMillisecond);

void BM_PaintFitWidthScale2(benchmark::State& state) {
    paintScrolling(state, 1800, 2);
}
BENCHMARK(BM_PaintFitWidthScale2)->Unit(benchmark::kMillisecond);

void BM_PaintActualSize(benchmark::State& state) {
    paintScrolling(state, 1920, 1);
}
BENCHMARK(BM_PaintActualSize)->Unit(benchmark::kMillisecond);

/// The worst frame: a jump (the minimap, a reveal) to a place none of whose bands is scaled yet.
void BM_PaintFitWidthAfterAJump(benchmark::State& state) {
    QImage view(1000, 700, QImage::Format_ARGB32_Premultiplied);
    const double height = static_cast<double>(tallPart().height()) * 960 / tallPart().width();
    double top = 0;
    for (auto _ : state) {
        ScaledImageTiles tiles;
        tiles.setImage(tallPart());
        QPainter painter(&view);
        painter.translate(0, -top);
        tiles.paint(painter, QRectF(0, 0, 960, height), QRectF(0, top, 1000, 700), 1);
        painter.end();
        top = top + 5000 > height - 700 ? 0 : top + 5000;
    }
}
BENCHMARK(BM_PaintFitWidthAfterAJump)->Unit(benchmark::kMillisecond);

/// A thumbnail of a part that is not shown: read, rendered only where the thumbnail shows, scaled.
void BM_ThumbnailOfAPart(benchmark::State& state) {
    const CapturedPart part{CapturedPart::Image{tallPart()}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(CapturePartThumbnailRenderer::draw(part, {}, std::nullopt));
    }
}
BENCHMARK(BM_ThumbnailOfAPart)->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Times ScreenshotDocument::render on three stored documents: a 1920 × 20000 part with cuts and
 * fifty annotations, a narrow text box holding one 100,000-letter word, and a page of many
 * numbered steps. The first benchmark also reads /proc/self to find the peak memory a render adds
 * beyond its result. resetPeakResidentSize must run right before each render so that the VmHWM
 * read afterwards covers that render alone. Sizes are reported in mebibytes.
 */
#include <document/ScreenshotDocument.h>

#include <QFile>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace Ferrowind {
namespace {

constexpr int partWidth = 1920;
constexpr int partHeight = 20000;
constexpr double mebibyte = 1024.0 * 1024.0;

/// A tall page of alternating bands, like a long document captured by scrolling.
QImage tallPart() {
    // 1920 × 20000 × 4 = 153,600,000 bytes, about 146.5 MiB.
    QImage image(partWidth, partHeight, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A 20-row band every 40 rows: 500 bands down the part.
    for (int y = 0; y < partHeight; y += 40) {
        painter.fillRect(0, y, partWidth, 20, QColor(225, 232, 240));
    }
    return image;
}

ScreenshotEdit annotation(ScreenshotAnnotation::Kind kind) {
    return {ScreenshotEdit::Annotation{ScreenshotAnnotation{QUuid::createUuid(), std::move(kind)}}};
}

/// Five cuts and fifty annotations of every kind spread down the part.
std::vector<ScreenshotEdit> typicalEdits() {
    std::vector<ScreenshotEdit> edits;
    // Horizontal cuts of 700 rows each: 1500–2200, 6200–6900, 9000–9700 and 15500–16200.
    for (const double start : {1500.0, 6200.0, 9000.0, 15500.0}) {
        edits.push_back({ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, start, start + 700}}});
    }
    // One vertical cut removes columns 1500 to 1700.
    edits.push_back({ScreenshotEdit::Cut{{ScreenshotCut::Axis::vertical, 1500, 1700}}});
    for (int index = 0; index < 50; ++index) {
        // y runs from 200 to 200 + 49 × 390 = 19310, so every annotation lands inside the 20000
        // rows.
        const double y = 200 + index * 390.0;
        // The cases cycle by index, so each of the five kinds appears ten times.
        switch (index % 5) {
        case 0:
            edits.push_back(annotation({ScreenshotAnnotation::Arrow{QPointF(100, y),
                                                                    QPointF(600, y + 150),
                                                                    QPointF(300, y - 50),
                                                                    {AnnotationColor::red, 6, true}}}));
            break;
        case 1:
            edits.push_back(annotation({ScreenshotAnnotation::Step{
                QPointF(900, y), index, std::nullopt, QStringLiteral("note"), {AnnotationColor::blue, 40}}}));
            break;
        case 2:
            edits.push_back(annotation({ScreenshotAnnotation::Text{
                QRectF(1000, y, 360, 120),
                QStringLiteral("A text box with a few words that wrap onto two lines"),
                {AnnotationColor::white, 22, TextBackground::accent, TextPreset::callout},
                QPointF(900, y + 200)}}));
            break;
        case 3:
            edits.push_back(annotation({ScreenshotAnnotation::Redact{QRectF(200, y, 800, 60)}}));
            break;
        default:
            // This case is a plain ScreenshotEdit::Arrow, not an annotation.
            edits.push_back({ScreenshotEdit::Arrow{QPointF(1300, y), QPointF(1800, y + 100)}});
            break;
        }
    }
    return edits;
}

/// Resets the process's peak resident size so that the next reading covers one render alone.
void resetPeakResidentSize() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly)) {
        // On Linux, writing "5" resets the peak resident size; if the file cannot be opened, the
        // peak keeps earlier highs.
        clearRefs.write("5");
    }
}

/// A size in bytes from /proc/self/status: "VmRSS:" now, "VmHWM:" the peak since the last reset.
double processSize(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            // The kernel reports kB, e.g. "VmHWM:   204800 kB" gives 204800 × 1024 bytes; returns
            // 0 when the file or field is missing.
            return line.mid(field.size()).trimmed().split(' ').front().toDouble() * 1024;
        }
    }
    return 0;
}

void BM_RenderTallPartWithCutsAndAnnotations(benchmark::State& state) {
    const ScreenshotDocument document{tallPart(), typicalEdits()};
    double extraPeak = 0;
    double resultBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The baseline is read before the reset, with the document already built.
        const double before = processSize("VmRSS:");
        resetPeakResidentSize();
        state.ResumeTiming();
        const auto image = document.render();
        benchmark::DoNotOptimize(image.hasValue());
        state.PauseTiming();
        resultBytes = image.hasValue() ? double(image.value().sizeInBytes()) : 0;
        // E.g. a 600 MiB peak, a 300 MiB baseline and a 140 MiB result give 160 MiB; the largest
        // value over all iterations is kept.
        extraPeak = std::max(extraPeak, processSize("VmHWM:") - before - resultBytes);
        state.ResumeTiming();
    }
    state.counters["sourceMiB"] = double(document.original.sizeInBytes()) / mebibyte;
    state.counters["resultMiB"] = resultBytes / mebibyte;
    state.counters["peakBeyondResultMiB"] = extraPeak / mebibyte;
}
BENCHMARK(BM_RenderTallPartWithCutsAndAnnotations)->Unit(benchmark::kMillisecond)->Iterations(5);

/// A stored text box holding one unbroken word of 100,000 letters in a narrow frame: 400 pixels tall
/// (argument 0) or tall enough for every line (argument 1).
void BM_RenderTextBoxWithLongWord(benchmark::State& state) {
    QImage page(400, 900, QImage::Format_RGBA8888);
    page.fill(Qt::white);
    QString word;
    for (int index = 0; index < 100000; ++index) {
        // index × 7 % 26 cycles through the alphabet with no spaces, so the word has no place to
        // break.
        word.append(QChar(u'a' + index * 7 % 26));
    }
    const TextStyle style{AnnotationColor::black, 22, TextBackground::none, TextPreset::callout};
    constexpr double width = 150;
    // Argument 0 gives a 400-pixel frame; argument 1 gives a frame tall enough for every wrapped
    // line.
    const double height = state.range(0) ? style.fittedHeight(word, width) : 400;
    const ScreenshotDocument document{
        page,
        {annotation({ScreenshotAnnotation::Text{QRectF(20, 20, width, height), word, style, std::nullopt}})}};
    for (auto _ : state) {
        const auto image = document.render();
        benchmark::DoNotOptimize(image.hasValue());
    }
    state.counters["frameHeight"] = height;
}
BENCHMARK(BM_RenderTextBoxWithLongWord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A stored document with 100,000 numbered steps over a large page.
void BM_RenderManySteps(benchmark::State& state) {
    QImage page(1000, 1000, QImage::Format_RGBA8888);
    page.fill(Qt::white);
    std::vector<ScreenshotEdit> edits;
    const int count = int(state.range(0));
    for (int index = 0; index < count; ++index) {
        // A 48 × 48 grid at 20-pixel spacing; index / 48 % 48 wraps every 2304 steps, so large
        // counts stack steps on the same spots.
        const QPointF at(20 + (index % 48) * 20, 20 + (index / 48 % 48) * 20);
        const auto color = index % 2 ? AnnotationColor::blue : AnnotationColor::red;
        edits.push_back(
            annotation({ScreenshotAnnotation::Step{at, index + 1, std::nullopt, QString(), {color, 32}}}));
    }
    const ScreenshotDocument document{page, std::move(edits)};
    for (auto _ : state) {
        const auto image = document.render();
        benchmark::DoNotOptimize(image.hasValue());
    }
    // An inverted iteration-invariant rate divides the time by count, giving seconds per step.
    state.counters["perStep"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderManySteps)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace Ferrowind

// Recognising the text of every part of a long scrolling capture, as find, redaction and "copy all text" ask
// for it: the controller runs the parts on both cores, so the text of a 10-part capture should come in well
// under the sum of what each part takes alone, while the main thread stays free.
//
// The capture is real: a page of text scrolled through the frame sink of a simulated desktop by Auto-scroll
// into parts of the given height. Each run first times every part alone (the same document and recognition
// the controller runs for it, one after the other), then asks the controller for all parts at once. Counters:
// "sum_of_parts_s" and "all_parts_s" (wall seconds), "ratio" (all ÷ sum; goal at most 0.6 on 2 cores) and
// "longest_main_thread_step_ms" (the longest the controller held the main thread meanwhile).
#include <output/CaptureRenderState.h>
#include <platform/tesseract/TesseractTextRecognizer.h>
#include <support/CaptureModelFixture.h>
#include <support/TextScreenshot.h>
#include <text/ScreenshotEditingOCR.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace Ferrowind;
using namespace Ferrowind::Testing;
using namespace std::chrono_literals;

namespace {

PixelFrame pixelFrame(const QImage& image) {
    const QImage rgbx = image.convertToFormat(QImage::Format_RGBX8888);
    PixelFrame frame{rgbx.width(), rgbx.height(), {}};
    frame.bytes.reserve(static_cast<std::size_t>(rgbx.width()) * rgbx.height() * 4);
    for (int y = 0; y < rgbx.height(); ++y) {
        const auto* row = rgbx.constScanLine(y);
        frame.bytes.insert(frame.bytes.end(), row, row + rgbx.width() * 4);
    }
    return frame;
}

/// A scrolling capture of `parts` parts of `partHeight` rows of a 1920-wide page of text, finished and shown.
class LongTextCapture : public CaptureModelFixture {
public:
    static constexpr int width = 1920;
    static constexpr int areaHeight = 1000;

    LongTextCapture(int parts, int partHeight) {
        const QRect screen(1280, 0, width, 1200);
        m_desktop.addScreen({2, screen, 1, screen.topLeft()});
        const QRect bounds(screen.x(), 100, width, areaHeight);
        // The page ends a little after the last part is full, so that the capture stops by itself.
        addBrowser(bounds,
                   pixelFrame(renderTextPage(QSize(width, parts * partHeight + areaHeight), 11).image), 120);
        // A new part begins with the frame the last one ended on, which the last one then gives up: a part
        // holds the limit less one frame's rows.
        makeModel(partHeight + areaHeight, {}, nullptr, &m_tesseract);
        m_area = bounds;
        m_focus.movePointer(bounds.center());
        if (!model().captureScrollingArea(bounds, 2, ScrollDirection::down)) {
            return;
        }
        advance(500ms);
        for (int part = 0; part < parts; ++part) {
            if (part > 0) {
                model().beginNextPart();
                settle(); // a new part goes on with Auto-scroll
            }
            if (!model().isAutoScrolling()) {
                model().toggleAutoScroll();
            }
            // Until the part is full, or the page ends in the last one.
            for (int64_t height = -1; !model().reachedLimit() && height != model().captureHeight();) {
                height = model().captureHeight();
                advance(2s);
            }
        }
        finish();
    }

    using CaptureModelFixture::model;

    bool ready() const {
        return m_model->phase() == CapturePhase::preview && m_model->capturedScreenshot()->parts.size() > 1;
    }

    /// Every part recognised alone, one after the other, as the controller reads one part.
    double secondsForEachPartAlone() {
        const CaptureRenderState state{*model().capturedScreenshot(), {}};
        QElapsedTimer timer;
        timer.start();
        for (int part = 0; part < static_cast<int>(state.screenshot.parts.size()); ++part) {
            const auto document = state.document(part);
            if (!document) {
                return -1;
            }
            const ScreenshotEditingOCR ocr(ScreenshotDocument::layout(document->original.size(), {}), {}, {});
            benchmark::DoNotOptimize(ocr.lines(*document, std::nullopt, {},
                                               TextRecognitionContext{m_tesseract, m_identifier, {}}));
        }
        return double(timer.nsecsElapsed()) / 1e9;
    }

    /// Every part recognised through the controller, as find asks for it right after a change of languages
    /// made all text unknown (the shown part starts by itself); the main thread turns its event loop
    /// meanwhile, as the workspace's would.
    std::pair<double, double> secondsForAllParts() {
        bool done = false;
        QElapsedTimer timer;
        timer.start();
        model().setOCRLanguages(englishOnly);
        model().findText(QStringLiteral("the"), [&](const CaptureModel::FindResult&) { done = true; });
        double longestStep = 0;
        while (!done) {
            QElapsedTimer step;
            step.start();
            QCoreApplication::sendPostedEvents();
            longestStep = std::max(longestStep, double(step.nsecsElapsed()) / 1e6);
            QThread::msleep(5);
        }
        return {double(timer.nsecsElapsed()) / 1e9, longestStep};
    }

private:
    void TestBody() override {}

    /// Not the languages the capture was read in first, so that switching to them makes its text unknown.
    const QStringList englishOnly{QStringLiteral("en-US")};

    TesseractTextRecognizer m_tesseract;
    UndecidedLanguageIdentifier m_identifier;
};

void BM_RecognizeAllParts(benchmark::State& state) {
    LongTextCapture capture(int(state.range(0)), int(state.range(1)));
    if (!capture.ready()) {
        state.SkipWithError("the scrolling capture did not give the parts");
        return;
    }
    for (auto _ : state) {
        const double alone = capture.secondsForEachPartAlone();
        const auto [all, longestStep] = capture.secondsForAllParts();
        state.counters["sum_of_parts_s"] = alone;
        state.counters["all_parts_s"] = all;
        state.counters["ratio"] = all / alone;
        state.counters["longest_main_thread_step_ms"] = longestStep;
        state.counters["parts"] = double(capture.model().capturedScreenshot()->parts.size());
    }
}
// The goal's capture, and a small one to try a change quickly (--benchmark_filter=/4/).
BENCHMARK(BM_RecognizeAllParts)
    ->Args({10, 10000})
    ->Args({4, 2000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

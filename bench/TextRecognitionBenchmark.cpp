// Recognition of a 1600 × 6000 screenshot of text: the pipeline against plain Tesseract (the whole image, its
// default settings). Each reports its character error rate against the text that was drawn, "cer".
//
// Recognition of screenshots of windows with real text (the first pages of ferrowind-ocr-eval's tuning set:
// one of each layout, themes, fonts and both scales): the pipeline against plain Tesseract (×2, sparse text,
// eng+swe, no repairs) on the same images in the same run. Each reports the process CPU seconds an image,
// "cpu_s_per_image" (all threads, both cores allowed), and its character error rate, "cer".

#include <ferrowind-ocr-eval/EvalPage.h>
#include <ferrowind-ocr-eval/EvalScore.h>
#include <ferrowind-ocr-eval/PlainTesseract.h>
#include <platform/tesseract/TesseractLanguages.h>
#include <platform/tesseract/TesseractTextRecognizer.h>
#include <platform/tesseract/TextCatLanguageIdentifier.h>
#include <support/TextScreenshot.h>
#include <text/ScreenshotText.h>

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <ctime>
#include <functional>
#include <memory>

using namespace Ferrowind;

namespace {

const Testing::TextScreenshot& page() {
    static const Testing::TextScreenshot rendered = Testing::renderTextPage(QSize(1600, 6000), 7);
    return rendered;
}

void reportQuality(benchmark::State& state, const QStringList& recognised) {
    const QString expected = Testing::comparableText(page().lines);
    state.counters["cer"] = Testing::characterErrorRate(expected, Testing::comparableText(recognised));
    state.counters["lines"] = double(page().lines.size());
}

void BM_PipelineRecognition(benchmark::State& state) {
    const TesseractTextRecognizer recognizer;
    const TextCatLanguageIdentifier identifier;
    const TextRecognitionContext context{recognizer, identifier, {}};
    QStringList recognised;
    for (auto _ : state) {
        const auto lines = ScreenshotText::lines(page().image, {}, context);
        if (!lines) {
            state.SkipWithError(lines.error().description().c_str());
            return;
        }
        recognised.clear();
        for (const ScreenshotText::Line& line : *lines) {
            recognised.append(line.value);
        }
    }
    reportQuality(state, recognised);
}
BENCHMARK(BM_PipelineRecognition)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_PlainTesseract(benchmark::State& state) {
    const QImage image = page().image.convertToFormat(QImage::Format_RGB888);
    QStringList recognised;
    for (auto _ : state) {
        tesseract::TessBaseAPI api;
        if (api.Init(TesseractLanguages::dataPath().toStdString().c_str(), "eng") != 0) {
            state.SkipWithError("Tesseract could not load English");
            return;
        }
        api.SetImage(image.constBits(), image.width(), image.height(), 3, int(image.bytesPerLine()));
        const std::unique_ptr<char[]> text(api.GetUTF8Text());
        recognised = QString::fromUtf8(text.get()).split(u'\n');
        api.End();
    }
    reportQuality(state, recognised);
}
BENCHMARK(BM_PlainTesseract)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

/// One page of each layout of the evaluation, a third of them at scale 2.
const std::vector<OcrEval::EvalPage>& windowScreenshots() {
    static const std::vector<OcrEval::EvalPage> pages = [] {
        const OcrEval::EvalCorpus corpus = OcrEval::EvalCorpus::load(0);
        const OcrEval::EvalFonts fonts = OcrEval::EvalFonts::of(0);
        std::vector<OcrEval::EvalPage> rendered;
        for (int index = 0; index < 9; ++index) {
            rendered.push_back(OcrEval::renderPage(index, 1009, corpus, fonts));
        }
        return rendered;
    }();
    return pages;
}

/// Reads every screenshot once per iteration and reports CPU seconds an image and the character error rate.
void readWindowScreenshots(benchmark::State& state,
                           const std::function<std::vector<OcrEval::ReadLine>(const QImage&)>& read) {
    const std::vector<OcrEval::EvalPage>& pages = windowScreenshots();
    OcrEval::Score score;
    double cpuSeconds = 0;
    int images = 0;
    for (auto _ : state) {
        score.clear();
        for (const OcrEval::EvalPage& page : pages) {
            const std::clock_t start = std::clock();
            const std::vector<OcrEval::ReadLine> lines = read(page.image);
            cpuSeconds += double(std::clock() - start) / CLOCKS_PER_SEC;
            ++images;
            OcrEval::addScore(score, OcrEval::scorePage(page, lines));
        }
    }
    state.counters["cpu_s_per_image"] = cpuSeconds / std::max(1, images);
    state.counters["cer"] = score["text"].errorRate();
}

void BM_PipelineOnWindowScreenshots(benchmark::State& state) {
    const TesseractTextRecognizer recognizer;
    const TextCatLanguageIdentifier identifier;
    const TextRecognitionContext context{recognizer, identifier, {}};
    readWindowScreenshots(state, [&](const QImage& image) {
        std::vector<OcrEval::ReadLine> read;
        if (const auto lines = ScreenshotText::lines(image, {}, context)) {
            for (const ScreenshotText::Line& line : *lines) {
                read.push_back({line.value, line.bounds});
            }
        }
        return read;
    });
}
BENCHMARK(BM_PipelineOnWindowScreenshots)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_PlainTesseractOnWindowScreenshots(benchmark::State& state) {
    OcrEval::PlainTesseract plain;
    readWindowScreenshots(state, [&](const QImage& image) { return plain.read(image); });
}
BENCHMARK(BM_PlainTesseractOnWindowScreenshots)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

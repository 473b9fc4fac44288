// Recognition of a 1600 × 6000 screenshot of text: the pipeline against plain Tesseract (the whole image, its
// default settings). Each reports its character error rate against the text that was drawn, "cer".

#include <platform/tesseract/TesseractLanguages.h>
#include <platform/tesseract/TesseractTextRecognizer.h>
#include <platform/tesseract/TextCatLanguageIdentifier.h>
#include <support/TextScreenshot.h>
#include <text/ScreenshotText.h>


#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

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

} // namespace

#include "TesseractEngine.h"
#include "TesseractConfidence.h"
#include "TextGrounds.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace Ferrowind {

namespace {

/// Tesseract runs parts of its networks on OpenMP threads. The pipeline already reads tiles on threads of
/// its own, and OpenMP's spinning helpers only compete with them (measured: recognition took 2.5 times as
/// long). OMP_THREAD_LIMIT would say so, but OpenMP reads it once, when it is loaded, before main() runs.
/// Allowing no active parallel level has the same effect and is a setting of the calling thread, so it is
/// made on every thread right before Tesseract runs there.
void runOpenMpRegionsOnThisThreadOnly() {
    omp_set_max_active_levels(0);
}

/// Settings that can only be given when an engine starts. Raw readings switch every word list off, so that
/// they report what the pixels show rather than the closest dictionary word.
std::pair<std::vector<std::string>, std::vector<std::string>> initOnlySettings(bool dictionaries) {
    if (dictionaries) {
        return {};
    }
    std::vector<std::string> names = {"load_system_dawg", "load_freq_dawg",    "load_punc_dawg",
                                      "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg"};
    return {names, std::vector<std::string>(names.size(), "0")};
}

/// Tesseract hands out text allocated with new[], for the caller to delete.
QString takeText(char* text) {
    const std::unique_ptr<char[]> owned(text);
    return owned ? QString::fromUtf8(owned.get()) : QString();
}

QRectF boxAt(const tesseract::ResultIterator& iterator, tesseract::PageIteratorLevel level, double scale) {
    int left = 0, top = 0, right = 0, bottom = 0;
    iterator.BoundingBox(level, &left, &top, &right, &bottom);
    return QRectF(left / scale, top / scale, (right - left) / scale, (bottom - top) / scale);
}

/// Lines with their text rebuilt symbol by symbol, so that each character's UTF-16 range has its box, and
/// their confidence from the line's and its least certain character's.
std::vector<TextObservation> observationsOf(tesseract::ResultIterator& iterator, double scale) {
    std::vector<TextObservation> observations;
    std::vector<float> lineConfidences;
    std::vector<float> lowestCharacterConfidences;
    iterator.Begin();
    do {
        if (iterator.Empty(tesseract::RIL_SYMBOL)) {
            continue;
        }
        if (iterator.IsAtBeginningOf(tesseract::RIL_TEXTLINE) || observations.empty()) {
            observations.push_back(
                TextObservation{{}, 0, boxAt(iterator, tesseract::RIL_TEXTLINE, scale), {}});
            lineConfidences.push_back(iterator.Confidence(tesseract::RIL_TEXTLINE));
            lowestCharacterConfidences.push_back(100.0f);
        } else if (iterator.IsAtBeginningOf(tesseract::RIL_WORD)) {
            observations.back().text += u' ';
        }
        TextObservation& line = observations.back();
        const QString symbol = takeText(iterator.GetUTF8Text(tesseract::RIL_SYMBOL));
        line.characters.push_back(
            {line.text.size(), symbol.size(), boxAt(iterator, tesseract::RIL_SYMBOL, scale)});
        line.text += symbol;
        lowestCharacterConfidences.back() =
            std::min(lowestCharacterConfidences.back(), iterator.Confidence(tesseract::RIL_SYMBOL));
    } while (iterator.Next(tesseract::RIL_SYMBOL));
    for (std::size_t index = 0; index < observations.size(); ++index) {
        observations[index].confidence =
            TesseractConfidence::lineConfidence(lineConfidences[index], lowestCharacterConfidences[index]);
    }
    return observations;
}

/// A grey copy with all text dark on white, enlarged by `scale`: small screen text reads far better at twice
/// its size.
QImage prepared(const QImage& image, double scale) {
    const QImage grey = TextGrounds::darkOnLight(image, std::max(1, qRound(image.devicePixelRatio())));
    if (scale == 1.0) {
        return grey;
    }
    const QSize size(qRound(image.width() * scale), qRound(image.height() * scale));
    // Qt keeps grey images grey when scaling; the conversion only guards what Tesseract is told below.
    return grey.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

/// Screens show about 96 pixels per inch; telling Tesseract so keeps its size estimates for screen text.
constexpr int screenResolution = 96;

struct ClearOnExit {
    tesseract::TessBaseAPI& api;
    ~ClearOnExit() {
        try {
            api.Clear();
        } catch (...) {
            // A failure to free results leaves nothing to recover.
        }
    }
};

/// Tesseract keeps the dictionaries of every engine in one cache for the whole process, emptied only on
/// request. Engines start and end under this lock, and the last one to end empties the cache, so that the
/// dictionaries go when no engine is left and never while one still reads them.
std::mutex engineLifetimes;
int liveEngines = 0;

/// Ends an engine; the caller holds `engineLifetimes`.
void endEngine(tesseract::TessBaseAPI& api) {
    api.End();
    if (liveEngines == 0) {
        tesseract::TessBaseAPI::ClearPersistentCache();
    }
}

bool stopRequested(void* token, int) {
    return static_cast<const std::stop_token*>(token)->stop_requested();
}

} // namespace

Expected<std::unique_ptr<TesseractEngine>, TextRecognitionFailure>
TesseractEngine::create(const QString& dataPath, const TesseractEngineSettings& settings) {
    try {
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        const auto [names, values] = initOnlySettings(settings.dictionaries);
        const std::string path = dataPath.toStdString();
        const std::lock_guard lock(engineLifetimes);
        // Tesseract's own diagnostics would go to standard error. The setting is one for the whole process,
        // so it is written under the lock: engines started on two threads at once would race on it.
        api->SetVariable("debug_file", "/dev/null");
        if (api->Init(path.c_str(), settings.languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names,
                      &values, false) != 0) {
            endEngine(*api);
            return unexpected(TextRecognitionFailure::recognizer("Tesseract could not load the languages \"" +
                                                                 settings.languages + "\" from " + path));
        }
        api->SetPageSegMode(settings.segmentation == TesseractEngineSettings::Segmentation::sparseText
                                ? tesseract::PSM_SPARSE_TEXT
                                : tesseract::PSM_SINGLE_LINE);
        // Text arrives dark on white already; Tesseract's retry of doubtful lines inverted only costs time
        // and now and then swaps a right reading for a wrong one.
        api->SetVariable("tessedit_do_invert", "0");
        if (!settings.alphabet.empty()) {
            api->SetVariable("tessedit_char_whitelist", settings.alphabet.c_str());
        }
        ++liveEngines;
        return std::unique_ptr<TesseractEngine>(new TesseractEngine(std::move(api)));
    } catch (const std::exception& error) {
        return unexpected(
            TextRecognitionFailure::recognizer(std::string("Tesseract failed to start: ") + error.what()));
    } catch (...) {
        return unexpected(TextRecognitionFailure::recognizer("Tesseract failed to start."));
    }
}

TesseractEngine::TesseractEngine(std::unique_ptr<tesseract::TessBaseAPI> api) : m_api(std::move(api)) {}

TesseractEngine::~TesseractEngine() {
    try {
        const std::lock_guard lock(engineLifetimes);
        --liveEngines;
        endEngine(*m_api);
    } catch (...) {
        // Nothing can be done about a failure while shutting an engine down.
    }
}

TextRecognizer::Observations TesseractEngine::read(const QImage& image, double scale,
                                                   std::stop_token stopToken) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        return std::vector<TextObservation>{};
    }
    // The engine keeps no image or result between reads.
    const ClearOnExit clear{*m_api};
    try {
        const QImage pixels = prepared(image, scale);
        if (pixels.isNull()) {
            return unexpected(
                TextRecognitionFailure::recognizer("The image could not be prepared for recognition."));
        }
        runOpenMpRegionsOnThisThreadOnly();
        m_api->SetImage(pixels.constBits(), pixels.width(), pixels.height(), 1, int(pixels.bytesPerLine()));
        m_api->SetSourceResolution(int(screenResolution * scale));
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = &stopRequested;
        monitor.cancel_this = &stopToken;
        const int status = m_api->Recognize(&monitor);
        if (stopToken.stop_requested()) {
            return unexpected(TextRecognitionFailure::cancelled());
        }
        if (status != 0) {
            return unexpected(TextRecognitionFailure::recognizer("Tesseract could not recognise the image."));
        }
        const std::unique_ptr<tesseract::ResultIterator> iterator{m_api->GetIterator()};
        return iterator ? observationsOf(*iterator, scale) : std::vector<TextObservation>{};
    } catch (const std::exception& error) {
        return unexpected(
            TextRecognitionFailure::recognizer(std::string("Tesseract failed: ") + error.what()));
    } catch (...) {
        return unexpected(TextRecognitionFailure::recognizer("Tesseract failed."));
    }
}

} // namespace Ferrowind

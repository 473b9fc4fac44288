#pragma once

#include <text/TextRecognizer.h>

#include <QImage>
#include <QString>

#include <compare>
#include <memory>
#include <stop_token>
#include <string>

namespace tesseract {
class TessBaseAPI;
}

namespace Ferrowind {

/// How an engine is set up; engines with equal settings are interchangeable.
struct TesseractEngineSettings {
    enum class Segmentation { sparseText, singleLine };

    std::string languages; ///< "eng+swe"
    bool dictionaries = true;
    Segmentation segmentation = Segmentation::sparseText;
    /// When not empty, the only characters a reading may contain.
    std::string alphabet;

    auto operator<=>(const TesseractEngineSettings&) const = default;
};

/// One initialised Tesseract instance. Not thread-safe: one thread uses it at a time.
class TesseractEngine {
public:
    static Expected<std::unique_ptr<TesseractEngine>, TextRecognitionFailure>
    create(const QString& dataPath, const TesseractEngineSettings& settings);
    ~TesseractEngine();

    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;

    /// The lines of `image` read at `scale` (the image is enlarged by it first), with confidences calibrated
    /// to 0…1 and boxes in pixels of `image`.
    TextRecognizer::Observations read(const QImage& image, double scale, std::stop_token stopToken);

private:
    explicit TesseractEngine(std::unique_ptr<tesseract::TessBaseAPI> api);

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace Ferrowind

#include "TesseractTextRecognizer.h"
#include "TesseractLanguages.h"

#include <QLocale>

namespace Ferrowind {

namespace {

using Segmentation = TesseractEngineSettings::Segmentation;

/// How much an image is enlarged for reading a tile: screen text of a 1× capture is too small for the
/// recognizer's models, that of a 2× capture is not.
double tileScale(const QImage& image) {
    return image.devicePixelRatio() >= 1.5 ? 1.0 : 2.0;
}

/// Raw readings at two sizes (3× and 2× of a 1× capture) are two independent looks at the same pixels.
double lineScale(const QImage& image, RecognitionLevel level) {
    const double scale = level == RecognitionLevel::accurate ? 3.0 : 2.0;
    return image.devicePixelRatio() >= 1.5 ? scale / 2 : scale;
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(QString dataPath, QStringList userLanguages)
    : m_dataPath(std::move(dataPath)), m_installed(TesseractLanguages::installed(m_dataPath)),
      m_userLanguages(std::move(userLanguages)), m_engines(m_dataPath) {}

TesseractTextRecognizer::TesseractTextRecognizer()
    : TesseractTextRecognizer(TesseractLanguages::dataPath(), QLocale::system().uiLanguages()) {}

QStringList TesseractTextRecognizer::supportedLanguages() const {
    return m_installed;
}

TextRecognizer::Observations TesseractTextRecognizer::recognizeTile(const QImage& tile,
                                                                    const QStringList& languages,
                                                                    std::stop_token stopToken) const {
    const TesseractEngineSettings settings{
        TesseractLanguages::requestString(languages, m_installed, m_userLanguages),
        true,
        Segmentation::sparseText,
        {}};
    return read(settings, tile, tileScale(tile), stopToken);
}

TextRecognizer::Observations TesseractTextRecognizer::readLine(const QImage& image, RecognitionLevel level,
                                                               const QString& alphabet,
                                                               std::stop_token stopToken) const {
    // English reads the tokens that are re-read (digits, "#" colour codes, Latin words) literally.
    const TesseractEngineSettings settings{"eng", false, Segmentation::singleLine, alphabet.toStdString()};
    return read(settings, image, lineScale(image, level), stopToken);
}

TextRecognizer::Observations TesseractTextRecognizer::readSwedishLine(const QImage& image,
                                                                      std::stop_token stopToken) const {
    const TesseractEngineSettings settings{"swe", true, Segmentation::singleLine, {}};
    return read(settings, image, tileScale(image), stopToken);
}

TextRecognizer::Observations TesseractTextRecognizer::read(const TesseractEngineSettings& settings,
                                                           const QImage& image, double scale,
                                                           std::stop_token stopToken) const {
    auto engine = m_engines.borrow(settings);
    if (!engine) {
        return unexpected(engine.error());
    }
    return (*engine)->read(image, scale, stopToken);
}

} // namespace Ferrowind

#pragma once

#include "TesseractEnginePool.h"

#include <text/TextRecognizer.h>

namespace Ferrowind {

/// The text recognizer over Tesseract 5 (LSTM). Tiles are read with sparse-text segmentation and the
/// dictionaries of their languages; single-line re-reads with single-line segmentation, raw ones without
/// dictionaries. Screen text is enlarged before reading (twice for a 1× image, judged by the image's
/// device pixel ratio) and every box is mapped back to the image's own pixels. Thread-safe. Destroy it
/// before main() returns: its engines end in Tesseract's dictionary cache, a static object of the library.
class TesseractTextRecognizer : public TextRecognizer {
public:
    /// `dataPath`: the folder of traineddata files. `userLanguages`: BCP 47 identifiers of the user's
    /// languages, added to automatic detection when installed.
    explicit TesseractTextRecognizer(QString dataPath, QStringList userLanguages);
    /// The installed data and the user's interface languages.
    TesseractTextRecognizer();

    QStringList supportedLanguages() const override;
    Observations recognizeTile(const QImage& tile, const QStringList& languages,
                               std::stop_token stopToken) const override;
    Observations readLine(const QImage& image, RecognitionLevel level, const QString& alphabet,
                          std::stop_token stopToken) const override;
    Observations readSwedishLine(const QImage& image, std::stop_token stopToken) const override;

private:
    Observations read(const TesseractEngineSettings& settings, const QImage& image, double scale,
                      std::stop_token stopToken) const;

    const QString m_dataPath;
    const QStringList m_installed;
    const QStringList m_userLanguages;
    mutable TesseractEnginePool m_engines;
};

} // namespace Ferrowind

#pragma once

#include <text/TextRecognizer.h>

namespace Ferrowind::OcrEval {

/// A recognizer that passes everything on to another one except the readings of one repair pass, which
/// fail, so that the pipeline runs as if that pass did not exist (a failed re-read leaves the text as it
/// was). Used to measure what each pass is worth.
class AblatedRecognizer : public TextRecognizer {
public:
    enum class Pass { tokenRereads, swedishRereads, gapRereads };

    AblatedRecognizer(const TextRecognizer& recognizer, Pass pass) : m_recognizer(recognizer), m_pass(pass) {}

    QStringList supportedLanguages() const override { return m_recognizer.supportedLanguages(); }
    Observations recognizeTile(const QImage& tile, const QStringList& languages,
                               std::stop_token stopToken) const override;
    Observations readLine(const QImage& image, RecognitionLevel level, const QString& alphabet,
                          std::stop_token stopToken) const override;
    Observations readSwedishLine(const QImage& image, std::stop_token stopToken) const override;

    /// Call before each page: its first tile read is the page's own, later ones are gap re-reads.
    static void startPage();

private:
    const TextRecognizer& m_recognizer;
    Pass m_pass;
};

} // namespace Ferrowind::OcrEval

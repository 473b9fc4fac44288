/*
 * Wraps another recognizer and makes one kind of call fail, chosen by the pass: line reads,
 * Swedish line reads, or every tile read after a page's first. All other calls go straight through
 * to the wrapped recognizer.
 */
#include "AblatedRecognizer.h"

namespace Ferrowind::OcrEval {

namespace {

/// Tile reads of the current page on this thread (pages of the evaluation are one tile each).
thread_local int tileReads = 0;

TextRecognizer::Observations switchedOff() {
    return unexpected(TextRecognitionFailure::recognizer("switched off for the evaluation"));
}

} // namespace

// Resets only the calling thread's counter, so it must run on the thread that then reads the page.
void AblatedRecognizer::startPage() {
    tileReads = 0;
}

TextRecognizer::Observations AblatedRecognizer::recognizeTile(const QImage& tile,
                                                              const QStringList& languages,
                                                              std::stop_token stopToken) const {
    // The post-increment compares the old count: the first read after startPage sees 0 and passes,
    // and later reads fail. Other passes never touch the counter.
    if (m_pass == Pass::gapRereads && tileReads++ > 0) {
        return switchedOff();
    }
    return m_recognizer.recognizeTile(tile, languages, stopToken);
}

TextRecognizer::Observations AblatedRecognizer::readLine(const QImage& image, RecognitionLevel level,
                                                         const QString& alphabet,
                                                         std::stop_token stopToken) const {
    if (m_pass == Pass::tokenRereads) {
        return switchedOff();
    }
    return m_recognizer.readLine(image, level, alphabet, stopToken);
}

TextRecognizer::Observations AblatedRecognizer::readSwedishLine(const QImage& image,
                                                                std::stop_token stopToken) const {
    if (m_pass == Pass::swedishRereads) {
        return switchedOff();
    }
    return m_recognizer.readSwedishLine(image, stopToken);
}

} // namespace Ferrowind::OcrEval

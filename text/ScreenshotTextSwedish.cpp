#include "PixelCrop.h"
#include "ScreenshotTextCorrections.h"

#include <algorithm>

namespace Ferrowind::ScreenshotText {

namespace {

/// Whether a recognizer that cannot write Swedish letters would have read `read` for `swedish`.
bool isLostDiacritic(char32_t read, char32_t swedish) {
    switch (read) {
    case U'a':
        return swedish == U'å' || swedish == U'ä';
    case U'o':
        return swedish == U'ö';
    case U'A':
        return swedish == U'Å' || swedish == U'Ä';
    case U'O':
        return swedish == U'Ö';
    default:
        return false;
    }
}

} // namespace

QString rereadSwedishDiacritics(const QString& text, const QImage& tile, const QRectF& box,
                                const TextRecognitionContext& context) {
    const bool hasCandidates = std::any_of(text.begin(), text.end(), [](QChar character) {
        return character == u'a' || character == u'o' || character == u'A' || character == u'O';
    });
    if (!hasCandidates) {
        return text;
    }
    const double margin = std::min(0.15 * box.height(), 8.0);
    const std::optional<QImage> crop = PixelCrop::cutAround(tile, box, margin, 2 * margin);
    if (!crop) {
        return text;
    }
    const TextRecognizer::Observations reading = context.recognizer.readSwedishLine(*crop, context.stopToken);
    if (!reading || reading->size() != 1 || reading->front().text.isEmpty()) {
        return text;
    }
    return restoringSwedishDiacritics(text, reading->front().text);
}

QString restoringSwedishDiacritics(const QString& text, const QString& reading) {
    // Compared as composed characters, so that a reading with combining marks counts each letter once.
    const QString composed = reading.normalized(QString::NormalizationForm_C);
    const QList<uint> read = text.toUcs4();
    const QList<uint> reread = composed.toUcs4();
    if (read.size() != reread.size()) {
        return text;
    }
    for (qsizetype index = 0; index < read.size(); ++index) {
        if (read[index] != reread[index] && !isLostDiacritic(read[index], reread[index])) {
            return text;
        }
    }
    return composed;
}

} // namespace Ferrowind::ScreenshotText

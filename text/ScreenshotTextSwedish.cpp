#include "PixelCrop.h"
#include "ScreenshotTextCorrections.h"

#include <algorithm>

namespace Ferrowind::ScreenshotText {

namespace {

/// Whether a recognizer that cannot write Swedish letters would have read `read` for `swedish`: the letter
/// without its marks, or (measured on Tesseract's English model) ö as é, ó, ò or 6 and å as á or à.
bool isLostDiacritic(char32_t read, char32_t swedish) {
    switch (swedish) {
    case U'å':
        return read == U'a' || read == U'á' || read == U'à';
    case U'ä':
        return read == U'a';
    case U'ö':
        return read == U'o' || read == U'é' || read == U'ó' || read == U'ò' || read == U'6';
    case U'Å':
        return read == U'A' || read == U'Á' || read == U'À';
    case U'Ä':
        return read == U'A';
    case U'Ö':
        return read == U'O' || read == U'Ó' || read == U'Ò' || read == U'6';
    default:
        return false;
    }
}

/// Whether `reading` is `text` with lost Swedish letters restored and nothing else changed.
bool restoresOnlyDiacritics(const QString& text, const QString& reading) {
    const QList<uint> read = text.toUcs4();
    const QList<uint> reread = reading.toUcs4();
    if (read.size() != reread.size()) {
        return false;
    }
    for (qsizetype index = 0; index < read.size(); ++index) {
        if (read[index] != reread[index] && !isLostDiacritic(read[index], reread[index])) {
            return false;
        }
        // A 6 is an ö only inside a word; on its own it is the digit.
        const bool inWord = (index > 0 && QChar::isLetter(read[index - 1])) ||
                            (index + 1 < read.size() && QChar::isLetter(read[index + 1]));
        if (read[index] == U'6' && reread[index] != U'6' && !inWord) {
            return false;
        }
    }
    return true;
}

} // namespace

QString rereadSwedishDiacritics(const QString& text, const QImage& tile, const QRectF& box,
                                const TextRecognitionContext& context) {
    const bool hasCandidates = std::any_of(text.begin(), text.end(), [](QChar character) {
        return QStringLiteral(u"aoAOáàéóò6ÁÀÓÒ").contains(character);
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
    if (restoresOnlyDiacritics(text, composed)) {
        return composed;
    }
    // Word by word, so that one word read differently does not keep the letters of the others from being
    // restored.
    QStringList words = text.split(u' ');
    const QStringList rereadWords = composed.split(u' ');
    if (words.size() != rereadWords.size()) {
        return text;
    }
    for (qsizetype index = 0; index < words.size(); ++index) {
        if (restoresOnlyDiacritics(words[index], rereadWords[index])) {
            words[index] = rereadWords[index];
        }
    }
    return words.join(u' ');
}

} // namespace Ferrowind::ScreenshotText

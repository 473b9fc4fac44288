#include "PixelCrop.h"
#include "ScreenshotTextCorrections.h"

#include <algorithm>
#include <utility>
#include <vector>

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

/// The pairs (word of `words`, word of `rereadWords`) of a longest common subsequence of the two lists, where
/// a word agrees with a re-read word that equals it or restores its lost Swedish letters.
std::vector<std::pair<qsizetype, qsizetype>> agreeingWords(const QStringList& words,
                                                           const QStringList& rereadWords) {
    const qsizetype rows = words.size(), columns = rereadWords.size();
    std::vector<int> longest(std::size_t((rows + 1) * (columns + 1)), 0);
    const auto at = [&](qsizetype row, qsizetype column) -> int& {
        return longest[std::size_t(row * (columns + 1) + column)];
    };
    for (qsizetype row = rows - 1; row >= 0; --row) {
        for (qsizetype column = columns - 1; column >= 0; --column) {
            at(row, column) = restoresOnlyDiacritics(words[row], rereadWords[column])
                                  ? at(row + 1, column + 1) + 1
                                  : std::max(at(row + 1, column), at(row, column + 1));
        }
    }
    std::vector<std::pair<qsizetype, qsizetype>> pairs;
    for (qsizetype row = 0, column = 0; row < rows && column < columns;) {
        if (restoresOnlyDiacritics(words[row], rereadWords[column]) &&
            at(row, column) == at(row + 1, column + 1) + 1) {
            pairs.emplace_back(row++, column++);
        } else if (at(row + 1, column) >= at(row, column + 1)) {
            ++row;
        } else {
            ++column;
        }
    }
    return pairs;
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
    // restored: the words of both readings are aligned by the longest run of pairs that agree.
    QStringList words = text.split(u' ');
    const QStringList rereadWords = composed.split(u' ');
    for (const auto& [index, rereadIndex] : agreeingWords(words, rereadWords)) {
        words[index] = rereadWords[rereadIndex];
    }
    return words.join(u' ');
}

} // namespace Ferrowind::ScreenshotText

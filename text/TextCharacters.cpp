/*
 * Unicode scalar helpers over QString's UTF-16 text. They step back one scalar from an offset,
 * test scalars for letters, numbers or extra characters, split text into letter-and-number words,
 * and fold away diacritics and case. The functions are pure and share no state.
 */
#include "TextCharacters.h"

namespace Ferrowind::TextCharacters {

std::optional<char32_t> characterBefore(const QString& text, qsizetype offset) {
    if (offset <= 0 || offset > text.size()) {
        return std::nullopt;
    }
    const QChar last = text[offset - 1];
    // A low surrogate is half of a pair only when a high surrogate precedes it. For "a" followed
    // by a pair, offset 3 gives the combined scalar and offset 2 gives the high unit alone.
    if (last.isLowSurrogate() && offset >= 2 && text[offset - 2].isHighSurrogate()) {
        return QChar::surrogateToUcs4(text[offset - 2], last);
    }
    return last.unicode();
}

bool isLetterOrNumber(char32_t character) {
    return QChar::isLetterOrNumber(character);
}

bool isLetterNumberOrOneOf(std::optional<char32_t> character, const QString& others) {
    if (!character) {
        return false;
    }
    // `others` holds UTF-16 units, so only scalars below 0x10000 can match it; higher ones pass
    // only as letters or numbers.
    return isLetterOrNumber(*character) ||
           (*character < 0x10000 && others.contains(QChar(char16_t(*character))));
}

QStringList words(const QString& text) {
    QStringList result;
    QString current;
    for (const char32_t character : text.toUcs4()) {
        if (isLetterOrNumber(character)) {
            current += QString::fromUcs4(&character, 1);
        } else if (!current.isEmpty()) {
            result.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty()) {
        result.append(current);
    }
    return result;
}

QString foldedForComparison(const QString& text) {
    // Decomposition splits "é" into "e" plus a combining mark, which the loop drops before case
    // folding.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString withoutMarks;
    withoutMarks.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        const QChar::Category category = character.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing) {
            withoutMarks.append(character);
        }
    }
    return withoutMarks.toCaseFolded();
}

} // namespace Ferrowind::TextCharacters

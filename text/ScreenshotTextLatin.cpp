/*
 * Restores Latin abbreviations that a recognizer wrote with Cyrillic look-alike capitals inside an
 * otherwise Latin line. restoringLatinAbbreviations splits the text into words, sends each word
 * holding Cyrillic to latinAbbreviation, which maps it letter by letter through
 * uppercaseCyrillicLookalikes, and leaves the whole text unchanged if any such word cannot be
 * mapped or a requested language is written in Cyrillic. Replacements are gathered first and
 * applied only when the text also has an ordinary Latin word.
 */
#include "ScreenshotTextCorrections.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace Ferrowind::ScreenshotText {

namespace {

// Words are runs of letters, combining marks, digits and underscores, so spaces and punctuation
// split them and a single Cyrillic letter makes its whole run a candidate.
const QRegularExpression& wordPattern() {
    static const QRegularExpression pattern(QStringLiteral("[\\p{L}\\p{M}\\p{N}_]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& latinWordPattern() {
    // Anchored at both ends, so every code point must be a Latin letter or a mark; a digit or
    // underscore anywhere rejects the word.
    static const QRegularExpression pattern(QStringLiteral("\\A[\\p{Latin}\\p{M}]+\\z"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& cyrillicPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\p{Cyrillic}"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool containsCyrillic(const QString& text) {
    return cyrillicPattern().match(text).hasMatch();
}

/// Whether a language is written in Cyrillic: its identifier expanded with the likely script ("ru" →
/// "ru-Cyrl-RU"). Identifiers Qt does not know fall back to the C locale, which is not Cyrillic.
bool isWrittenInCyrillic(const QString& language) {
    return QLocale(language).script() == QLocale::CyrillicScript;
}

/// A word of ordinary Latin text: two or more Latin letters, some of them lower case.
bool isLatinWord(const QString& word) {
    const bool hasLowercase = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLower(); });
    // For example "Ok" counts, "OK" does not (no lower case) and "x" does not (one letter); only
    // such words prove the surrounding text is Latin.
    return word.toUcs4().size() > 1 && hasLowercase && latinWordPattern().match(word).hasMatch();
}

} // namespace

const std::map<char32_t, char32_t>& uppercaseCyrillicLookalikes() {
    // Only capitals are mapped, so a word with a lower-case Cyrillic letter is never an
    // abbreviation and makes the whole text count as Cyrillic.
    static const std::map<char32_t, char32_t> table = {
        {U'\u0410', U'A'}, {U'\u0412', U'B'}, {U'\u0415', U'E'}, {U'\u041A', U'K'}, {U'\u041C', U'M'},
        {U'\u041D', U'H'}, {U'\u041E', U'O'}, {U'\u0420', U'P'}, {U'\u0421', U'C'}, {U'\u0422', U'T'},
        {U'\u0425', U'X'}, {U'\u0406', U'I'}, {U'\u0408', U'J'}, {U'\u0405', U'S'},
    };
    return table;
}

QString restoringLatinAbbreviations(const QString& text, const QStringList& languages) {
    // Text without Cyrillic has nothing to restore and skips the word scan.
    if (!containsCyrillic(text)) {
        return text;
    }
    // An empty list passes; one Cyrillic-script language anywhere in it keeps the text as read.
    if (std::any_of(languages.begin(), languages.end(), isWrittenInCyrillic)) {
        return text;
    }
    struct Replacement {
        qsizetype start;
        qsizetype length;
        QString latin;
    };
    std::vector<Replacement> replacements;
    bool hasLatinWords = false;
    QRegularExpressionMatchIterator matches = wordPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString word = match.captured();
        if (containsCyrillic(word)) {
            const std::optional<QString> latin = latinAbbreviation(word);
            if (!latin) {
                // Nothing is replaced in this case, not even words already mapped.
                return text; // a real Cyrillic word: the text is Cyrillic
            }
            replacements.push_back({match.capturedStart(), match.capturedLength(), *latin});
        } else if (isLatinWord(word)) {
            hasLatinWords = true;
        }
    }
    // For example "Press ОК to continue" becomes "Press OK to continue", but a lone "ОК" stays as
    // it is because no Latin word shows the line is Latin.
    if (!hasLatinWords || replacements.empty()) {
        return text;
    }
    QString result = text;
    // From the end, so that earlier offsets stay valid.
    for (auto replacement = replacements.rbegin(); replacement != replacements.rend(); ++replacement) {
        result.replace(replacement->start, replacement->length, replacement->latin);
    }
    return result;
}

std::optional<QString> latinAbbreviation(const QString& word) {
    const QList<uint> scalars = word.toUcs4();
    // Counted in code points: 2 to 8 letters.
    if (scalars.size() < 2 || scalars.size() > 8) {
        return std::nullopt;
    }
    QString latin;
    for (const uint scalar : scalars) {
        const auto lookalike = uppercaseCyrillicLookalikes().find(char32_t(scalar));
        if (lookalike != uppercaseCyrillicLookalikes().end()) {
            latin += QChar(char16_t(lookalike->second));
        } else if (scalar >= 'A' && scalar <= 'Z') {
            latin += QChar(char16_t(scalar));
        } else {
            return std::nullopt;
        }
    }
    return latin;
}

} // namespace Ferrowind::ScreenshotText

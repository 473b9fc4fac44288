#include "PixelCrop.h"
#include "ScreenshotText.h"
#include "ScreenshotTextCorrections.h"
#include "TextCharacters.h"

#include <QRegularExpression>

#include <algorithm>

namespace Ferrowind::ScreenshotText {

namespace {

const QString zeroLookalikes = QStringLiteral(u"OoQqØø");
const QString nonHexLookalikes = QStringLiteral(u"QqØø");
const QString numberNeighbours = QStringLiteral("#./-_");
const QString colourCodeNeighbours = QStringLiteral("#-/_");
const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
/// Characters Tesseract reads for hexadecimal digits.
const QString hexDigitLookalikes = QStringLiteral(u"OoQqØøSsIlGgZz¢");

/// A colour code (with a stray mark before it and stray letters after it), a digit run that may hold
/// look-alikes of 0, the Swedish "filera", or a colour code read with look-alikes of its digits or with "H"
/// for its "#".
const QRegularExpression& tokenPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(u"(?<mark>[.•·_][ \\t]+)?#(?<code>[0-9A-Fa-fOoQqØø]{8}|[0-9A-Fa-fOoQqØø]{6}"
                       u"|[0-9A-Fa-fOoQqØø]{4}|[0-9A-Fa-fOoQqØø]{3})(?<suffix>\\p{L}+)?(?![\\w#-])"
                       u"|(?<number>[0-9OoØø]+)(?![\\w./-])"
                       u"|(?<swedishWord>\\b(?:filera|Filera|FILERA)\\b)"
                       u"|(?<![\\w#])(?<prefix>[#H])(?<doubtfulCode>[0-9A-Za-z¢]{3,8})(?![\\w#-])"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool containsAnyOf(const QString& text, const QString& characters) {
    return std::any_of(text.begin(), text.end(),
                       [&](QChar character) { return characters.contains(character); });
}

qsizetype countOfNumbers(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar character) { return character.isNumber(); });
}

bool isOutsideAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.unicode() >= 128; });
}

/// One match of the token pattern in a candidate, with what the rules need to know about it.
struct Token {
    const TextObservation& candidate;
    const QRegularExpressionMatch& match;
    std::optional<char32_t> previous;

    std::optional<QRectF> box() const {
        return candidate.boxOfRange(match.capturedStart(), match.capturedLength());
    }
};

/// The token's pixels for a corroborated re-read: 2 pixels around, 2 more on the left.
std::optional<QImage> corroborationCrop(const Token& token, const QImage& tile) {
    const std::optional<QRectF> box = token.box();
    if (!box) {
        return std::nullopt;
    }
    return PixelCrop::cutAround(tile, *box, 2, 4);
}

/// The token's pixels for a literal re-read of a colour code: a quarter of its height around (at least 4
/// pixels), for a line re-read needs some ground around the glyphs and a tight crop loses its outer
/// characters; a mark keeps the box's own left edge.
std::optional<QImage> lineCrop(const Token& token, const QImage& tile, bool marked) {
    const std::optional<QRectF> box = token.box();
    if (!box) {
        return std::nullopt;
    }
    const double margin = std::max(0.25 * box->height(), 4.0);
    return PixelCrop::cutAround(tile, *box, margin, marked ? 0 : margin);
}

QString swedishWordRule(const Token& token, const QImage& tile, bool isSwedish,
                        const TextRecognitionContext& context) {
    const QString word = token.match.captured(u"swedishWord");
    if (!isSwedish) {
        return word;
    }
    const std::optional<QImage> crop = corroborationCrop(token, tile);
    if (!crop) {
        return word;
    }
    return restoringSwedishFlera(word, corroboratedReading(*crop, context));
}

QString digitRunRule(const Token& token, const QImage& tile, const TextRecognitionContext& context) {
    const QString run = token.match.captured(u"number");
    const QString zeros = replacingZeroLookalikes(run);
    if (zeros == run || countOfNumbers(run) < 2 ||
        TextCharacters::isLetterNumberOrOneOf(token.previous, numberNeighbours)) {
        return run;
    }
    const std::optional<QImage> crop = corroborationCrop(token, tile);
    if (!crop) {
        return run;
    }
    return corroboratedReading(*crop, context) == zeros ? zeros : run;
}

QString colourCodeRule(const Token& token, const QImage& tile, const TextRecognitionContext& context) {
    const QString unchanged = token.match.captured();
    const QString code = token.match.captured(u"code");
    const QString mark = token.match.captured(u"mark");
    const QString suffix = token.match.captured(u"suffix");
    // Letters O and o are the only doubt a code without digits can have: a word such as #FOOD is
    // corrected only when fresh readings of its pixels see zeros.
    const bool letterO = containsAnyOf(code, QStringLiteral("Oo"));
    if (countOfNumbers(code) == 0 && !letterO) {
        return unchanged;
    }
    const QString hash = u'#' + code;
    const bool lookalike = containsAnyOf(code, nonHexLookalikes);
    const bool mixedCase =
        containsAnyOf(code, QStringLiteral("ABCDEF")) && containsAnyOf(code, QStringLiteral("abcdef"));
    const bool marked = !mark.isEmpty();
    const bool dotted = marked && mark.front() == u'.';
    const bool low = token.candidate.confidence < 0.75f;
    const bool hasSuffix = !suffix.isEmpty();
    const bool freeStanding = !TextCharacters::isLetterNumberOrOneOf(token.previous, colourCodeNeighbours);

    // Doubtful characters in the code itself: a fresh literal reading must read the corrected code, so that
    // it and the first reading agree on every other character. A code with a digit or of six or eight
    // characters is no word, so the reading is limited to hexadecimal digits (the recognizer reads the same
    // O again otherwise); a short one such as #FOOD must show its zeros to an unlimited reading.
    if (!hasSuffix && (lookalike || letterO || mixedCase || dotted) && (!marked || low) && freeStanding) {
        if (const std::optional<QImage> crop = lineCrop(token, tile, marked)) {
            const bool surelyCode = countOfNumbers(code) > 0 || code.size() >= 6;
            const std::optional<QString> reading = rawReading(*crop, RecognitionLevel::accurate, context,
                                                              surelyCode ? u'#' + hexDigits : QString());
            if (reading && reading->compare(replacingZeroLookalikes(hash), Qt::CaseInsensitive) == 0) {
                return *reading;
            }
        }
    }

    // A stray mark or stray non-ASCII letters: drop them when the pixels show the code alone.
    const bool strayLetters = !marked && hasSuffix && !lookalike && isOutsideAscii(suffix);
    const bool strayMark = marked && !lookalike && !dotted && low && (!hasSuffix || isOutsideAscii(suffix));
    if (strayLetters || strayMark) {
        const std::optional<QRectF> box = token.box();
        if (!box) {
            return unchanged;
        }
        const double margin = std::max(0.25 * box->height(), 4.0);
        const std::optional<QImage> crop = PixelCrop::cutAround(tile, *box, margin, marked ? 0 : 2 * margin);
        if (!crop) {
            return unchanged;
        }
        const std::optional<QString> reading = rawReading(*crop, RecognitionLevel::accurate, context);
        if (reading && correctHexColors(hash).compare(correctHexColors(*reading), Qt::CaseInsensitive) == 0) {
            return hash;
        }
    }
    return unchanged;
}

/// Whether a code read with characters that are no hexadecimal digits is worth reading again as one: every
/// character is a digit or a look-alike of one, and a code read with "H" for its "#" is mostly digits
/// already (so that words such as "Hello" are left alone).
bool isDoubtfulColourCode(const QString& prefix, const QString& code) {
    const qsizetype length = code.size();
    if (length != 3 && length != 4 && length != 6 && length != 8) {
        return false;
    }
    if (!std::all_of(code.begin(), code.end(),
                     [](QChar c) { return hexDigits.contains(c) || hexDigitLookalikes.contains(c); })) {
        return false;
    }
    const auto digits =
        std::count_if(code.begin(), code.end(), [](QChar c) { return hexDigits.contains(c); });
    if (prefix == u"#") {
        return digits < length;
    }
    return 2 * digits >= length && (countOfNumbers(code) > 0 || length >= 6);
}

/// Whether `reading` is a colour code that agrees with the code as first read wherever that was already a
/// hexadecimal digit (ignoring case), so that only the doubtful characters change.
bool confirmsColourCode(const QString& prefix, const QString& code, const QString& reading) {
    if (reading.size() != code.size() + 1 || reading.front() != u'#') {
        return false;
    }
    for (qsizetype index = 0; index < code.size(); ++index) {
        const QChar read = reading[index + 1];
        if (!hexDigits.contains(read)) {
            return false;
        }
        if (hexDigits.contains(code[index]) && read.toLower() != code[index].toLower()) {
            return false;
        }
    }
    return prefix == u"#" ? reading.mid(1) != code : true;
}

/// A colour code read with look-alikes of its digits (S for 5, I for 1, ¢ for c) or with "H" for its "#":
/// read again allowing only "#" and hexadecimal digits, and replaced when that reading agrees with every
/// character that was already a digit. The first reading and the fresh one are independent looks at the
/// same pixels, so they corroborate each other where they agree.
QString doubtfulColourCodeRule(const Token& token, const QImage& tile,
                               const TextRecognitionContext& context) {
    const QString unchanged = token.match.captured();
    const QString prefix = token.match.captured(u"prefix");
    const QString code = token.match.captured(u"doubtfulCode");
    if (!isDoubtfulColourCode(prefix, code) ||
        TextCharacters::isLetterNumberOrOneOf(token.previous, colourCodeNeighbours)) {
        return unchanged;
    }
    const std::optional<QImage> crop = lineCrop(token, tile, false);
    if (!crop) {
        return unchanged;
    }
    const std::optional<QString> reading =
        rawReading(*crop, RecognitionLevel::accurate, context, u'#' + hexDigits);
    return reading && confirmsColourCode(prefix, code, *reading) ? *reading : unchanged;
}

QString tokenRule(const Token& token, const QImage& tile, bool isSwedish,
                  const TextRecognitionContext& context) {
    if (token.match.hasCaptured(u"doubtfulCode")) {
        return doubtfulColourCodeRule(token, tile, context);
    }
    if (token.match.hasCaptured(u"swedishWord")) {
        return swedishWordRule(token, tile, isSwedish, context);
    }
    if (token.match.hasCaptured(u"number")) {
        return digitRunRule(token, tile, context);
    }
    if (token.match.hasCaptured(u"code")) {
        return colourCodeRule(token, tile, context);
    }
    return token.match.captured();
}

} // namespace

QString rereadTokens(const TextObservation& candidate, const QImage& tile, bool isSwedish,
                     const TextRecognitionContext& context) {
    const QString& text = candidate.text;
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = tokenPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const Token token{candidate, match, TextCharacters::characterBefore(text, match.capturedStart())};
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += tokenRule(token, tile, isSwedish, context);
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString replacingZeroLookalikes(const QString& text) {
    QString result = text;
    for (QChar& character : result) {
        if (zeroLookalikes.contains(character)) {
            character = u'0';
        }
    }
    return result;
}

QString restoringSwedishFlera(const QString& word, const std::optional<QString>& reading) {
    static const std::pair<QString, QString> spellings[] = {
        {QStringLiteral("filera"), QStringLiteral("flera")},
        {QStringLiteral("Filera"), QStringLiteral("Flera")},
        {QStringLiteral("FILERA"), QStringLiteral("FLERA")},
    };
    for (const auto& [misread, restored] : spellings) {
        if (word == misread && reading == restored) {
            return restored;
        }
    }
    return word;
}

} // namespace Ferrowind::ScreenshotText

#include "ScreenshotTextCorrections.h"
#include "TextCharacters.h"

#include <QRegularExpression>

#include <algorithm>

namespace Ferrowind::ScreenshotText {

namespace {

const QRegularExpression& colourTokenPattern() {
    static const QRegularExpression pattern(QStringLiteral("#[\\w#-]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

/// A colour property just before a value: "color:", "background =", "border-color:", the Swedish "färg:".
const QRegularExpression& colourKeyPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(u"(?i)\\b(?:[a-z]+-color|color|colour|background|hex|färg)[ \\t]*[:=][ \\t]*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

/// How much text before a code is searched for a colour property.
constexpr qsizetype colourKeyReach = 40;

bool isHexCodeCharacter(QChar character) {
    return QStringLiteral("0123456789abcdefABCDEFoO").contains(character);
}

bool followsColourKey(const QString& text, qsizetype offset) {
    const QList<uint> before = QStringView(text).left(offset).toUcs4();
    const qsizetype count = std::min<qsizetype>(before.size(), colourKeyReach);
    const QString recent = QString::fromUcs4(
        reinterpret_cast<const char32_t*>(before.constData()) + (before.size() - count), count);
    return colourKeyPattern().match(recent).hasMatch();
}

QString correctedToken(const QString& text, qsizetype offset, const QString& token) {
    const QString body = token.mid(1);
    const qsizetype length = body.size();
    if (length != 3 && length != 4 && length != 6 && length != 8) {
        return token;
    }
    if (!body.contains(u'O') && !body.contains(u'o')) {
        return token;
    }
    if (!std::all_of(body.begin(), body.end(), isHexCodeCharacter)) {
        return token;
    }
    if (TextCharacters::isLetterNumberOrOneOf(TextCharacters::characterBefore(text, offset),
                                              QStringLiteral("#-/_"))) {
        return token;
    }
    const bool hasDigit =
        std::any_of(body.begin(), body.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!hasDigit && !followsColourKey(text, offset)) {
        return token;
    }
    QString corrected = token;
    corrected.replace(u'O', u'0').replace(u'o', u'0');
    return corrected;
}

/// A hexadecimal literal read with the letter O or o for its leading zero ("OxAA", "ox1f"): the prefix, the
/// rest of the literal, and no letter or digit glued before it.
const QRegularExpression& hexLiteralPattern() {
    static const QRegularExpression pattern(QStringLiteral("(?<![\\w.])[Oo]x(?<digits>[0-9A-Fa-f]+)\\b"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

/// Whether the digits after "Ox" make a number rather than a word: a digit among them, or upper-case
/// hexadecimal letters only (no English word starts with "ox" and goes on in these letters alone).
bool isHexLiteralBody(const QString& digits) {
    const bool hasDigit = std::any_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    const bool upperCase = std::all_of(digits.begin(), digits.end(), [](QChar c) { return !c.isLower(); });
    return hasDigit || upperCase;
}

} // namespace

QString correctHexLiterals(const QString& text) {
    QString result = text;
    QRegularExpressionMatchIterator matches = hexLiteralPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (isHexLiteralBody(match.captured(u"digits"))) {
            // Same length, so later offsets stay valid.
            result[match.capturedStart()] = u'0';
        }
    }
    return result;
}

QString correctHexColors(const QString& text) {
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = colourTokenPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += correctedToken(text, match.capturedStart(), match.captured());
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace Ferrowind::ScreenshotText

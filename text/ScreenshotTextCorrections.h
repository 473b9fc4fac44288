#pragma once

#include "ScreenshotTextLine.h"
#include "TextRecognitionContext.h"

#include <common/Expected.h>

#include <QImage>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

/// The reading corrections: repairs of the mistakes recognizers make on screenshots of software. Each one is
/// conservative: it changes text only when a rule matches exactly and, where it re-reads, when fresh readings
/// of the same pixels agree. A failing re-read always leaves the text as it was.
namespace Ferrowind::ScreenshotText {

/// Upper-case Cyrillic letters that look like Latin ones, to their Latin letter.
const std::map<char32_t, char32_t>& uppercaseCyrillicLookalikes();

/// The candidate's text with doubtful colour codes, digit runs and the Swedish "filera" re-read from the
/// tile's pixels and replaced where the fresh readings confirm a correction.
QString rereadTokens(const TextObservation& candidate, const QImage& tile, bool isSwedish,
                     const TextRecognitionContext& context);

/// The candidate's text with each "L" before a lower-case letter read as "l" where its pixels show no
/// capital L: a capital's stem is its left edge.
QString restoringLowercaseL(const TextObservation& candidate, const QImage& tile);

/// Every O, o, Q, q, Ø and ø replaced by the digit 0.
QString replacingZeroLookalikes(const QString& text);

/// "flera", "Flera" or "FLERA" when `word` is the same word read with a stray "i" and `reading` confirms
/// it; otherwise `word`.
QString restoringSwedishFlera(const QString& word, const std::optional<QString>& reading);

/// The text with å, ä and ö restored from a Swedish re-read of its pixels (`box` in tile pixels).
QString rereadSwedishDiacritics(const QString& text, const QImage& tile, const QRectF& box,
                                const TextRecognitionContext& context);

/// `reading` when it differs from `text` only where a letter the recognizer could not write (å, ä, ö, Å, Ä,
/// Ö) was read without its marks or as a look-alike (a, o, é, 6, …); otherwise `text` with each word that
/// differs only in that way from the reading's word it is aligned with replaced by that word.
QString restoringSwedishDiacritics(const QString& text, const QString& reading);

/// Reads the fragments inside a rectangle of the whole image.
using GapReread = std::function<Expected<std::vector<Line>, TextRecognitionFailure>(const QRectF&)>;

/// The lines with single lines that the recognizer missed in the middle of a paragraph read again and
/// inserted. Fails only when cancelled.
Expected<std::vector<Line>, TextRecognitionFailure>
recoveringMissingLines(const std::vector<Line>& lines, const GapReread& reread, std::stop_token stopToken);

/// Two line boxes of similar height (within 1.5×) whose left edges are within half a line height.
bool alignedParagraphRows(const QRectF& first, const QRectF& second);

/// Latin abbreviations written with Cyrillic look-alike letters in an otherwise Latin text restored to
/// Latin letters, unless a language of `languages` is written in Cyrillic or the text has a real Cyrillic
/// word.
QString restoringLatinAbbreviations(const QString& text, const QStringList& languages);

/// The Latin spelling of a word of 2 to 8 upper-case Latin letters and Cyrillic look-alikes; none otherwise.
std::optional<QString> latinAbbreviation(const QString& word);

/// Hexadecimal colour codes with the letter O read for the digit 0 corrected, when the code has a digit or
/// follows a colour property ("color:", "background=", …).
QString correctHexColors(const QString& text);

/// Hexadecimal literals read with the letter O for their leading zero ("OxAA", "Ox1f") corrected to "0x",
/// when what follows is hexadecimal digits with a digit among them or upper-case letters only.
QString correctHexLiterals(const QString& text);

} // namespace Ferrowind::ScreenshotText

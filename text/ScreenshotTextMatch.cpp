/*
 * Finds a search query in recognised lines, optionally also where the recognizer wrote Cyrillic
 * look-alike letters for Latin ones. find joins the line values with one space, asks matchRanges
 * for offsets into that joined text, and splits each range back into per-line fragments, so a
 * match may run across a line break. matchRanges first takes plain case-insensitive occurrences,
 * then searches a folded copy in which each look-alike is replaced by its Latin letter, keeping
 * only whole-word hits the plain search did not already give. allText joins the same values with
 * newlines instead.
 */
#include "ScreenshotTextMatch.h"
#include "ScreenshotTextCorrections.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <map>

namespace Ferrowind {

namespace {

using Range = std::pair<qsizetype, qsizetype>;

/// Cyrillic letters that a recognizer reads for Latin ones, upper and lower case.
const std::map<char16_t, char16_t>& cyrillicLookalikes() {
    // Built once on first use from the shared upper-case table plus lower-case pairs; every letter
    // involved is a single UTF-16 code unit, so the narrowing casts lose nothing.
    static const std::map<char16_t, char16_t> table = [] {
        std::map<char16_t, char16_t> letters;
        for (const auto& [cyrillic, latin] : ScreenshotText::uppercaseCyrillicLookalikes()) {
            letters.emplace(static_cast<char16_t>(cyrillic), static_cast<char16_t>(latin));
        }
        for (const auto& [cyrillic, latin] :
             {std::pair{u'\u0430', u'a'}, std::pair{u'\u0435', u'e'}, std::pair{u'\u043E', u'o'},
              std::pair{u'\u0440', u'p'}, std::pair{u'\u0441', u'c'}, std::pair{u'\u0445', u'x'},
              std::pair{u'\u0456', u'i'}, std::pair{u'\u0458', u'j'}, std::pair{u'\u0455', u's'},
              std::pair{u'\u0443', u'y'}}) {
            letters.emplace(cyrillic, latin);
        }
        return letters;
    }();
    return table;
}

QString foldingLookalikes(const QString& text) {
    QString folded = text;
    for (QChar& character : folded) {
        // One code unit is replaced by one, so the folded copy has the same length and its offsets
        // are valid offsets into the original text.
        const auto latin = cyrillicLookalikes().find(character.unicode());
        if (latin != cyrillicLookalikes().end()) {
            character = QChar(latin->second);
        }
    }
    return folded;
}

/// The start of the character (grapheme cluster) that holds the code unit at `position`.
qsizetype characterStart(const QString& text, qsizetype position) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    boundaries.setPosition(position);
    // A failed search for the previous boundary returns -1, which is clamped to the text's start.
    return boundaries.isAtBoundary() ? position : std::max<qsizetype>(boundaries.toPreviousBoundary(), 0);
}

/// The end of the character that starts at or holds `position`.
qsizetype characterEnd(const QString& text, qsizetype position) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    boundaries.setPosition(position);
    const qsizetype end = boundaries.toNextBoundary();
    // No following boundary (-1) means the character runs to the end of the text.
    return end < 0 ? text.size() : end;
}

/// Whether the character holding the code unit at `position` is part of a word: "_", a letter or a number
/// (judged by its first code point, so accents do not change it).
bool isWordCharacter(const QString& text, qsizetype position) {
    const qsizetype start = characterStart(text, position);
    const QChar first = text[start];
    char32_t scalar = first.unicode();
    // A surrogate pair is combined so that letters outside the Basic Multilingual Plane are judged
    // as letters.
    if (first.isHighSurrogate() && start + 1 < text.size() && text[start + 1].isLowSurrogate()) {
        scalar = QChar::surrogateToUcs4(first, text[start + 1]);
    }
    return scalar == U'_' || QChar::isLetterOrNumber(scalar);
}

/// Whether an occurrence at [start, start + length) of `text` begins or ends in the middle of a word.
bool cutsAWord(const QString& text, qsizetype start, qsizetype length) {
    const qsizetype end = start + length;
    // For example "OK" at the start of "OKAY" cuts a word, because the characters at 1 and 2 are
    // both letters; in "ОК, go" the comma ends the word, so it does not.
    const bool startsInside = start > 0 && isWordCharacter(text, start) && isWordCharacter(text, start - 1);
    const bool endsInside = end < text.size() && isWordCharacter(text, end - 1) && isWordCharacter(text, end);
    return startsInside || endsInside;
}

std::vector<Range> plainMatches(const QString& query, const QString& text) {
    std::vector<Range> ranges;
    for (qsizetype at = text.indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(query, at + query.size(), Qt::CaseInsensitive)) {
        ranges.emplace_back(at, query.size());
    }
    return ranges;
}

} // namespace

std::vector<Range> ScreenshotTextMatch::matchRanges(const QString& query, const QString& text,
                                                    bool includeOCRLookalikes) {
    std::vector<Range> ranges = plainMatches(query, text);
    if (!includeOCRLookalikes) {
        return ranges;
    }
    const QString folded = foldingLookalikes(text);
    // Without look-alikes the folded search would only repeat the plain results.
    if (folded == text) {
        return ranges;
    }
    const std::vector<Range> plain = ranges;
    qsizetype from = 0;
    for (qsizetype at = folded.indexOf(query, from, Qt::CaseInsensitive); at >= 0;
         at = folded.indexOf(query, from, Qt::CaseInsensitive)) {
        // Only whole words: a look-alike inside a longer word is more likely another word.
        if (cutsAWord(text, at, query.size())) {
            // Advancing by one character rather than by the query length lets a later, properly
            // bounded occurrence that overlaps this one still be tried.
            from = characterEnd(text, at);
            continue;
        }
        // An exact duplicate of a plain match is not added twice.
        if (std::find(plain.begin(), plain.end(), Range{at, query.size()}) == plain.end()) {
            ranges.emplace_back(at, query.size());
        }
        from = at + query.size();
    }
    // Stable, so at an equal start a plain match stays ahead of a folded one; find relies on the
    // ranges being in order.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Range& a, const Range& b) { return a.first < b.first; });
    return ranges;
}

std::vector<ScreenshotTextMatch> ScreenshotTextMatch::find(const QString& query,
                                                           const std::vector<ScreenshotText::Line>& lines,
                                                           bool includeOCRLookalikes) {
    // Simplifying trims the query and collapses inner whitespace and newlines to single spaces, so
    // "foo   bar" still matches across the one space that stands for a line break.
    const QString normalised = query.simplified();
    if (normalised.isEmpty() || lines.empty()) {
        return {};
    }
    // One text of every line; the space between two lines stands for the line break.
    QStringList values;
    std::vector<qsizetype> starts;
    qsizetype length = 0;
    for (const ScreenshotText::Line& line : lines) {
        starts.push_back(length);
        values.push_back(line.value);
        // The extra 1 counts the joining space, so `starts` holds each line's offset in the joined
        // text.
        length += line.value.size() + 1;
    }
    const QString joined = values.join(QLatin1Char(' '));

    std::vector<ScreenshotTextMatch> matches;
    std::size_t firstLine = 0;
    for (const auto& [start, size] : matchRanges(normalised, joined, includeOCRLookalikes)) {
        const qsizetype end = start + size;
        while (firstLine < lines.size() && starts[firstLine] + lines[firstLine].value.size() <= start) {
            ++firstLine;
        }
        ScreenshotTextMatch match;
        for (std::size_t line = firstLine; line < lines.size() && starts[line] < end; ++line) {
            const qsizetype from = std::max(start, starts[line]);
            const qsizetype to = std::min(end, starts[line] + lines[line].value.size());
            // A line touched only at its boundary yields no empty fragment.
            if (to > from) {
                match.fragments.push_back({static_cast<qsizetype>(line), from - starts[line], to - from});
            }
        }
        if (!match.fragments.empty()) {
            matches.push_back(std::move(match));
        }
    }
    return matches;
}

QString ScreenshotTextMatch::allText(const std::vector<ScreenshotText::Line>& lines) {
    QStringList values;
    for (const ScreenshotText::Line& line : lines) {
        values.push_back(line.value);
    }
    // Each newline takes one code unit, like the space in find, so offsets are the same in both
    // joined texts.
    return values.join(QLatin1Char('\n'));
}

} // namespace Ferrowind

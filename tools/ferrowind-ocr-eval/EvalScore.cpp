/*
 * Scores OCR output for one page against its truth. scorePage uses a union-find to merge drawn
 * truth items and read lines whose boxes overlap enough into groups. It puts each group's texts
 * into reading order on both sides, and adds the character edit distance and expected length under
 * overall, surface, theme, layout and scale keys. Token classes then count how many hard tokens
 * (colour codes, long numbers, Swedish words, look-alike mixes) were read exactly, optionally
 * recording misses. For groups with read lines it also tallies whether the reader's flag agreed
 * with an exact read. addScore sums page scores.
 */
#include "EvalScore.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace Ferrowind::OcrEval {

namespace {

// The intersection must cover at least half the smaller height and half the smaller width. For
// example, boxes 20 and 30 high need a common height of at least 10. The emptiness check rejects
// boxes that merely touch.
bool overlap(const QRectF& a, const QRectF& b) {
    const QRectF common = a.intersected(b);
    return common.height() >= 0.5 * std::min(a.height(), b.height()) &&
           common.width() >= 0.5 * std::min(a.width(), b.width()) && !common.isEmpty();
}

// Indices below the number of drawn items are truth items; the rest are read lines offset by that
// number.
struct UnionFind {
    std::vector<std::size_t> parent;
    explicit UnionFind(std::size_t count) : parent(count) { std::iota(parent.begin(), parent.end(), 0); }
    std::size_t root(std::size_t index) {
        while (parent[index] != index) {
            // Path halving: each step points a node at its grandparent, which shortens later
            // lookups.
            index = parent[index] = parent[parent[index]];
        }
        return index;
    }
    void join(std::size_t a, std::size_t b) { parent[root(a)] = root(b); }
};

/// Boxed texts in reading order (rows by their middle, then left to right), joined by single spaces.
QString readingOrder(std::vector<std::pair<QRectF, QString>> pieces) {
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
        return a.first.center().y() < b.first.center().y();
    });
    std::vector<std::vector<std::pair<QRectF, QString>>> rows;
    for (const auto& piece : pieces) {
        if (!rows.empty()) {
            const QRectF& last = rows.back().front().first;
            if (std::abs(piece.first.center().y() - last.center().y()) <
                0.5 * std::min(piece.first.height(), last.height())) {
                rows.back().push_back(piece);
                continue;
            }
        }
        rows.push_back({piece});
    }
    QStringList texts;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
        for (const auto& piece : row) {
            texts.append(piece.second);
        }
    }
    return texts.join(u' ').simplified();
}

// Levenshtein distance over code points, so a surrogate pair counts as one character. It keeps a
// single row and carries the diagonal value; for example, "cat" against "cut" gives 1.
int editDistance(const QString& expected, const QString& read) {
    const QList<uint> a = expected.toUcs4();
    const QList<uint> b = read.toUcs4();
    std::vector<int> row(std::size_t(b.size()) + 1);
    std::iota(row.begin(), row.end(), 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[std::size_t(j)];
            row[std::size_t(j)] =
                std::min({above + 1, row[std::size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

struct TokenClass {
    QString measure;
    QRegularExpression pattern;
};

/// The token classes: colour codes, runs of four or more digits, Swedish words with å, ä or ö, and tokens
/// that mix letters and digits among the look-alikes I, l, 1, O, o and 0 (versions, error names, 0x3ff).
const std::vector<TokenClass>& tokenClasses() {
    static const std::vector<TokenClass> classes = {
        {"hex", QRegularExpression("#[0-9A-Fa-f]{3,8}\\b")},
        {"digits", QRegularExpression("(?<![\\p{L}\\p{N}])\\p{N}{4,}(?![\\p{L}\\p{N}])",
                                      QRegularExpression::UseUnicodePropertiesOption)},
        {"swedish",
         QRegularExpression("\\b\\w*[åäöÅÄÖ]\\w*\\b", QRegularExpression::UseUnicodePropertiesOption)},
        {"lookalike",
         QRegularExpression("(?<![\\w.+~-])(?=[\\w.+~-]*\\d)(?=[\\w.+~-]*[A-Za-z])(?=[\\w.+~-]*[Il1Oo0])"
                            "[\\w.+~-]{2,20}(?<![.+~-])(?![\\w.+~-])",
                            QRegularExpression::UseUnicodePropertiesOption)},
    };
    return classes;
}

/// How often `token` occurs in `text` not glued to a letter or digit.
int occurrences(const QString& text, const QString& token) {
    int count = 0;
    for (qsizetype at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + 1)) {
        const bool freeBefore = at == 0 || !text[at - 1].isLetterOrNumber();
        const qsizetype end = at + token.size();
        const bool freeAfter = end >= text.size() || !text[end].isLetterOrNumber();
        count += freeBefore && freeAfter ? 1 : 0;
    }
    return count;
}

// Counts come only from the expected text. A token found more often in the read text is capped at
// its expected count, and tokens the reader invents cost nothing. A miss is recorded once per
// short token, with the group's full expected and read text.
void scoreTokens(Score& score, const QString& expected, const QString& read, std::vector<Miss>* misses) {
    for (const TokenClass& tokenClass : tokenClasses()) {
        std::map<QString, int> counts;
        QRegularExpressionMatchIterator matches = tokenClass.pattern.globalMatch(expected);
        while (matches.hasNext()) {
            ++counts[matches.next().captured()];
        }
        for (const auto& [token, count] : counts) {
            const int found = std::min(count, occurrences(read, token));
            score[tokenClass.measure].tokens += count;
            score[tokenClass.measure].exact += found;
            if (found < count && misses) {
                misses->push_back({tokenClass.measure, token, expected, read});
            }
        }
    }
}

} // namespace

void Tally::add(const Tally& other) {
    errors += other.errors;
    characters += other.characters;
    exact += other.exact;
    tokens += other.tokens;
    flaggedWrong += other.flaggedWrong;
    flaggedRight += other.flaggedRight;
    unflaggedWrong += other.unflaggedWrong;
    unflaggedRight += other.unflaggedRight;
}

// Compares every truth box with every read box. Groups of only truth read as empty and cost their
// full length; groups of only read lines have an empty expectation and cost their read length.
Score scorePage(const EvalPage& page, const std::vector<ReadLine>& read, std::vector<Miss>* misses) {
    const std::size_t drawn = page.truth.size();
    UnionFind groups(drawn + read.size());
    for (std::size_t t = 0; t < drawn; ++t) {
        for (std::size_t r = 0; r < read.size(); ++r) {
            if (overlap(page.truth[t].box, read[r].box)) {
                groups.join(t, drawn + r);
            }
        }
    }
    std::map<std::size_t, std::vector<std::pair<QRectF, QString>>> expectedOf, readOf;
    std::map<std::size_t, Surface> surfaceOf;
    std::map<std::size_t, bool> flaggedOf;
    for (std::size_t t = 0; t < drawn; ++t) {
        const std::size_t root = groups.root(t);
        expectedOf[root].emplace_back(page.truth[t].box, page.truth[t].text);
        // A group is plain only if all its truth items are. Any card or banner item overrides
        // plain, and among several such items the last one wins.
        if (!surfaceOf.contains(root) || page.truth[t].surface != Surface::plain) {
            surfaceOf[root] = page.truth[t].surface;
        }
    }
    for (std::size_t r = 0; r < read.size(); ++r) {
        readOf[groups.root(drawn + r)].emplace_back(read[r].box, read[r].text);
        // One flagged line flags the whole group. Groups without read lines never enter this map.
        flaggedOf[groups.root(drawn + r)] |= read[r].flagged;
    }
    // Aliased pages form their own class whatever their layout; otherwise terminal and code pages
    // count as monospace.
    const QString fontClass = page.aliased                                         ? "aliased"
                              : page.layout == "terminal" || page.layout == "code" ? "monospace"
                                                                                   : "proportional";
    Score score;
    for (std::size_t index = 0; index < drawn + read.size(); ++index) {
        // Only roots are scored, so each group is counted exactly once.
        if (groups.root(index) != index) {
            continue;
        }
        const QString expected = readingOrder(expectedOf[index]);
        const QString reading = readingOrder(readOf[index]);
        const Tally characters{double(editDistance(expected, reading)), double(expected.toUcs4().size()), 0,
                               0};
        // Groups made only of read lines count as plain surface.
        const Surface surface = surfaceOf.contains(index) ? surfaceOf[index] : Surface::plain;
        score["text"].add(characters);
        score["surface:" + surfaceName(surface)].add(characters);
        score["theme:" + page.theme].add(characters);
        score["layout:" + page.layout].add(characters);
        score[page.scale == 2 ? "scale:2" : "scale:1"].add(characters);
        scoreTokens(score, expected, reading, misses);
        // Only groups with read lines enter the flag tallies, and a read counts as wrong on any
        // difference from the expected text.
        if (flaggedOf.contains(index)) {
            const bool wrong = expected != reading;
            const bool flagged = flaggedOf[index];
            Tally flags;
            (flagged ? (wrong ? flags.flaggedWrong : flags.flaggedRight)
                     : (wrong ? flags.unflaggedWrong : flags.unflaggedRight)) = 1;
            score["flags:all"].add(flags);
            // Plain groups are split by font class, card and banner groups by surface.
            score["flags:" + (surface == Surface::plain ? fontClass : surfaceName(surface))].add(flags);
        }
    }
    return score;
}

// Adds each measure of a page into the running total; measures absent so far start from an empty
// tally.
void addScore(Score& total, const Score& page) {
    for (const auto& [measure, tally] : page) {
        total[measure].add(tally);
    }
}

} // namespace Ferrowind::OcrEval

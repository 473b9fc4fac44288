/*
 * Assembles recognised fragments into lines and drops lines that a lower tile row read again.
 * reconcile first removes fragments that a wider overlapping fragment already holds word for word.
 * It then sorts the survivors by vertical centre, groups them into rows with sharesRow and joins
 * each row left to right with continuesLine through Line::appending.
 * droppingDuplicatesOfPreviousRow compares box overlap and folded text against the previous tile
 * row's lines.
 */
#include "ScreenshotText.h"
#include "TextCharacters.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind::ScreenshotText {

namespace {

// Looks for the needle as consecutive words; an empty needle never matches, so a fragment with no
// words is never dropped as contained.
bool containsRun(const QStringList& haystack, const QStringList& needle) {
    if (needle.isEmpty() || needle.size() > haystack.size()) {
        return false;
    }
    for (qsizetype start = 0; start + needle.size() <= haystack.size(); ++start) {
        if (std::equal(needle.begin(), needle.end(), haystack.begin() + start)) {
            return true;
        }
    }
    return false;
}

/// Whether `other` (at `otherIndex`) makes the fragment at `index` redundant: it is wider (ties go to the
/// earlier one), covers it, and holds its words in the same order.
bool isContainedDuplicate(const std::vector<Line>& fragments, const std::vector<QStringList>& words,
                          size_t index, size_t otherIndex) {
    const QRectF& fragment = fragments[index].bounds;
    const QRectF& other = fragments[otherIndex].bounds;
    // Breaking ties by index keeps two equal-width identical fragments from dropping each other:
    // only the later one goes.
    const bool wider =
        other.width() > fragment.width() || (other.width() == fragment.width() && otherIndex < index);
    if (!wider || !other.intersects(fragment)) {
        return false;
    }
    const QRectF overlap = other.intersected(fragment);
    // Example: a 100×20 fragment under a 200×22 one, overlapping 95×14: 95 ≥ 90 and 14 ≥ 13, so it
    // is dropped if its words run inside the other's.
    return overlap.width() >= 0.9 * fragment.width() && overlap.height() >= 0.65 * fragment.height() &&
           containsRun(words[otherIndex], words[index]);
}

double verticalOverlap(const QRectF& a, const QRectF& b) {
    // Negative when the boxes are vertically apart, which then fails every threshold that uses it.
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
}

/// On the same visual row: overlapping by 60% of the smaller height, centres within 40% of the larger.
bool sharesRow(const QRectF& a, const QRectF& b) {
    // Example: heights 20 and 10 overlapping by 7 (at least 6), centres 3 apart (at most 8): same
    // row.
    return verticalOverlap(a, b) >= 0.6 * std::min(a.height(), b.height()) &&
           std::abs(a.center().y() - b.center().y()) <= 0.4 * std::max(a.height(), b.height());
}

/// Close enough to continue `line`: a gap of at most 0.8 line heights, or an overlap of at most 0.2.
bool continuesLine(const QRectF& line, const QRectF& fragment) {
    const double gap = fragment.left() - line.right();
    const double height = std::max(line.height(), fragment.height());
    // Example: with height 20 the gap may run from −4 to 16, so a gap of −5 or 17 starts a new
    // line.
    return sharesRow(line, fragment) && gap >= -0.2 * height && gap <= 0.8 * height;
}

std::vector<Line> joinedRow(std::vector<Line> row) {
    std::stable_sort(row.begin(), row.end(),
                     [](const Line& a, const Line& b) { return a.bounds.left() < b.bounds.left(); });
    std::vector<Line> joined;
    for (const Line& fragment : row) {
        // Compares with the joined line's grown bounds, so a chain of close fragments joins into
        // one line.
        if (!joined.empty() && continuesLine(joined.back().bounds, fragment.bounds)) {
            joined.back() = joined.back().appending(fragment);
        } else {
            joined.push_back(fragment);
        }
    }
    return joined;
}

} // namespace

std::vector<Line> reconcile(const std::vector<Line>& fragments) {
    std::vector<QStringList> words;
    words.reserve(fragments.size());
    for (const Line& fragment : fragments) {
        words.push_back(TextCharacters::words(fragment.value));
    }

    // Every fragment is tested against all others, dropped ones included.
    std::vector<Line> survivors;
    for (size_t index = 0; index < fragments.size(); ++index) {
        bool contained = false;
        // Because dropped fragments still count as containers, a fragment can be removed by one
        // that is removed itself.
        for (size_t other = 0; other < fragments.size() && !contained; ++other) {
            contained = other != index && isContainedDuplicate(fragments, words, index, other);
        }
        if (!contained) {
            survivors.push_back(fragments[index]);
        }
    }

    // Stable, so fragments with equal centres keep their recognition order.
    std::stable_sort(survivors.begin(), survivors.end(), [](const Line& a, const Line& b) {
        return a.bounds.center().y() < b.bounds.center().y();
    });

    std::vector<std::vector<Line>> rows;
    for (const Line& fragment : survivors) {
        // Only the last row is checked, and matching any one member is enough, so a row can drift
        // downward through a chain of fragments.
        const bool joinsLastRow =
            !rows.empty() && std::any_of(rows.back().begin(), rows.back().end(), [&](const Line& member) {
                return sharesRow(member.bounds, fragment.bounds);
            });
        if (joinsLastRow) {
            rows.back().push_back(fragment);
        } else {
            rows.push_back({fragment});
        }
    }

    std::vector<Line> result;
    for (std::vector<Line>& row : rows) {
        for (Line& line : joinedRow(std::move(row))) {
            result.push_back(std::move(line));
        }
    }
    return result;
}

std::vector<Line> droppingDuplicatesOfPreviousRow(const std::vector<Line>& row,
                                                  const std::vector<Line>& previousRow) {
    const auto isDuplicate = [&](const Line& line) {
        const QString folded = TextCharacters::foldedForComparison(line.value);
        return std::any_of(previousRow.begin(), previousRow.end(), [&](const Line& previous) {
            if (!previous.bounds.intersects(line.bounds)) {
                return false;
            }
            const QRectF overlap = previous.bounds.intersected(line.bounds);
            // Both directions must overlap by 80% of the larger extent, and the texts must match
            // after folding case and diacritics.
            return overlap.width() >= 0.8 * std::max(previous.bounds.width(), line.bounds.width()) &&
                   overlap.height() >= 0.8 * std::max(previous.bounds.height(), line.bounds.height()) &&
                   TextCharacters::foldedForComparison(previous.value) == folded;
        });
    };
    std::vector<Line> kept;
    for (const Line& line : row) {
        if (!isDuplicate(line)) {
            kept.push_back(line);
        }
    }
    return kept;
}

} // namespace Ferrowind::ScreenshotText

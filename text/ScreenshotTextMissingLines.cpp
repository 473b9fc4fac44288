#include "ScreenshotText.h"
#include "ScreenshotTextCorrections.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind::ScreenshotText {

namespace {

/// Two neighbouring lines of a paragraph whose spacing, compared with the current pair's spacing `d`, shows
/// exactly one missing line between the current pair. `a` is the current pair's average height.
bool isRegularPair(const QRectF& first, const QRectF& second, double a, double d) {
    if (!alignedParagraphRows(first, second)) {
        return false;
    }
    const double s = std::abs(second.center().y() - first.center().y());
    return a <= s && s <= 1.9 * a && std::abs(d - 2 * s) <= 0.45 * a;
}

/// The rectangle between two lines that may hold a missed line: a gap of at least three quarters of a line,
/// in a paragraph of wide lines whose neighbouring pair keeps the rhythm of one line per step.
std::optional<QRectF> missingLineGap(const std::vector<Line>& lines, std::size_t index) {
    const QRectF& previous = lines[index - 1].bounds;
    const QRectF& current = lines[index].bounds;
    if (!alignedParagraphRows(previous, current)) {
        return std::nullopt;
    }
    const double a = (previous.height() + current.height()) / 2;
    const double gap = current.top() - previous.bottom();
    if (gap < 0.75 * a || std::min(previous.width(), current.width()) < 3 * a) {
        return std::nullopt;
    }
    const double d = current.center().y() - previous.center().y();
    const bool regularBefore = index >= 2 && isRegularPair(lines[index - 2].bounds, previous, a, d);
    const bool regularAfter =
        !regularBefore && index + 1 < lines.size() && isRegularPair(current, lines[index + 1].bounds, a, d);
    if (!regularBefore && !regularAfter) {
        return std::nullopt;
    }
    const double left = std::min(previous.left(), current.left()) - a / 2;
    const double right = std::max(previous.right(), current.right()) + a / 2;
    return QRectF(left, previous.bottom(), right - left, gap);
}

/// Re-read candidates that may stand for the missed line: inside the gap, with text, confident enough, and
/// clear of every line already found.
std::vector<Line> plausibleCandidates(const std::vector<Line>& candidates, const QRectF& gap,
                                      const std::vector<Line>& lines) {
    std::vector<Line> kept;
    for (const Line& candidate : candidates) {
        const bool overlapsALine = std::any_of(lines.begin(), lines.end(), [&](const Line& line) {
            return line.bounds.intersects(candidate.bounds);
        });
        const bool confident = !candidate.confidence || *candidate.confidence >= 0.62f;
        if (gap.contains(candidate.bounds) && !candidate.value.isEmpty() && confident && !overlapsALine) {
            kept.push_back(candidate);
        }
    }
    return kept;
}

} // namespace

bool alignedParagraphRows(const QRectF& first, const QRectF& second) {
    const double smaller = std::min(first.height(), second.height());
    const double larger = std::max(first.height(), second.height());
    return smaller > 0 && larger <= 1.5 * smaller && std::abs(first.left() - second.left()) <= 0.5 * smaller;
}

Expected<std::vector<Line>, TextRecognitionFailure>
recoveringMissingLines(const std::vector<Line>& lines, const GapReread& reread, std::stop_token stopToken) {
    if (lines.size() < 3) {
        return lines;
    }
    std::vector<Line> result;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& previous = lines[index - 1];
        result.push_back(previous);
        const std::optional<QRectF> gap = missingLineGap(lines, index);
        if (!gap) {
            continue;
        }
        if (stopToken.stop_requested()) {
            return unexpected(TextRecognitionFailure::cancelled());
        }
        const auto candidates = reread(*gap);
        if (stopToken.stop_requested()) {
            return unexpected(TextRecognitionFailure::cancelled());
        }
        if (!candidates) {
            continue;
        }
        const std::vector<Line> found = reconcile(plausibleCandidates(*candidates, *gap, lines));
        if (found.size() == 1 && alignedParagraphRows(previous.bounds, found.front().bounds)) {
            result.push_back(found.front());
        }
    }
    result.push_back(lines.back());
    return result;
}

} // namespace Ferrowind::ScreenshotText

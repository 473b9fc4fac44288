#include "CaptureTextMatch.h"

namespace Ferrowind {

std::vector<CaptureTextMatch>
CaptureTextMatch::find(const QString& query, const std::vector<std::vector<ScreenshotText::Line>>& parts,
                       bool includeOCRLookalikes) {
    // The parts' lines as one text, so that a match may run from one part into the next.
    std::vector<ScreenshotText::Line> lines;
    std::vector<std::pair<int, qsizetype>> places; // (part, line in the part) per line of `lines`
    for (std::size_t part = 0; part < parts.size(); ++part) {
        for (std::size_t line = 0; line < parts[part].size(); ++line) {
            lines.push_back(parts[part][line]);
            places.emplace_back(static_cast<int>(part), static_cast<qsizetype>(line));
        }
    }
    std::vector<CaptureTextMatch> matches;
    for (const ScreenshotTextMatch& match : ScreenshotTextMatch::find(query, lines, includeOCRLookalikes)) {
        CaptureTextMatch found;
        found.firstPart = places[static_cast<std::size_t>(match.fragments.front().line)].first;
        for (ScreenshotTextMatch::Fragment fragment : match.fragments) {
            const auto [part, line] = places[static_cast<std::size_t>(fragment.line)];
            fragment.line = line;
            found.highlights[part].fragments.push_back(fragment);
        }
        matches.push_back(std::move(found));
    }
    return matches;
}

} // namespace Ferrowind

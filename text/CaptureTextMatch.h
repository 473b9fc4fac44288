#pragma once

#include "ScreenshotTextMatch.h"

#include <map>
#include <vector>

namespace Ferrowind {

/// One occurrence of a query in the text of a whole capture; it may run from one part into the next.
struct CaptureTextMatch {
    /// The part of the match's first piece.
    int firstPart = 0;
    /// The match's pieces in every part it touches, with the line indices of that part.
    std::map<int, ScreenshotTextMatch> highlights;

    /// The matches of `query` in the parts' lines (one list per part, in part order), in text order.
    static std::vector<CaptureTextMatch> find(const QString& query,
                                              const std::vector<std::vector<ScreenshotText::Line>>& parts,
                                              bool includeOCRLookalikes);

    bool operator==(const CaptureTextMatch&) const = default;
};

} // namespace Ferrowind

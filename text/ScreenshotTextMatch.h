#pragma once

#include "ScreenshotTextLine.h"

#include <QString>

#include <vector>

namespace Ferrowind {

/// One occurrence of a query in a list of lines. A match may run over the end of one line into the next
/// (the line break counts as one space), so it is a list of pieces, one per line it touches.
struct ScreenshotTextMatch {
    struct Fragment {
        /// The line's index in the list that was searched.
        qsizetype line = 0;
        /// The matched characters of the line's value, in UTF-16 code units.
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Fragment&) const = default;
    };

    std::vector<Fragment> fragments;

    /// The matches of `query` in `lines`, in text order. The query's whitespace runs count as one space and
    /// its ends are trimmed; letter case does not count, accents do. With `includeOCRLookalikes`, whole
    /// words read with Cyrillic letters that look like Latin ones are found too.
    static std::vector<ScreenshotTextMatch>
    find(const QString& query, const std::vector<ScreenshotText::Line>& lines, bool includeOCRLookalikes);

    /// The ranges (start, length) of `query` in `text`, sorted by start; `query` is already normalised.
    static std::vector<std::pair<qsizetype, qsizetype>> matchRanges(const QString& query, const QString& text,
                                                                    bool includeOCRLookalikes);

    /// The lines' values, one per line.
    static QString allText(const std::vector<ScreenshotText::Line>& lines);

    bool operator==(const ScreenshotTextMatch&) const = default;
};

} // namespace Ferrowind

#pragma once

#include <controller/ScrollPace.h>

#include <chrono>

namespace Ferrowind {

/// How Auto-scroll paces its events for an area: the content should move about `step` points every 240 ms,
/// by events of `eventDelta` pixels every `interval`.
struct AutoScrollPacing {
    static constexpr std::chrono::milliseconds period{240};
    static constexpr std::chrono::milliseconds shortestWaitingInterval{280};
    static constexpr int largestStep = 36;

    int step = 1;                            ///< J: 15 % of the span, 1 … 36 points
    int eventDelta = 1;                      ///< K: pixels per event
    std::chrono::milliseconds interval{240}; ///< N

    /// The pacing for an area whose span (height, or width when scrolling sideways) is `span` points.
    static AutoScrollPacing forSpan(double span);

    /// The wait after an event of `eventDelta` pixels: doubled at the slow pace, at least 280 ms while
    /// waiting for more content.
    std::chrono::milliseconds eventInterval(ScrollPace pace, bool waitingForContent) const;
    /// The wait after one wheel notch that moves the content `notchPoints`, so that the content still moves
    /// about `step` points per period; never shorter than `interval`. Pace and waiting as above.
    std::chrono::milliseconds notchInterval(double notchPoints, ScrollPace pace,
                                            bool waitingForContent) const;

    bool operator==(const AutoScrollPacing&) const = default;
};

} // namespace Ferrowind

/*
 * Derives Auto-scroll's timing from an area's span: forSpan fixes the step, the pixels per event
 * and the interval once, and both interval methods adjust that interval for pace and for waiting
 * on content through one shared helper.
 */
#include "AutoScrollPacing.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

std::chrono::milliseconds adjusted(std::chrono::milliseconds interval, ScrollPace pace,
                                   bool waitingForContent) {
    if (pace == ScrollPace::slow) {
        interval *= 2;
    }
    if (waitingForContent) {
        // Applied after doubling, so the 280 ms floor also holds at the slow pace: 40 ms becomes
        // 80, then 280.
        interval = std::max(interval, AutoScrollPacing::shortestWaitingInterval);
    }
    return interval;
}

} // namespace

AutoScrollPacing AutoScrollPacing::forSpan(double span) {
    // Multiplied before dividing, so that whole spans give exact steps (0.15 × 100 is not 15 in binary).
    const double fifteenPercent = std::floor(span * 15.0 / 100.0);
    const int step = static_cast<int>(std::clamp(fifteenPercent, 1.0, static_cast<double>(largestStep)));
    const int eventDelta = (step + 5) / 6;
    // Ceiling division keeps events at or below `step` points per period; span 100 gives step 15,
    // eventDelta ceil(15 / 6) = 3, interval (720 + 14) / 15 = 48 ms.
    const auto interval = std::chrono::milliseconds((period.count() * eventDelta + step - 1) / step);
    return AutoScrollPacing{step, eventDelta, interval};
}

std::chrono::milliseconds AutoScrollPacing::eventInterval(ScrollPace pace, bool waitingForContent) const {
    return adjusted(interval, pace, waitingForContent);
}

std::chrono::milliseconds AutoScrollPacing::notchInterval(double notchPoints, ScrollPace pace,
                                                          bool waitingForContent) const {
    const auto perNotch =
        std::chrono::milliseconds(static_cast<int64_t>(std::ceil(period.count() * notchPoints / step)));
    // Until a notch's distance is learned, `notchPoints` of 0 falls back to `interval`.
    return adjusted(std::max(perNotch, interval), pace, waitingForContent);
}

} // namespace Ferrowind

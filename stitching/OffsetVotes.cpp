/*
 * Keeps a dense histogram of offset votes, in which slot offset + maximumShift counts offset. add
 * and count ignore offsets outside ±maximumShift, and they ignore every offset when the shift is
 * below 1.
 */
#include "OffsetVotes.h"

#include <algorithm>

namespace Ferrowind {

// A negative shift becomes 0. A shift of 3 gives 7 slots, with offset -3 in slot 0.
OffsetVotes::OffsetVotes(int64_t maximumShift) : m_maximumShift(std::max<int64_t>(maximumShift, 0)) {
    if (m_maximumShift >= 1) {
        m_counts.assign(static_cast<size_t>(2 * m_maximumShift + 1), 0);
    }
}

int64_t OffsetVotes::count(int64_t offset) const {
    if (offset < -m_maximumShift || offset > m_maximumShift || m_counts.empty()) {
        return 0;
    }
    return m_counts[static_cast<size_t>(offset + m_maximumShift)];
}

int64_t OffsetVotes::maximum() const {
    return m_counts.empty() ? 0 : *std::max_element(m_counts.begin(), m_counts.end());
}

void OffsetVotes::add(int64_t offset) {
    if (offset >= -m_maximumShift && offset <= m_maximumShift && !m_counts.empty()) {
        ++m_counts[static_cast<size_t>(offset + m_maximumShift)];
    }
}

// The result spans the wider range. forEach(1) skips zero counts, and counts are maxed rather than
// summed, so 2 and 3 votes merge to 3.
OffsetVotes OffsetVotes::merged(const OffsetVotes& first, const OffsetVotes& second) {
    OffsetVotes result(std::max(first.m_maximumShift, second.m_maximumShift));
    for (const OffsetVotes* votes : {&first, &second}) {
        votes->forEach(1, [&result](int64_t offset, int64_t count) {
            int64_t& merged = result.m_counts[static_cast<size_t>(offset + result.m_maximumShift)];
            merged = std::max(merged, count);
        });
    }
    return result;
}

} // namespace Ferrowind

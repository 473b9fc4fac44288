#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ferrowind {

/// Votes for candidate offsets between two frames, counted densely over the offsets
/// -maximumShift … +maximumShift. Iteration is always in increasing offset, so nothing that reads the
/// votes can depend on an accidental order.
class OffsetVotes {
public:
    OffsetVotes() = default;
    explicit OffsetVotes(int64_t maximumShift);

    int64_t maximumShift() const { return m_maximumShift; }
    int64_t count(int64_t offset) const;
    /// The largest vote count, 0 when no offset has a vote.
    int64_t maximum() const;
    bool empty() const { return maximum() == 0; }

    void add(int64_t offset);

    /// Every offset of either with the larger of its two counts.
    static OffsetVotes merged(const OffsetVotes& first, const OffsetVotes& second);

    /// Calls `visit(offset, votes)` for every offset with at least `minimumVotes` votes, in increasing
    /// offset.
    template <typename Visit> void forEach(int64_t minimumVotes, Visit&& visit) const {
        for (std::size_t index = 0; index < m_counts.size(); ++index) {
            if (m_counts[index] >= minimumVotes && m_counts[index] > 0) {
                visit(static_cast<int64_t>(index) - m_maximumShift, m_counts[index]);
            }
        }
    }

private:
    int64_t m_maximumShift = 0;
    std::vector<int64_t> m_counts; // m_counts[offset + m_maximumShift]; empty when maximumShift < 1
};

} // namespace Ferrowind

#pragma once

#include <stitching/Stitcher.h>

#include <cstdint>
#include <span>
#include <vector>

namespace Ferrowind {

/// Where each transition between two differing neighbouring rows occurs in a list of row signatures.
/// Built once per comparison; lookups never depend on the order in which entries were stored.
class TransitionIndex {
public:
    explicit TransitionIndex(const std::vector<uint64_t>& rows);

    /// The rows i, in increasing order, where rows[i - 1] and rows[i] form the transition.
    std::span<const int64_t> positions(const Stitcher::Transition& transition) const;

private:
    struct Slot {
        Stitcher::Transition transition;
        uint32_t first = 0; // into m_positions
        uint32_t count = 0; // 0: empty slot
    };

    size_t slotFor(const Stitcher::Transition& transition) const;

    std::vector<Slot> m_slots; // open addressing, a power of two in size
    std::vector<int64_t> m_positions;
};

} // namespace Ferrowind

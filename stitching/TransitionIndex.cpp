#include "TransitionIndex.h"

#include <algorithm>
#include <bit>

namespace Ferrowind {

TransitionIndex::TransitionIndex(const std::vector<uint64_t>& rows) {
    // At most half full, so probes stay short.
    m_slots.resize(std::bit_ceil(std::max<size_t>(2 * rows.size(), 16)));

    // First count each transition, then lay their positions out contiguously in row order.
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i - 1] != rows[i]) {
            const Stitcher::Transition transition{rows[i - 1], rows[i]};
            Slot& slot = m_slots[slotFor(transition)];
            slot.transition = transition;
            ++slot.count;
        }
    }
    uint32_t next = 0;
    for (Slot& slot : m_slots) {
        slot.first = next;
        next += slot.count;
    }
    m_positions.resize(next);
    std::vector<uint32_t> filled(m_slots.size(), 0);
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i - 1] != rows[i]) {
            const size_t index = slotFor({rows[i - 1], rows[i]});
            m_positions[m_slots[index].first + filled[index]++] = static_cast<int64_t>(i);
        }
    }
}

std::span<const int64_t> TransitionIndex::positions(const Stitcher::Transition& transition) const {
    const Slot& slot = m_slots[slotFor(transition)];
    if (slot.count == 0) {
        return {};
    }
    return {m_positions.data() + slot.first, slot.count};
}

size_t TransitionIndex::slotFor(const Stitcher::Transition& transition) const {
    // Signatures are already well mixed hashes; one multiply spreads the pair over the table.
    const uint64_t mixed = (transition.upperRow ^ std::rotl(transition.lowerRow, 29)) * 0x9E3779B97F4A7C15ULL;
    const size_t mask = m_slots.size() - 1;
    size_t index = static_cast<size_t>(mixed >> 32) & mask;
    while (m_slots[index].count != 0 && m_slots[index].transition != transition) {
        index = (index + 1) & mask;
    }
    return index;
}

} // namespace Ferrowind

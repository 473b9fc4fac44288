/*
 * Gives each FrameStatus a fixed lowercase name through a lookup table.
 */
#include "StreamFrame.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

constexpr NameTable<FrameStatus, 6> names{{
    {FrameStatus::complete, "complete"},
    {FrameStatus::idle, "idle"},
    {FrameStatus::blank, "blank"},
    {FrameStatus::suspended, "suspended"},
    {FrameStatus::started, "started"},
    {FrameStatus::stopped, "stopped"},
}};

} // namespace

// The table has an entry for all six enumerators.
std::string_view frameStatusName(FrameStatus status) {
    return nameOf(names, status);
}

} // namespace Ferrowind

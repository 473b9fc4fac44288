/*
 * Gives each StitchUpdate value a fixed name through a six-entry NameTable, which stitchUpdateName
 * looks up with nameOf.
 */
#include "StitchUpdate.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

constexpr NameTable<StitchUpdate, 6> names{{
    {StitchUpdate::started, "started"},
    {StitchUpdate::appended, "appended"},
    {StitchUpdate::unchanged, "unchanged"},
    {StitchUpdate::lostOverlap, "lostOverlap"},
    {StitchUpdate::recovered, "recovered"},
    {StitchUpdate::reachedLimit, "reachedLimit"},
}};

} // namespace

std::string_view stitchUpdateName(StitchUpdate update) {
    return nameOf(names, update);
}

} // namespace Ferrowind

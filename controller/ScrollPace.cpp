/*
 * Converts scroll paces to and from their stored names through one name table, so both directions
 * use the same spellings.
 */
#include "ScrollPace.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

constexpr NameTable<ScrollPace, 2> names{{
    {ScrollPace::normal, "normal"},
    {ScrollPace::slow, "slow"},
}};

} // namespace

std::string_view scrollPaceName(ScrollPace pace) {
    return nameOf(names, pace);
}

std::optional<ScrollPace> scrollPaceFromName(std::string_view name) {
    return enumFromName(names, name);
}

} // namespace Ferrowind

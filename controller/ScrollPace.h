#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Ferrowind {

/// How fast Auto-scroll moves the content; `slow` waits twice as long between events.
enum class ScrollPace { normal, slow };

inline constexpr std::array<ScrollPace, 2> allScrollPaces = {ScrollPace::normal, ScrollPace::slow};

/// The stored name ("normal", "slow") and back.
std::string_view scrollPaceName(ScrollPace pace);
std::optional<ScrollPace> scrollPaceFromName(std::string_view name);

} // namespace Ferrowind

#include "ScrollPace.h"

namespace Ferrowind {

std::string_view scrollPaceName(ScrollPace pace) {
    return pace == ScrollPace::slow ? "slow" : "normal";
}

std::optional<ScrollPace> scrollPaceFromName(std::string_view name) {
    for (const ScrollPace pace : allScrollPaces) {
        if (scrollPaceName(pace) == name) {
            return pace;
        }
    }
    return std::nullopt;
}

} // namespace Ferrowind

#include "StreamFrame.h"

#include <array>

namespace Ferrowind {

std::string_view frameStatusName(FrameStatus status) {
    static constexpr std::array<std::string_view, 6> names = {"complete",  "idle",    "blank",
                                                              "suspended", "started", "stopped"};
    return names[static_cast<size_t>(status)];
}

} // namespace Ferrowind

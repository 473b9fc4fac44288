#include "FileCreationMask.h"

#include <fstream>
#include <string>

namespace Ferrowind {

// Read without changing it: setting and restoring it with umask() would race with files other threads
// create meanwhile.
mode_t fileCreationMask() {
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Umask:", 0) == 0) {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            }
        }
        return static_cast<mode_t>(022);
    }();
    return mask;
}

} // namespace Ferrowind

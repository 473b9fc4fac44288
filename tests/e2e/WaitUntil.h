#pragma once

#include <chrono>
#include <thread>

namespace Ferrowind::Testing {

/// Waits until `condition` holds, checking it every few milliseconds; false when `timeout` passed first.
template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace Ferrowind::Testing

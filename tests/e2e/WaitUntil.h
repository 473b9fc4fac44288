#pragma once

#include <chrono>
#include <thread>

namespace Ferrowind::Testing {

/// How many times longer than on an idle machine the e2e tests wait for what they expect. A wait ends as
/// soon as its condition holds, so a deadline matters only when a test fails anyway; on a loaded machine
/// (builds beside the tests, a shared CI runner) programs start, paint and answer many times slower.
inline constexpr int loadAllowance = 4;

/// `timeout` as an idle machine needs it, stretched by `loadAllowance`.
inline std::chrono::milliseconds underLoad(std::chrono::milliseconds timeout) {
    return timeout * loadAllowance;
}

/// Waits until `condition` holds, checking it every few milliseconds; false when `timeout` (stretched by
/// `loadAllowance`) passed first. Not for waiting a fixed time: see `X11BackendFixture::processEventsFor`.
template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + underLoad(timeout);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace Ferrowind::Testing

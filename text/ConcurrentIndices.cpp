#include "ConcurrentIndices.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Ferrowind {

void forEachIndexConcurrently(std::size_t count, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < count; index = next++) {
            task(index);
        }
    };
    // Plain threads rather than the shared pool: the caller may itself be a pool thread, and waiting there
    // for queued pool work could wait forever when the pool is full.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min(cores, count) > 0 ? std::min(cores, count) - 1 : 0;
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t helper = 0; helper < helpers; ++helper) {
        threads.emplace_back(work);
    }
    work();
}

} // namespace Ferrowind

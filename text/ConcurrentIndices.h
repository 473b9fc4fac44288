#pragma once

#include <cstddef>
#include <functional>

namespace Ferrowind {

/// Calls `task` once for every index in [0, count), on the calling thread and up to one helper thread per
/// further core. Returns when every call has returned. Tasks must not throw.
void forEachIndexConcurrently(std::size_t count, const std::function<void(std::size_t)>& task);

} // namespace Ferrowind

#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace Ferrowind {

/// Runs `task` on a thread of Qt's global thread pool and waits for it.
///
/// Qt splits a large image operation (smooth scaling, a format conversion, painting over many rows) into
/// pieces on its global pool and waits for them, except on a thread of that pool, where it does the work in
/// place. Background image work that runs elsewhere fills the pool's queue with hundreds of pieces, and the
/// main thread's next paint waits behind all of them. Run here, such work never splits, and the pool counts
/// its thread as free for that time, so the main thread's pieces always find a thread.
void runTaskOnQtImageThread(const std::function<void()>& task);

/// The same for work with a result.
template <typename Work> std::invoke_result_t<Work&> runOnQtImageThread(Work&& work) {
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        runTaskOnQtImageThread(std::ref(work));
    } else {
        std::optional<Result> result;
        runTaskOnQtImageThread([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace Ferrowind

#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace Ferrowind {

/// One worker thread that runs tasks one at a time, first in first out. State owned by a queue is touched
/// only by its tasks, so it needs no locks; `isCurrent()` lets such state check that it is (in debug builds,
/// through `assert`).
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    /// Runs every task already queued, then ends the worker. Must not be called from the queue itself.
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return m_label; }

    /// True when the calling code runs on this queue's worker.
    bool isCurrent() const { return std::this_thread::get_id() == m_workerID; }

    /// Queues a task and returns at once.
    void dispatch(std::function<void()> task);

    /// Queues a task; its result (or its exception) arrives through the future.
    template <typename F> std::future<std::invoke_result_t<F>> async(F&& work) {
        using Result = std::invoke_result_t<F>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(work));
        std::future<Result> result = task->get_future();
        dispatch([task] { (*task)(); });
        return result;
    }

private:
    void run();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread::id m_workerID;
    std::thread m_worker; // last: starts when everything it uses exists
};

} // namespace Ferrowind

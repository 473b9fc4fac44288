/*
 * Runs tasks on one worker thread: `dispatch` appends under the mutex and wakes the worker, `run`
 * takes tasks from the front one at a time, and the destructor sets the stop flag, wakes the
 * worker and joins it.
 */
#include "SerialQueue.h"

#include <cassert>

#include <pthread.h>

namespace Ferrowind {

SerialQueue::SerialQueue(std::string label) : m_label(std::move(label)) {
    std::promise<std::thread::id> started;
    std::future<std::thread::id> workerID = started.get_future();
    m_worker = std::thread([this, &started] {
        started.set_value(std::this_thread::get_id());
        run();
    });
    // Waits until the worker reports its id, so `isCurrent` answers correctly as soon as the
    // constructor returns.
    m_workerID = workerID.get();
    // Thread names are limited to 15 characters; the label is only a debugging aid.
    pthread_setname_np(m_worker.native_handle(), m_label.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    assert(!isCurrent());
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void SerialQueue::dispatch(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Stopping ends the loop only once the queue is empty, so every task queued before
            // destruction still runs.
            if (m_tasks.empty()) {
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Run with the mutex unlocked, so a task can dispatch further tasks without deadlocking.
        task();
    }
}

} // namespace Ferrowind

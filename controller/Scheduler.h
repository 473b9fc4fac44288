#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace Ferrowind {

/// A call waiting in a scheduler. Destroying the handle (or `cancel()`) cancels the call; a call that has
/// run, or runs while its handle goes away, is not affected.
class ScheduledCall {
public:
    ScheduledCall() = default;
    explicit ScheduledCall(std::shared_ptr<bool> pending) : m_pending(std::move(pending)) {}
    ~ScheduledCall() { cancel(); }

    ScheduledCall(ScheduledCall&& other) noexcept = default;
    ScheduledCall& operator=(ScheduledCall&& other) noexcept {
        cancel();
        m_pending = std::move(other.m_pending);
        return *this;
    }
    ScheduledCall(const ScheduledCall&) = delete;
    ScheduledCall& operator=(const ScheduledCall&) = delete;

    void cancel() {
        if (m_pending) {
            *m_pending = false;
            m_pending.reset();
        }
    }

private:
    std::shared_ptr<bool> m_pending;
};

/// The controller's clock and timers, on the main thread. Production runs on Qt timers; tests move time on
/// by hand so that seconds of waiting take no real time.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    /// A monotonic clock.
    virtual std::chrono::milliseconds now() const = 0;
    /// Calls `task` on the main thread once `delay` has passed, unless the returned handle is gone by then.
    virtual ScheduledCall schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;

protected:
    /// The task wrapped so that it runs only while its handle still wants it, and at most once.
    static std::function<void()> guarded(const std::shared_ptr<bool>& pending, std::function<void()> task) {
        return [pending, task = std::move(task)] {
            if (*pending) {
                *pending = false;
                task();
            }
        };
    }
};

} // namespace Ferrowind

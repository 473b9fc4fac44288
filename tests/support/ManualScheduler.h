#pragma once

#include <controller/Scheduler.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Ferrowind::Testing {

/// A scheduler whose clock moves only when the test moves it; due calls run in time order.
class ManualScheduler final : public Scheduler {
public:
    std::chrono::milliseconds now() const override { return m_now; }

    ScheduledCall schedule(std::chrono::milliseconds delay, std::function<void()> task) override {
        auto pending = std::make_shared<bool>(true);
        m_calls.push_back(Call{m_now + delay, m_nextOrder++, pending, guarded(pending, std::move(task))});
        return ScheduledCall(pending);
    }

    /// Moves the clock on, running every call that falls due on the way at its own time.
    void advanceBy(std::chrono::milliseconds duration) {
        const std::chrono::milliseconds end = m_now + duration;
        std::erase_if(m_calls, [](const Call& call) { return !*call.pending; });
        while (true) {
            const auto next =
                std::min_element(m_calls.begin(), m_calls.end(), [](const Call& a, const Call& b) {
                    return a.time != b.time ? a.time < b.time : a.order < b.order;
                });
            if (next == m_calls.end() || next->time > end) {
                break;
            }
            const Call call = *next;
            m_calls.erase(next);
            m_now = std::max(m_now, call.time);
            call.task();
        }
        m_now = end;
    }

private:
    struct Call {
        std::chrono::milliseconds time;
        uint64_t order;
        std::shared_ptr<bool> pending;
        std::function<void()> task;
    };

    std::chrono::milliseconds m_now{0};
    uint64_t m_nextOrder = 0;
    std::vector<Call> m_calls;
};

} // namespace Ferrowind::Testing

#pragma once

#include <controller/Scheduler.h>

#include <QObject>

namespace Ferrowind {

/// Timers of the Qt event loop of the thread that creates the scheduler (the main thread).
class QtScheduler final : public Scheduler {
public:
    std::chrono::milliseconds now() const override;
    ScheduledCall schedule(std::chrono::milliseconds delay, std::function<void()> task) override;

private:
    QObject m_context; // timers still waiting when the scheduler goes are dropped with it
};

} // namespace Ferrowind

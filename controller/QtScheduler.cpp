/*
 * Runs scheduled tasks on Qt single-shot timers owned by a member context object, and reads time
 * from the steady clock.
 */
#include "QtScheduler.h"

#include <QTimer>

namespace Ferrowind {

std::chrono::milliseconds QtScheduler::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

ScheduledCall QtScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    // The shared flag ties the guarded task to the returned handle; clearing it lets the timer
    // fire without running the task.
    auto pending = std::make_shared<bool>(true);
    QTimer::singleShot(delay, Qt::PreciseTimer, &m_context, guarded(pending, std::move(task)));
    return ScheduledCall(pending);
}

} // namespace Ferrowind

#include "QtImageThread.h"

#include <QThread>
#include <QThreadPool>

#include <exception>
#include <future>
#include <memory>

namespace Ferrowind {

void runTaskOnQtImageThread(const std::function<void()>& task) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    if (pool.contains(QThread::currentThread())) {
        task();
        return;
    }
    // Shared with the pool's thread, which may still be inside `set_value` when this function returns.
    const auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // One thread more while the task runs, so that it starts at once and takes no place of Qt's pieces.
    pool.releaseThread();
    pool.start([&task, done] {
        try {
            task();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    finished.wait();
    pool.reserveThread();
    finished.get();
}

} // namespace Ferrowind

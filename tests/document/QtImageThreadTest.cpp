#include <document/QtImageThread.h>

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Ferrowind {
namespace {

bool onQtsPool() {
    return QThreadPool::globalInstance()->contains(QThread::currentThread());
}

TEST(QtImageThreadTest, WorkRunsOnAThreadOfQtsPoolAndHandsBackItsResultOrItsException) {
    EXPECT_TRUE(runOnQtImageThread(onQtsPool));
    EXPECT_THROW(runOnQtImageThread([]() -> int { throw std::runtime_error("no memory for the image"); }),
                 std::runtime_error);
    // Work that is already there runs in place instead of waiting for a second thread.
    const auto [outer, inner] = runOnQtImageThread([] {
        return std::pair{std::this_thread::get_id(),
                         runOnQtImageThread([] { return std::this_thread::get_id(); })};
    });
    EXPECT_EQ(outer, inner);
}

// The reason for the function: Qt's own pieces of an image operation, queued from another thread, must find
// a thread even while as many long renders run as the pool has threads.
TEST(QtImageThreadTest, LongWorkLeavesThePoolsThreadsToQtsOwnPieces) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    std::promise<void> releaseRenders;
    const std::shared_future<void> released = releaseRenders.get_future().share();
    std::atomic<int> rendering = 0;
    std::vector<std::thread> renders;
    for (int index = 0; index < threads; ++index) {
        renders.emplace_back([&rendering, released] {
            runOnQtImageThread([&rendering, released] {
                ++rendering;
                released.wait();
            });
        });
    }
    while (rendering < threads) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::vector<std::promise<void>> pieces(static_cast<std::size_t>(threads));
    std::vector<std::future<void>> piecesRun;
    for (std::promise<void>& piece : pieces) {
        piecesRun.push_back(piece.get_future());
        pool.start([&piece] { piece.set_value(); });
    }
    bool allRan = true;
    for (const std::future<void>& run : piecesRun) {
        allRan = allRan && run.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }
    releaseRenders.set_value();
    for (std::thread& render : renders) {
        render.join();
    }
    for (const std::future<void>& run : piecesRun) {
        run.wait();
    }
    EXPECT_TRUE(allRan) << "a piece waited for the long renders to end";
}

} // namespace
} // namespace Ferrowind

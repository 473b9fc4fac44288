/*
 * Checks SerialQueue. Dispatched tasks run one at a time, in order, on the queue's own thread, and
 * the destructor finishes every queued task before it returns. async returns a future that carries
 * either the task's result or its exception.
 */
#include <common/SerialQueue.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Ferrowind;

TEST(SerialQueueTest, RunsTasksOneAtATimeInOrderOnItsOwnThread) {
    SerialQueue queue("test.queue");
    std::vector<int> order; // touched only on the queue
    for (int i = 0; i < 100; ++i) {
        queue.dispatch([&order, &queue, i] {
            EXPECT_TRUE(queue.isCurrent());
            order.push_back(i);
        });
    }
    // This task is queued behind all 100 dispatched ones, so the copy it returns sees every push.
    // get() blocks until it has run.
    const std::vector<int> seen = queue.async([&order] { return order; }).get();
    ASSERT_EQ(seen.size(), 100U);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[i], i);
    }
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueTest, FinishesQueuedTasksBeforeItGoes) {
    int finished = 0;
    {
        SerialQueue queue("test.queue");
        for (int i = 0; i < 10; ++i) {
            queue.dispatch([&finished] { ++finished; });
        }
    }
    // finished can be read without a lock because the queue's destruction ran all ten tasks before
    // the scope ended.
    EXPECT_EQ(finished, 10);
}

TEST(SerialQueueTest, PassesAnExceptionOfATaskToItsFuture) {
    SerialQueue queue("test.queue");
    auto failing = queue.async([]() -> int { throw std::runtime_error("broken"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
    // A throwing task does not stop the queue's thread from taking later tasks.
    EXPECT_EQ(queue.async([] { return 7; }).get(), 7); // the queue goes on working
}

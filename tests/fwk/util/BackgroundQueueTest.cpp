/*
 * Checks that a background queue runs its jobs in the order posted, outlives a job that throws,
 * and finishes pending work when destroyed. Jobs append to a shared vector under a mutex, and
 * Flush waits for them before the test looks.
 */
#include "fwk/util/TBackgroundQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(BackgroundQueue, RunsInOrderSurvivesAFailingJobAndDrainsOnDestruction)
{
    // Declared outside the queue's block because the jobs hold references to both until the
    // queue's destructor has finished.
    std::mutex m;
    std::vector<int> ran;
    {
        MyUtils::TBackgroundQueue queue("testQueue");
        for (int i = 0; i < 50; ++i) {
            queue.Post([&, i] {
                if (i == 10)
                    throw std::runtime_error("job 10 fails");
                std::lock_guard<std::mutex> lock(m);
                ran.push_back(i);
            });
        }
        queue.Flush();
        {
            std::lock_guard<std::mutex> lock(m);
            // 50 jobs were posted and job 10 threw before its push_back, which leaves 49.
            ASSERT_EQ(ran.size(), 49u);
            for (std::size_t k = 1; k < ran.size(); ++k)
                EXPECT_LT(ran[k - 1], ran[k]);
        }
        for (int i = 50; i < 60; ++i)
            queue.Post([&, i] {
                std::lock_guard<std::mutex> lock(m);
                ran.push_back(i);
            });
    }
    // 49 from the first batch plus 10 from the second. No lock is needed once the queue is gone.
    EXPECT_EQ(ran.size(), 59u) << "jobs posted before destruction still run";
    EXPECT_EQ(ran.back(), 59);
}

TEST(BackgroundQueue, FlushWithoutJobsReturns)
{
    MyUtils::TBackgroundQueue queue("idle");
    queue.Flush();
}

} // namespace

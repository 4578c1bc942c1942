// Worker tasks: they run, they are waited for, failures come back, and destroying a task
// waits for its thread.
#include "common/TaskUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace octopad {
namespace {

TEST(TaskUtilsTest, RunsOnAnotherThreadAndWaitRethrows) {
    std::thread::id worker;
    TaskUtils::Task task = TaskUtils::DoAsync([&] { worker = std::this_thread::get_id(); });
    EXPECT_TRUE(task.Valid());
    task.Wait();
    EXPECT_TRUE(task.IsDone());
    EXPECT_FALSE(task.Valid());
    EXPECT_NE(worker, std::this_thread::get_id());

    TaskUtils::Task failing = TaskUtils::DoAsync([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(failing.Wait(), std::runtime_error);
    EXPECT_NO_THROW(failing.Wait()); // reported once
    EXPECT_THROW(TaskUtils::DoAsync(std::function<void()>{}), std::invalid_argument);
}

TEST(TaskUtilsTest, DestroyingOrReplacingATaskWaitsForItsThread) {
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    auto slow = [&] {
        while (!release.load())
            std::this_thread::yield();
        finished.fetch_add(1);
    };
    {
        TaskUtils::Task task = TaskUtils::DoAsync(slow);
        EXPECT_FALSE(task.IsDone());
        TaskUtils::Task other = std::move(task);
        EXPECT_FALSE(task.Valid());
        release.store(true);
        task = TaskUtils::DoAsync([&] { finished.fetch_add(1); });
        other = std::move(task); // waits for the slow one before taking the new one
        EXPECT_GE(finished.load(), 1);
    }
    EXPECT_EQ(finished.load(), 2); // the scope's end waited for the last one
}

} // namespace
} // namespace octopad

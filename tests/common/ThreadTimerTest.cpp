// The loop thread: deadline pacing against an injected clock (deterministic, no real waiting),
// pause and resume rules, and a pause that waits for the running tick. The threaded tests also
// run under the tsan preset.
#include "common/ThreadTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace octopad {
namespace {

using namespace std::chrono_literals;
using Clock = ThreadTimer::Clock;

// A clock that moves only when the action "works" or the loop "sleeps". Touched only by the
// loop thread between Resume and the end of PauseAndWait, which order it with the test thread.
struct FakeTime {
    Clock::time_point now{};
    std::vector<Clock::time_point> sleeps;
    ThreadTimer::TimeSource Source() {
        return {[this] { return now; },
                [this](Clock::time_point aDeadline) {
                    sleeps.push_back(aDeadline);
                    if (aDeadline > now) now = aDeadline;
                }};
    }
};

// The action pauses the timer itself; wait for that, then for the loop thread to end.
void WaitForSelfPause(ThreadTimer& aTimer) {
    while (aTimer.IsAlive())
        std::this_thread::yield();
    aTimer.PauseAndWait();
}

// Runs one tick per entry of aWork (the action takes that long) and returns each tick's start,
// relative to the first.
std::vector<std::chrono::nanoseconds> RunTicks(std::chrono::nanoseconds aPeriod,
                                               const std::vector<std::chrono::nanoseconds>& aWork) {
    FakeTime time;
    time.now = Clock::time_point(1h); // any origin
    const Clock::time_point origin = time.now;
    std::vector<std::chrono::nanoseconds> starts;
    ThreadTimer* self = nullptr;
    ThreadTimer timer(
        [&] {
            starts.push_back(time.now - origin);
            time.now += aWork[starts.size() - 1];
            if (starts.size() == aWork.size()) self->Pause();
        },
        aPeriod, time.Source());
    self = &timer;
    timer.Resume();
    WaitForSelfPause(timer);
    return starts;
}

TEST(ThreadTimerTest, TicksStartOnDeadlinesWhateverTheActionTakes) {
    // A 5 ms frame at 1/60 s: tick k starts at k/60 s, so the game runs at 60 frames a second.
    const std::chrono::nanoseconds period = ThreadTimer([] {}, 1.0f / 60.0f).Period();
    EXPECT_NEAR(static_cast<double>(period.count()), 1e9 / 60.0, 10.0);
    std::vector<std::chrono::nanoseconds> work(120, 5ms);
    std::vector<std::chrono::nanoseconds> starts = RunTicks(period, work);
    ASSERT_EQ(starts.size(), work.size());
    for (size_t k = 0; k < starts.size(); ++k)
        ASSERT_EQ(starts[k], static_cast<int64_t>(k) * period) << k;
}

TEST(ThreadTimerTest, LateTicksCatchUpButAStallRestartsTheSchedule) {
    struct Case {
        const char* name;
        std::vector<std::chrono::nanoseconds> work;
        std::vector<std::chrono::nanoseconds> starts;
    };
    const std::vector<Case> cases = {
        {"steady", {3ms, 3ms, 3ms, 3ms}, {0ms, 10ms, 20ms, 30ms}},
        {"work longer than the period", {12ms, 12ms, 3ms, 3ms}, {0ms, 12ms, 24ms, 30ms}},
        {"one slow tick is made up", {3ms, 15ms, 3ms, 3ms}, {0ms, 10ms, 25ms, 30ms}},
        // 90 ms behind is more than three periods: no burst of nine ticks, a new schedule.
        {"stall", {3ms, 100ms, 3ms, 3ms, 3ms}, {0ms, 10ms, 110ms, 120ms, 130ms}},
        {"three periods behind still catches up", {3ms, 40ms, 1ms, 1ms, 1ms}, {0ms, 10ms, 50ms, 51ms, 52ms}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunTicks(10ms, c.work), c.starts) << c.name;
}

TEST(ThreadTimerTest, PeriodFromSecondsAndBadArguments) {
    EXPECT_EQ(ThreadTimer([] {}, 0.025f).Period(), 25ms);
    EXPECT_THROW(ThreadTimer([] {}, 0.0f), std::invalid_argument);
    EXPECT_THROW(ThreadTimer([] {}, -1.0f), std::invalid_argument);
    EXPECT_THROW(ThreadTimer(ThreadTimer::Action{}, 0.025f), std::invalid_argument);
    ThreadTimer::TimeSource half{[] { return Clock::now(); }, {}};
    EXPECT_THROW(ThreadTimer([] {}, 10ms, half), std::invalid_argument);
}

TEST(ThreadTimerTest, ResumeWhileRunningAndPauseWhilePausedChangeNothing) {
    std::atomic<int> ticks{0};
    ThreadTimer timer([&] { ticks.fetch_add(1); }, 1ms);
    EXPECT_FALSE(timer.IsAlive());
    timer.Pause();
    timer.PauseAndWait();
    EXPECT_FALSE(timer.IsAlive());
    EXPECT_EQ(ticks.load(), 0); // never resumed: never ran
    timer.Resume();
    timer.Resume();
    EXPECT_TRUE(timer.IsAlive());
    while (ticks.load() < 3)
        std::this_thread::yield();
    timer.PauseAndWait();
    EXPECT_FALSE(timer.IsAlive());
    const int after = ticks.load();
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(ticks.load(), after); // stopped means stopped
}

TEST(ThreadTimerTest, PauseAndWaitReturnsOnlyAfterTheActionHasLeft) {
    std::atomic<bool> inAction{false};
    std::atomic<int> ticks{0};
    ThreadTimer timer(
        [&] {
            inAction.store(true);
            std::this_thread::sleep_for(2ms); // a frame in progress
            ticks.fetch_add(1);
            inAction.store(false);
        },
        1ms);
    for (int round = 0; round < 20; ++round) {
        timer.Resume();
        while (!inAction.load())
            std::this_thread::yield();
        timer.PauseAndWait();
        ASSERT_FALSE(inAction.load()) << round;
    }
}

TEST(ThreadTimerTest, QuickPauseAndResumeNeverRunTwoLoopsAtOnce) {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> ticks{0};
    ThreadTimer timer(
        [&] {
            int now = inside.fetch_add(1) + 1;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::yield();
            ticks.fetch_add(1);
            inside.fetch_sub(1);
        },
        100us);
    for (int i = 0; i < 2000; ++i) {
        timer.Resume();
        if (i % 3 == 0) std::this_thread::yield();
        timer.Pause();
    }
    timer.Resume();
    while (ticks.load() < 10)
        std::this_thread::yield();
    timer.PauseAndWait();
    EXPECT_EQ(most.load(), 1);
}

TEST(ThreadTimerTest, FailingActionDoesNotEndTheLoopAndActionMayPauseItself) {
    FakeTime time;
    int ticks = 0;
    ThreadTimer* self = nullptr;
    ThreadTimer timer(
        [&] {
            ++ticks;
            if (ticks == 5) self->PauseAndWait(); // from the loop thread: acts as Pause
            if (ticks % 2 == 1) throw std::runtime_error("frame failed");
        },
        10ms, time.Source());
    self = &timer;
    timer.Resume();
    WaitForSelfPause(timer);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(timer.FailedTicks(), 3u);
}

TEST(ThreadTimerTest, PauseWakesASleepingLoop) {
    // A period of an hour: without the wake-up, PauseAndWait would wait the hour out.
    std::atomic<int> ticks{0};
    ThreadTimer timer([&] { ticks.fetch_add(1); }, std::chrono::nanoseconds(1h));
    timer.Resume();
    while (ticks.load() < 1)
        std::this_thread::yield();
    timer.PauseAndWait();
    EXPECT_EQ(ticks.load(), 1);
}

} // namespace
} // namespace octopad

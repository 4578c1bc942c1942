// Runs an action over and over on a thread of its own, paced to a fixed period; the keypad's
// turbo repeat. Standard library only.
//
//   ThreadTimer(action, seconds)     period in seconds (1/60 for one NES frame per tick)
//   ThreadTimer(action, period, time) the same with an injected clock and sleeper (tests)
//   Resume()                          start the loop (nothing if it runs already)
//   Pause()                           ask the loop to stop; returns at once
//   PauseAndWait()                    stop and return only once the loop thread has ended, so
//                                     no action is running (snapshots are taken after this)
//   IsAlive()                         the loop should be running
//
// Pacing follows deadlines on a monotonic clock: tick k starts at start + k x period, so the
// tick rate does not depend on how long the action takes (a 5 ms frame at 1/60 s still gives
// 60 ticks a second). A tick that starts late runs at once; when the loop has fallen more than
// MAX_LAG_PERIODS behind (a stall: the host was suspended, a debugger stopped it) the schedule
// restarts from now instead of running a burst of ticks to catch up.
//
// Threads: Pause, Resume and PauseAndWait are called from one controlling thread (the engine's
// main thread); the action may call Pause itself. There is never more than one loop thread: a
// Resume that finds the previous loop thread still finishing its tick lets it run on. A pause
// wakes a sleeping loop at once. The destructor stops the loop and waits for it.
#pragma once

#include "common/IResumable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace octopad {

class ThreadTimer : public IResumable {
  public:
    using Action = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    // Injected time for deterministic tests. Both set: the loop reads `now` and calls
    // `sleepUntil(deadline)` instead of waiting itself. Both empty: the steady clock and an
    // interruptible wait.
    struct TimeSource {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
    };

    static constexpr int MAX_LAG_PERIODS = 3;

    ThreadTimer(Action aMainLoop, float aLoopInSec);
    ThreadTimer(Action aMainLoop, std::chrono::nanoseconds aPeriod, TimeSource aTime = {});
    ~ThreadTimer() override;
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    void Resume() override;
    void Pause() override;
    void PauseAndWait();

    bool IsAlive() const;
    std::chrono::nanoseconds Period() const { return _period; }
    uint64_t FailedTicks() const {
        return _failedTicks.load(std::memory_order_relaxed);
    } // actions that threw

  private:
    void LoopBody();
    Clock::time_point Now() const;
    void SleepUntil(Clock::time_point aDeadline);

    Action _mainLoopAction;
    std::chrono::nanoseconds _period;
    TimeSource _time;

    mutable std::mutex _mutex;
    std::condition_variable _wake; // a pause for the sleeping loop; the loop's end for waiters
    bool _isAlive = false;         // the loop should keep running
    bool _loopActive = false;      // a loop thread exists and has not yet decided to end
    std::thread _mainThread;       // the current (or last) loop thread
    std::thread::id _loopThreadId;
    std::atomic<uint64_t> _failedTicks{0};
};

} // namespace octopad

// Deadline-paced loop thread with pause, resume and a pause that waits.
#include "common/ThreadTimer.h"

#include <cassert>
#include <stdexcept>

namespace octopad {

namespace {
std::chrono::nanoseconds SecondsToPeriod(float aLoopInSec) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(aLoopInSec));
}
} // namespace

ThreadTimer::ThreadTimer(Action aMainLoop, float aLoopInSec)
    : ThreadTimer(std::move(aMainLoop), SecondsToPeriod(aLoopInSec)) {}

ThreadTimer::ThreadTimer(Action aMainLoop, std::chrono::nanoseconds aPeriod, TimeSource aTime)
    : _mainLoopAction(std::move(aMainLoop)), _period(aPeriod), _time(std::move(aTime)) {
    if (!_mainLoopAction) throw std::invalid_argument("ThreadTimer needs an action");
    if (_period <= std::chrono::nanoseconds::zero())
        throw std::invalid_argument("ThreadTimer period must be positive");
    if (static_cast<bool>(_time.now) != static_cast<bool>(_time.sleepUntil))
        throw std::invalid_argument("ThreadTimer time source needs both now and sleepUntil, or neither");
}

ThreadTimer::~ThreadTimer() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        assert(std::this_thread::get_id() != _loopThreadId &&
               "ThreadTimer destroyed from its own action; destroy it from the thread that resumes it");
    }
    PauseAndWait();
}

void ThreadTimer::Resume() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_isAlive) return;
    _isAlive = true;
    if (_loopActive) {
        // The previous loop thread is still in its tick (or its sleep): it finds the flag set
        // again and runs on, so a second loop never starts beside it.
        return;
    }
    // The old thread, if any, has decided to end and no longer touches our state.
    if (_mainThread.joinable()) _mainThread.join();
    _loopActive = true;
    _mainThread = std::thread(&ThreadTimer::LoopBody, this);
}

void ThreadTimer::Pause() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_isAlive) return;
    _isAlive = false;
    _wake.notify_all();
}

void ThreadTimer::PauseAndWait() {
    std::thread finished;
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _isAlive = false;
        _wake.notify_all();
        // The action itself asked: it cannot wait for its own end. The loop ends after it returns.
        if (_loopActive && std::this_thread::get_id() == _loopThreadId) return;
        _wake.wait(lock, [this] { return !_loopActive; });
        finished = std::move(_mainThread);
    }
    if (finished.joinable()) finished.join();
}

bool ThreadTimer::IsAlive() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _isAlive;
}

ThreadTimer::Clock::time_point ThreadTimer::Now() const {
    return _time.now ? _time.now() : Clock::now();
}

void ThreadTimer::SleepUntil(Clock::time_point aDeadline) {
    if (_time.sleepUntil) {
        _time.sleepUntil(aDeadline);
        return;
    }
    std::unique_lock<std::mutex> lock(_mutex);
    _wake.wait_until(lock, aDeadline, [this] { return !_isAlive; });
}

void ThreadTimer::LoopBody() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _loopThreadId = std::this_thread::get_id();
    }
    Clock::time_point deadline = Now();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_isAlive) {
                _loopActive = false;
                _loopThreadId = {};
                _wake.notify_all();
                return;
            }
        }
        try {
            _mainLoopAction();
        } catch (...) {
            // The action owns its failures (the play screen reports them); one that escapes must
            // not end the process from a background thread.
            _failedTicks.fetch_add(1, std::memory_order_relaxed);
        }
        deadline += _period;
        const Clock::time_point now = Now();
        if (now - deadline > MAX_LAG_PERIODS * _period) {
            deadline = now; // a stall: start the schedule again instead of a burst of ticks
        } else if (now < deadline) {
            SleepUntil(deadline);
        }
    }
}

} // namespace octopad

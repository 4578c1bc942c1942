// The held-button set of a keypad and its repeat timer: presses and releases from the main
// thread, one repeat event per held button every interval on the timer's thread while any
// button is held. The timer works on a copy of the set taken under the lock and re-checks,
// under the same lock that releases take, that a button is still held before repeating it:
// a released turbo button is never pressed again by a late tick.
#pragma once

#include "app/input/KeypadListener.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

namespace octopad {
class ThreadTimer;
}

namespace octopad::app {

class KeypadPresses {
  public:
    static constexpr int32_t DEFAULT_REPEAT_TIME = 100; // ms

    KeypadPresses();
    ~KeypadPresses(); // stops the timer and waits for a tick in flight
    KeypadPresses(const KeypadPresses&) = delete;
    KeypadPresses& operator=(const KeypadPresses&) = delete;

    void SetHandler(KeypadListener* aHandler);
    void SetRepeatTime(int32_t aMiliSecs);
    void OnKeyPressed(GameButton aButtonId);
    void OnKeyReleased(GameButton aButtonId);
    // Releases every held button (OnReleased for each), empties the set, disposes the timer.
    void ReleaseAll();
    // One repeat round (what the timer thread runs each interval).
    void OnTimedEvent();

    bool IsHeld(GameButton aButtonId) const;
    std::set<GameButton> Pressed() const;
    bool TimerRunning() const;

  private:
    void StartTimerIfNeeded();
    void StopTimer();

    mutable std::mutex _lock; // guards _pressedButtons and _keyHandler; held by each repeat
    std::set<GameButton> _pressedButtons;
    KeypadListener* _keyHandler = nullptr;
    int32_t _repeatDeltaMilis = DEFAULT_REPEAT_TIME;
    std::unique_ptr<ThreadTimer> _repeatTick; // main thread only
};

} // namespace octopad::app

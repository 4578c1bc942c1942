#include "app/input/KeypadPresses.h"

#include "common/ThreadTimer.h"

#include <vector>

namespace octopad::app {

KeypadPresses::KeypadPresses() = default;

KeypadPresses::~KeypadPresses() {
    StopTimer();
}

void KeypadPresses::SetHandler(KeypadListener* aHandler) {
    std::lock_guard<std::mutex> guard(_lock);
    _keyHandler = aHandler;
}

void KeypadPresses::SetRepeatTime(int32_t aMiliSecs) {
    _repeatDeltaMilis = aMiliSecs > 0 ? aMiliSecs : DEFAULT_REPEAT_TIME;
    if (_repeatTick) {
        // A new period takes effect at once: restart the timer with it.
        StopTimer();
        StartTimerIfNeeded();
    }
}

void KeypadPresses::OnKeyPressed(GameButton aButtonId) {
    KeypadListener* handler;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _pressedButtons.insert(aButtonId);
        handler = _keyHandler;
    }
    if (handler != nullptr) handler->OnPressed(aButtonId);
    StartTimerIfNeeded();
}

void KeypadPresses::OnKeyReleased(GameButton aButtonId) {
    KeypadListener* handler;
    bool empty;
    {
        // Under the lock that each repeat holds: once the button is out of the set no tick
        // can press it again, and a tick in flight has finished its OnRepeated.
        std::lock_guard<std::mutex> guard(_lock);
        _pressedButtons.erase(aButtonId);
        handler = _keyHandler;
        empty = _pressedButtons.empty();
    }
    if (handler != nullptr) handler->OnReleased(aButtonId);
    if (empty) StopTimer();
}

void KeypadPresses::ReleaseAll() {
    std::set<GameButton> held;
    KeypadListener* handler;
    {
        std::lock_guard<std::mutex> guard(_lock);
        held.swap(_pressedButtons);
        handler = _keyHandler;
    }
    StopTimer();
    if (handler != nullptr) {
        for (GameButton button : held)
            handler->OnReleased(button);
    }
}

void KeypadPresses::OnTimedEvent() {
    std::set<GameButton> snapshot;
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_keyHandler == nullptr) return;
        snapshot = _pressedButtons;
    }
    for (GameButton button : snapshot) {
        std::lock_guard<std::mutex> guard(_lock);
        if (_keyHandler == nullptr || !_pressedButtons.contains(button)) continue; // released meanwhile
        _keyHandler->OnRepeated(button);
    }
}

bool KeypadPresses::IsHeld(GameButton aButtonId) const {
    std::lock_guard<std::mutex> guard(_lock);
    return _pressedButtons.contains(aButtonId);
}

std::set<GameButton> KeypadPresses::Pressed() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _pressedButtons;
}

bool KeypadPresses::TimerRunning() const {
    return _repeatTick != nullptr;
}

void KeypadPresses::StartTimerIfNeeded() {
    if (_repeatTick) return;
    // The timer's first tick comes at once; the first repeat is one interval after the press.
    _repeatTick = std::make_unique<ThreadTimer>(
        [this, first = true]() mutable {
            if (first) {
                first = false;
                return;
            }
            OnTimedEvent();
        },
        std::chrono::milliseconds(_repeatDeltaMilis));
    _repeatTick->Resume();
}

void KeypadPresses::StopTimer() {
    if (!_repeatTick) return;
    _repeatTick->PauseAndWait(); // waits for a tick in flight
    _repeatTick.reset();
}

} // namespace octopad::app

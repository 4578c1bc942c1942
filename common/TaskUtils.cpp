// One thread per action, owned by the returned Task.
#include "common/TaskUtils.h"

#include <stdexcept>
#include <utility>

namespace octopad {

TaskUtils::Task& TaskUtils::Task::operator=(Task&& aOther) noexcept {
    if (this != &aOther) {
        // Assigning over a joinable std::thread would call std::terminate, so the old thread is
        // joined first; an error it left unclaimed is dropped with its state.
        if (_thread.joinable()) _thread.join();
        _thread = std::move(aOther._thread);
        _state = std::move(aOther._state);
    }
    return *this;
}

TaskUtils::Task::~Task() {
    if (_thread.joinable()) _thread.join();
}

bool TaskUtils::Task::IsDone() const {
    // A default-constructed or moved-from Task has no state and counts as done; the acquire pairs
    // with the worker's release store.
    return !_state || _state->done.load(std::memory_order_acquire);
}

void TaskUtils::Task::Wait() {
    if (_thread.joinable()) _thread.join();
    if (_state && _state->error) {
        // Taken out of the state, so a second Wait returns normally instead of throwing again.
        std::exception_ptr error = std::exchange(_state->error, nullptr);
        std::rethrow_exception(error);
    }
}

TaskUtils::Task TaskUtils::DoAsync(std::function<void()> aAction) {
    if (!aAction) throw std::invalid_argument("TaskUtils::DoAsync needs an action");
    Task task;
    task._state = std::make_shared<Task::State>();
    // The worker shares ownership of the state, so the Task can be moved while the action runs.
    task._thread = std::thread([state = task._state, action = std::move(aAction)]() mutable {
        try {
            action();
        } catch (...) {
            state->error = std::current_exception();
        }
        action = nullptr; // release what the action captured before reporting the end
        state->done.store(true, std::memory_order_release);
    });
    return task;
}

} // namespace octopad

// Runs one action once on a new thread: the snapshot save and load workers. Standard library
// only.
//
//   TaskUtils::DoAsync(action)   start the action on its own thread; returns at once
//   Task::Wait()                 block until the action has ended; rethrows what it threw
//   Task::IsDone()               the action has ended (never blocks)
//
// The returned Task owns the thread and waits for it when destroyed, so a worker never outlives
// the data it uses: keep the Task in the object whose state the action touches.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace octopad {

class TaskUtils {
  public:
    class Task {
      public:
        Task() = default;
        Task(Task&& aOther) noexcept = default;
        Task& operator=(Task&& aOther) noexcept; // waits for the task this one held
        ~Task();

        bool Valid() const { return _thread.joinable(); } // holds a thread not yet waited for
        bool IsDone() const;
        void Wait();

      private:
        friend class TaskUtils;
        struct State {
            std::atomic<bool> done{false};
            std::exception_ptr error; // written by the worker before `done`
        };
        std::thread _thread;
        std::shared_ptr<State> _state;
    };

    [[nodiscard]] static Task DoAsync(std::function<void()> aAction);
};

} // namespace octopad

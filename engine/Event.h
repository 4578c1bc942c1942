// A list of listeners called in the order they were added (button clicks, toggle changes,
// scene-loaded notices). Invoke works on a copy, so a listener may add or remove listeners.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace octopad::engine {

template <typename... Args> class Event {
  public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener aListener) {
        _listeners.push_back({++_nextId, std::move(aListener)});
        return _nextId;
    }
    void RemoveListener(int aId) {
        std::erase_if(_listeners, [aId](const Entry& e) { return e.id == aId; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(_listeners.size()); }

    void Invoke(Args... aArgs) const {
        const std::vector<Entry> copy = _listeners;
        for (const Entry& e : copy) {
            if (e.fn) e.fn(aArgs...);
        }
    }

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> _listeners;
    int _nextId = 0;
};

} // namespace octopad::engine

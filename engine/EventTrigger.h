// Pointer callbacks by kind: entries for pointer down, pointer up and drag, each called with
// the pointer's event (position in screen pixels). Entries run in the order they were added.
// The trigger handles only the kinds it has entries for, so a drag entry on a parent still
// hears drags that start on a child button.
#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"

namespace octopad::engine {

enum class EventTriggerType { PointerDown, PointerUp, Drag };

class EventTrigger : public Component {
  public:
    using Callback = std::function<void(const PointerEvent&)>;

    void AddEntry(EventTriggerType aType, Callback aCallback) {
        _entries.push_back({aType, std::move(aCallback)});
    }
    void Clear() { _entries.clear(); }
    int EntryCount() const { return static_cast<int>(_entries.size()); }

    unsigned HandledPointerEvents() const override;
    void OnPointerDown(const PointerEvent& aEvent) override { Run(EventTriggerType::PointerDown, aEvent); }
    void OnPointerUp(const PointerEvent& aEvent) override { Run(EventTriggerType::PointerUp, aEvent); }
    void OnDrag(const PointerEvent& aEvent) override { Run(EventTriggerType::Drag, aEvent); }

  private:
    struct Entry {
        EventTriggerType type;
        Callback callback;
    };
    void Run(EventTriggerType aType, const PointerEvent& aEvent);
    std::vector<Entry> _entries;
};

} // namespace octopad::engine

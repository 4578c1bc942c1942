// Pointer callbacks by kind.
#include "engine/EventTrigger.h"

namespace octopad::engine {

// Reports the pointer kinds its entries cover, and runs the matching ones over a copy of the list,
// so clearing the entries from a callback doesn't cut the current run short.
unsigned EventTrigger::HandledPointerEvents() const {
    unsigned kinds = 0;
    for (const Entry& e : _entries) {
        if (e.type == EventTriggerType::PointerDown) kinds |= kPointerDown;
        if (e.type == EventTriggerType::PointerUp) kinds |= kPointerUp;
        if (e.type == EventTriggerType::Drag) kinds |= kPointerDrag;
    }
    return kinds;
}

void EventTrigger::Run(EventTriggerType aType, const PointerEvent& aEvent) {
    const std::vector<Entry> copy = _entries; // a callback may add entries
    for (const Entry& e : copy) {
        // An empty callback is skipped here, though its kind still counts as handled.
        if (e.type == aType && e.callback) e.callback(aEvent);
    }
}

} // namespace octopad::engine

// What a pointer handler receives: which pointer (the mouse or one finger), where it is in
// screen pixels, where it went down and how far it moved since the last event.
#pragma once

#include "engine/Vec2.h"

namespace octopad::engine {

struct PointerEvent {
    static constexpr int kMouse = -1; // the mouse; fingers are 0, 1, 2, ... in order of touching

    int pointerId = kMouse;
    Vec2 position;      // screen pixels, origin top-left
    Vec2 pressPosition; // where this pointer went down
    Vec2 delta;         // movement since the previous event of this pointer
    Vec2 scroll;        // wheel notches for scroll events (y > 0: away from the user)
};

// Which pointer events a component handles; the hit-testing sends each kind to the nearest
// object (the one hit or an ancestor) that has a component handling it.
enum PointerEventKind : unsigned {
    kPointerDown = 1u << 0,
    kPointerUp = 1u << 1,
    kPointerClick = 1u << 2,
    kPointerDrag = 1u << 3,
    kPointerScroll = 1u << 4, // the mouse wheel over the object
    // A right click, or a press held still for Application::kLongPressSeconds (which then
    // releases without a click): the object's own actions (a menu, a question).
    kPointerContext = 1u << 5,
};

} // namespace octopad::engine

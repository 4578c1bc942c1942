// One input or window event as the main loop consumes it. The backend makes these from SDL's
// events; the test driver makes them directly, so both take the same path through the loop.
// Every field has its default, so an event is written with the fields it carries, e.g.
// AppEvent{.type = AppEvent::Type::Resize, .width = 800, .height = 600}.
#pragma once

#include "engine/ControllerInfo.h"
#include "engine/KeyEvent.h"
#include "engine/Vec2.h"

#include <string>
#include <vector>

namespace octopad::engine {

struct AppEvent {
    enum class Type {
        PointerDown,
        PointerMove,
        PointerUp,
        PointerCancel, // the pointer went away (finger lost); released without a click
        Wheel,         // the mouse wheel turned at position by wheel notches
        Key,
        Resize,     // width and height: the new screen size in pixels
        Background, // minimised or sent to the background by the system
        Foreground, // restored
        Quit,
        ControllerAdded,   // controller: the one plugged in (its slot is chosen by Application)
        ControllerRemoved, // controller.device: the one unplugged (its keys were released before)
        ContextClick,      // position: the secondary (right) mouse button went down there
        FilesDropped,      // files: the paths dropped onto the window together, in their order
    };

    Type type = Type::Quit;
    int pointerId = 0;
    Vec2 position{}; // screen pixels
    Vec2 wheel{};    // notches; y > 0 away from the user
    KeyEvent key{};
    int width = 0;
    int height = 0;
    ControllerInfo controller{};
    std::vector<std::string> files{};
};

} // namespace octopad::engine

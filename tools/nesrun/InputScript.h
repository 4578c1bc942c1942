// nesrun's joypad script: one event per line, "FRAME BUTTON down|up", BUTTON one of A B SELECT
// START UP DOWN LEFT RIGHT, with "2:" before it for joypad 2; "#" starts a comment. An event
// for frame F takes effect before the F-th frame runs (frames count from 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace octopad {

class NES;

class InputScript {
  public:
    struct Event {
        int64_t frame;
        int32_t controller; // 0 or 1
        int32_t button;     // Joypad::BUTTON_*
        bool down;
    };

    // Raises UsageError naming the file and the line of the first bad line.
    static InputScript parse(const std::string& aText, const std::string& aName);
    static InputScript load(const std::string& aPath);

    // Applies every event of frame aFrame (in the order of the script).
    void apply(NES& aNes, int64_t aFrame);

    const std::vector<Event>& events() const { return _events; }

  private:
    std::vector<Event> _events; // sorted by frame, script order kept within a frame
    size_t _next = 0;
};

} // namespace octopad

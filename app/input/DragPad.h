// The direction logic of the drag pad: which of eight directions (or none, inside the dead
// zone) a pointer offset from the pad's centre selects, where the knob sits for it, and the
// revert-then-new reporting of direction changes. Plain math, no engine: the DragPadControl
// component feeds it positions already converted into the pad parent's local space.
#pragma once

#include <cstdint>
#include <functional>

namespace octopad::app {

enum class DragDirect : int32_t {
    None = -1,
    Up = 0,
    UpRight = 1,
    Right = 2,
    DownRight = 3,
    Down = 4,
    DownLeft = 5,
    Left = 6,
    UpLeft = 7,
};

class DragPad {
  public:
    static constexpr float CIRCLE_D = 80.0f;       // knob offset for the straight directions
    static constexpr float CIRCLE_DX = 56.568542f; // CIRCLE_D / sqrt(2), for the diagonals
    static constexpr float DEAD_ZONE = 25.0f;      // radius that selects nothing

    struct Offset {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Direction for an offset from the centre, y pointing up (in the pad's design units).
    static DragDirect DirectionOf(float aDx, float aDy);
    // Knob offset from the centre for a direction (y up); (0, 0) for None.
    static Offset KnobOffset(DragDirect aDirect);

    // Selects the direction of an offset, reports a change and returns the knob offset.
    Offset OnButtonDrag(float aDx, float aDy);
    // Pointer up: back to the centre, reporting None.
    void OnRelease();
    // Reports a change: revert of the old direction first, then the new one (also None).
    void OnDragDirect(DragDirect aDirect);
    DragDirect Current() const { return _originDrag; }

    std::function<void(DragDirect)> DragEvent;
    std::function<void(DragDirect)> RevertDragEvent;

  private:
    DragDirect _originDrag = DragDirect::None;
};

} // namespace octopad::app

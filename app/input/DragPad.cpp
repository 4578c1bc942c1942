/*
 * Turns a drag offset into one of eight directions or None and reports changes. OnButtonDrag
 * classifies the offset, hands the direction to OnDragDirect and returns where the knob belongs;
 * OnRelease sends None the same way. _originDrag keeps the last direction reported, so moving
 * about within one sector fires no events.
 */
#include "app/input/DragPad.h"

#include <cmath>
#include <numbers>

namespace octopad::app {

DragDirect DragPad::DirectionOf(float aDx, float aDy) {
    const float distance = std::sqrt(aDx * aDx + aDy * aDy);
    if (!(distance >= DEAD_ZONE)) return DragDirect::None; // also catches NaN input
    // Signed angle from straight up, positive to the right: atan2(x, y) in degrees.
    const double angle = std::atan2(double(aDx), double(aDy)) * 180.0 / std::numbers::pi;
    // Sectors of 45 degrees centred on each direction; a boundary belongs to the smaller angle.
    if (angle > 157.5) return DragDirect::Down;
    if (angle > 112.5) return DragDirect::DownRight;
    if (angle > 67.5) return DragDirect::Right;
    // Equal positive aDx and aDy give 45 degrees and land here.
    if (angle > 22.5) return DragDirect::UpRight;
    if (angle > -22.5) return DragDirect::Up;
    if (angle > -67.5) return DragDirect::UpLeft;
    if (angle > -112.5) return DragDirect::Left;
    if (angle > -157.5) return DragDirect::DownLeft;
    // Down lies across the seam at 180 degrees, so it takes two tests: above 157.5, and here at
    // -157.5 or less.
    return DragDirect::Down;
}

DragPad::Offset DragPad::KnobOffset(DragDirect aDirect) {
    switch (aDirect) {
    case DragDirect::Up: return {0.0f, CIRCLE_D};
    case DragDirect::UpRight: return {CIRCLE_DX, CIRCLE_DX};
    case DragDirect::Right: return {CIRCLE_D, 0.0f};
    case DragDirect::DownRight: return {CIRCLE_DX, -CIRCLE_DX};
    case DragDirect::Down: return {0.0f, -CIRCLE_D};
    case DragDirect::DownLeft: return {-CIRCLE_DX, -CIRCLE_DX};
    case DragDirect::Left: return {-CIRCLE_D, 0.0f};
    case DragDirect::UpLeft: return {-CIRCLE_DX, CIRCLE_DX};
    default: return {};
    }
}

DragPad::Offset DragPad::OnButtonDrag(float aDx, float aDy) {
    const DragDirect direct = DirectionOf(aDx, aDy);
    OnDragDirect(direct);
    return KnobOffset(direct);
}

void DragPad::OnRelease() {
    OnDragDirect(DragDirect::None);
}

void DragPad::OnDragDirect(DragDirect aDirect) {
    if (aDirect == _originDrag) return;
    const DragDirect old = _originDrag;
    // Stored before the callbacks, so a handler that calls back in compares against the new
    // direction.
    _originDrag = aDirect;
    if (RevertDragEvent) RevertDragEvent(old);
    if (DragEvent) DragEvent(aDirect);
}

} // namespace octopad::app

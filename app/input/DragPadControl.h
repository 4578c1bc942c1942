// The drag pad: a round pad with a knob. A touch and drag on it selects one of eight
// directions by the pointer's place relative to the pad's centre (nothing inside the dead
// zone); the knob jumps to show it. The pointer is converted into the pad parent's local
// space through the engine's transform, so the directions are right wherever the pad sits
// and however it is scaled. Releasing anywhere (also outside the pad) reports None.
#pragma once

#include "app/input/DragPad.h"
#include "engine/Component.h"
#include "engine/Vec2.h"

#include <memory>

namespace octopad::engine {
class Button;
class Image;
class Sprite;
struct PointerEvent;
} // namespace octopad::engine

namespace octopad::app {

class DragPadControl : public engine::Component {
  public:
    static constexpr float CIRCLE_D = DragPad::CIRCLE_D;
    static constexpr float CIRCLE_DX = DragPad::CIRCLE_DX;

    // Builds the pad's objects on aPad (its rectangle already set) and adds the script.
    static DragPadControl& Build(engine::Object& aPad);

    void Start() override;
    // A position in the pad parent's local units.
    void OnButtonDrag(engine::Vec2 aNewPos);
    void OnDragDirect(DragDirect aDirect) { _pad.OnDragDirect(aDirect); }
    // Pointer up (or the keypad letting go): knob home, direction None.
    void Release();
    DragDirect Current() const { return _pad.Current(); }
    bool IsDragging() const { return _isDragging; }

    std::function<void(DragDirect)>& DragEvent() { return _pad.DragEvent; }
    std::function<void(DragDirect)>& RevertDragEvent() { return _pad.RevertDragEvent; }
    std::shared_ptr<engine::Sprite> ButtonUpSprite;
    std::shared_ptr<engine::Sprite> ButtonDownSprite;

  private:
    engine::Vec2 ToParent(const engine::PointerEvent& aEvent) const;
    DragPad _pad;
    engine::Button* _coreButton = nullptr;
    engine::Image* _coreImage = nullptr;
    engine::Vec2 _originPos;
    bool _isDragging = false;
    int _pointer = -2; // the pointer that drags the pad (a second finger is ignored)
};

} // namespace octopad::app

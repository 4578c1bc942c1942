// A scrolling view: its object is the visible window (it clips its children), and `content`,
// a child, is moved by dragging anywhere on it or by the mouse wheel, within the content's
// extent. Buttons inside keep working: a tap clicks them, a drag scrolls instead.
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace octopad::engine {

class ScrollRect : public Component {
  public:
    ObjectRef content; // a direct child; its size is what can be scrolled through
    bool vertical = true;
    bool horizontal = false;
    float wheelStep = 60.0f; // local units per wheel notch

    // How far the content is scrolled from its start (top-left), in local units, and the most.
    Vec2 Offset() const { return _offset; }
    Vec2 MaxOffset() const;
    void SetOffset(Vec2 aOffset); // clamped

    void Awake() override { GetObject().clipChildren = true; }
    void Update() override { SetOffset(_offset); } // follows content and view size changes
    unsigned HandledPointerEvents() const override { return kPointerDrag | kPointerScroll; }
    void OnDrag(const PointerEvent& aEvent) override;
    void OnScroll(const PointerEvent& aEvent) override;

  private:
    Vec2 _offset;
};

} // namespace octopad::engine

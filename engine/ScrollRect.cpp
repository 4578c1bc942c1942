// Scrolling views.
#include "engine/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace octopad::engine {

// Turns drags and wheel steps into an offset, limited to the part of the content that exceeds the
// view, and places the content from it. Both handlers and Update go through SetOffset, so the
// limit is applied again when sizes change.
Vec2 ScrollRect::MaxOffset() const {
    const Object* c = content.Get();
    if (!c) return {};
    const Vec2 view = GetObject().size;
    return {std::max(0.0f, c->size.x * std::fabs(c->localScale.x) - view.x),
            std::max(0.0f, c->size.y * std::fabs(c->localScale.y) - view.y)};
}

void ScrollRect::SetOffset(Vec2 aOffset) {
    const Vec2 most = MaxOffset();
    _offset = {horizontal ? std::clamp(aOffset.x, 0.0f, most.x) : 0.0f,
               vertical ? std::clamp(aOffset.y, 0.0f, most.y) : 0.0f};
    Object* c = content.Get();
    if (!c) return;
    // The content's top-left sits at the view's top-left, moved back by the offset.
    const Rect view = GetObject().LocalRect();
    // With view.x 0, pivot 0.5, width 400, scale 1 and offset 50, x becomes 150 and the content's
    // left edge lies at -50.
    c->localPosition = {view.x + c->pivot.x * c->size.x * c->localScale.x - _offset.x,
                        view.y + c->pivot.y * c->size.y * c->localScale.y - _offset.y};
}

void ScrollRect::OnDrag(const PointerEvent& aEvent) {
    // Dividing by the world scale gives local units: at scale 2 a drag of -30 raises the offset by
    // 15. A zero scale gives no movement.
    const Vec2 scale = GetObject().WorldTransform().scale;
    const Vec2 local{scale.x != 0 ? aEvent.delta.x / scale.x : 0,
                     scale.y != 0 ? aEvent.delta.y / scale.y : 0};
    SetOffset(_offset - local);
}

void ScrollRect::OnScroll(const PointerEvent& aEvent) {
    SetOffset({_offset.x - aEvent.scroll.x * wheelStep, _offset.y - aEvent.scroll.y * wheelStep});
}

} // namespace octopad::engine

// Drawing of sprites at an object's transform.
#include "engine/SpriteRenderer.h"

#include <cmath>

#include "engine/Painter.h"

namespace octopad::engine {

// Sizes a sprite in local units around its pivot, then maps that rectangle through the object's
// world transform to the area the painter fills.
Rect SpriteRenderer::LocalBounds() const {
    if (!sprite) return {};
    const Rect r = sprite->GetRect();
    const float w = r.w / sprite->PixelsPerUnit(), h = r.h / sprite->PixelsPerUnit();
    // A 32x16 rectangle at 16 pixels per unit with a centred pivot gives {-1, -0.5, 2, 1}.
    return {-sprite->Pivot().x * w, -sprite->Pivot().y * h, w, h};
}

void SpriteRenderer::Draw(Painter& aPainter) {
    if (!sprite || color.a <= 0.0f) return;
    const Transform2D t = GetObject().WorldTransform();
    const Rect lb = LocalBounds();
    const Vec2 a = t.Apply({lb.x, lb.y}), b = t.Apply({lb.x + lb.w, lb.y + lb.h});
    // A negative scale swaps the corners, so the smaller one and absolute sizes are taken; the
    // mirroring goes into the flags below, where a negative scale and a set flip cancel out.
    const Rect dst{std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    aPainter.DrawTexture(*sprite->GetTexture(), sprite->GetRect(), dst, color, (t.scale.x < 0) != flipX,
                         (t.scale.y < 0) != flipY);
}

} // namespace octopad::engine

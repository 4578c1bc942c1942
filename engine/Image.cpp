// Drawing of UI pictures: simple, fitted and nine-sliced.
#include "engine/Image.h"

#include <cmath>

#include "engine/Painter.h"

namespace octopad::engine {

// Draws a plain fill without a sprite, up to nine pieces for a sliced sprite with a border, and
// otherwise one stretched or fitted texture. Source rectangles come from the sprite and
// destinations from the object's screen rectangle, with the same tint on every piece.
void Image::Draw(Painter& aPainter) {
    Object& o = GetObject();
    const Color tint = color * transitionTint;
    if (tint.a <= 0.0f) return;
    const Rect screen = o.ScreenRect();
    if (screen.w <= 0 || screen.h <= 0) return;
    if (!sprite) {
        aPainter.FillRect(screen, tint);
        return;
    }
    const Transform2D t = o.WorldTransform();
    const bool flipX = t.scale.x < 0, flipY = t.scale.y < 0;
    Texture& tex = *sprite->GetTexture();
    const Rect src = sprite->GetRect();
    const Sprite::Border& b = sprite->GetBorder();
    const bool hasBorder = b.left > 0 || b.top > 0 || b.right > 0 || b.bottom > 0;

    // A Sliced image whose sprite has no border falls through to the single draw below, where
    // preserveAspect applies to it too.
    if (type == Type::Sliced && hasBorder) {
        // Border sizes in screen pixels, shrunk together if the rectangle is too small.
        const float sx = std::fabs(t.scale.x) * sliceScale, sy = std::fabs(t.scale.y) * sliceScale;
        float l = b.left * sx, r = b.right * sx, tp = b.top * sy, bt = b.bottom * sy;
        // Borders of 30 and 30 on a rectangle 40 wide give k = 40 / 60, so each becomes 20 and the
        // middle column has no width left.
        if (l + r > screen.w && l + r > 0) {
            const float k = screen.w / (l + r);
            l *= k;
            r *= k;
        }
        if (tp + bt > screen.h && tp + bt > 0) {
            const float k = screen.h / (tp + bt);
            tp *= k;
            bt *= k;
        }
        // Four edges per axis bound three columns and three rows: cell i runs from edge i to edge
        // i + 1, in the source and on the screen alike.
        const float sxs[4] = {src.x, src.x + b.left, src.x + src.w - b.right, src.x + src.w};
        const float sys[4] = {src.y, src.y + b.top, src.y + src.h - b.bottom, src.y + src.h};
        const float dxs[4] = {screen.x, screen.x + l, screen.x + screen.w - r, screen.x + screen.w};
        const float dys[4] = {screen.y, screen.y + tp, screen.y + screen.h - bt, screen.y + screen.h};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const Rect s{sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row]};
                const Rect d{dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]};
                // Leaves out cells with no area, such as those of a missing border or a squeezed
                // middle.
                if (s.w > 0 && s.h > 0 && d.w > 0 && d.h > 0) aPainter.DrawTexture(tex, s, d, tint);
            }
        }
        return;
    }
    Rect dst = screen;
    if (preserveAspect && src.w > 0 && src.h > 0) {
        // The smaller ratio keeps both sides inside: a 100x50 source in a 200x200 rectangle gives
        // k = 2, so it draws 200x100, moved down by 50.
        const float k = std::fmin(screen.w / src.w, screen.h / src.h);
        dst.w = src.w * k;
        dst.h = src.h * k;
        dst.x = screen.x + (screen.w - dst.w) * 0.5f;
        dst.y = screen.y + (screen.h - dst.h) * 0.5f;
    }
    aPainter.DrawTexture(tex, src, dst, tint, flipX, flipY);
}

} // namespace octopad::engine

// Canvas layout over the screen.
#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>

namespace octopad::engine {

// Derives one scale from the screen size and writes it to the canvas object, whose size becomes
// the screen divided by that scale, so both together cover the screen.
Vec2 Canvas::Size() const {
    return GetObject().size;
}

void Canvas::Layout(int aScreenWidth, int aScreenHeight) {
    const float w = static_cast<float>(std::max(1, aScreenWidth));
    const float h = static_cast<float>(std::max(1, aScreenHeight));
    float s = scaleFactor;
    if (scaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 &&
        referenceResolution.y > 0) {
        const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        const float lw = std::log2(w / referenceResolution.x);
        const float lh = std::log2(h / referenceResolution.y);
        // A 2160x1920 screen with a 1080x1920 reference and a match of 0.5 gives exp2(0.5), about
        // 1.41.
        s = std::exp2(lw + (lh - lw) * m);
    }
    if (integerScale && s > 1.0f) s = std::floor(s);
    // The negated test also catches NaN.
    if (!(s > 0.0f)) s = 1.0f;
    _effective = s;
    Object& o = GetObject();
    o.localPosition = {0, 0};
    o.localScale = {s, s};
    o.pivot = {0, 0};
    o.size = {w / s, h / s};
}

} // namespace octopad::engine

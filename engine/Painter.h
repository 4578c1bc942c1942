// What drawing components draw with: solid rectangles and textured quads in screen pixels,
// and a clip stack. The backend's renderer implements it; components never see SDL.
#pragma once

#include "engine/Color.h"
#include "engine/Vec2.h"

namespace octopad::engine {

class Texture;

class Painter {
  public:
    virtual ~Painter() = default;
    virtual void FillRect(const Rect& aScreen, const Color& aColor) = 0;
    // aSource in texture pixels; aScreen in screen pixels; the flips mirror the picture.
    virtual void DrawTexture(Texture& aTexture, const Rect& aSource, const Rect& aScreen, const Color& aTint,
                             bool aFlipX = false, bool aFlipY = false) = 0;
    virtual void PushClip(const Rect& aScreen) = 0; // intersected with the current clip
    virtual void PopClip() = 0;
};

} // namespace octopad::engine

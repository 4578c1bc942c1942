// A sprite: a rectangle of a texture with a pivot and a pixels-per-unit ratio, and an
// optional border for nine-slice drawing (corners keep their size, edges and middle stretch).
#pragma once

#include <memory>

#include "engine/Texture.h"
#include "engine/Vec2.h"

namespace octopad::engine {

// Nine-slice border widths in texture pixels.
struct SpriteBorder {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class Sprite {
  public:
    using Border = SpriteBorder;

    // aRect in texture pixels (top-left origin); aPivot 0..1 from the top-left.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> aTexture, Rect aRect,
                                          Vec2 aPivot = {0.5f, 0.5f}, float aPixelsPerUnit = 1.0f,
                                          Border aBorder = {});
    // A sprite over the whole texture.
    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> aTexture, Vec2 aPivot = {0.5f, 0.5f},
                                         float aPixelsPerUnit = 1.0f, Border aBorder = {});

    const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
    const Rect& GetRect() const { return _rect; }
    Vec2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    const Border& GetBorder() const { return _border; }

    Sprite(std::shared_ptr<Texture> aTexture, Rect aRect, Vec2 aPivot, float aPixelsPerUnit, Border aBorder);

  private:
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vec2 _pivot;
    float _pixelsPerUnit;
    Border _border;
};

} // namespace octopad::engine

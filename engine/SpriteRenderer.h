// Draws a sprite at the object's transform: the sprite's pixels divided by its pixels per
// unit give its size in local units, placed by the sprite's pivot at the object's origin.
// A negative scale (or flipX/flipY) mirrors it. Does not catch pointers.
#pragma once

#include <memory>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Sprite.h"

namespace octopad::engine {

class SpriteRenderer : public Component {
  public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::shared_ptr<Sprite> aSprite) : sprite(std::move(aSprite)) {}

    std::shared_ptr<Sprite> sprite;
    Color color;
    bool flipX = false;
    bool flipY = false;

    // The sprite's rectangle in the object's local units.
    Rect LocalBounds() const;
    void Draw(Painter& aPainter) override;
};

} // namespace octopad::engine

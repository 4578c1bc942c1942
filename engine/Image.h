// A UI picture: draws its sprite stretched over the object's rectangle (or nine-sliced, or
// fitted keeping its proportions), tinted by `color`; with no sprite it fills the rectangle
// with `color`. It catches pointers unless raycastTarget is off, so a panel behind a dialog
// keeps touches from the buttons under it.
#pragma once

#include <memory>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Sprite.h"

namespace octopad::engine {

class Image : public Component {
  public:
    enum class Type { Simple, Sliced };

    Image() = default;
    explicit Image(std::shared_ptr<Sprite> aSprite) : sprite(std::move(aSprite)) {}
    explicit Image(Color aColor) : color(aColor) {}

    std::shared_ptr<Sprite> sprite;
    Color color;
    Type type = Type::Simple;
    bool preserveAspect = false; // Simple only: fit inside the rectangle, centred
    float sliceScale = 1.0f;     // Sliced: border pixels to local units
    bool raycastTarget = true;

    // Set by Button and Toggle for their pressed and disabled looks; multiplies `color`.
    Color transitionTint;

    int RaycastVote() const override { return raycastTarget ? 1 : -1; }
    void Draw(Painter& aPainter) override;
};

} // namespace octopad::engine

// Sprites over textures.
#include "engine/Sprite.h"

#include <cassert>

namespace octopad::engine {

// Ties a texture to the rectangle, pivot and border used to draw it. Create and Whole return null
// for a null texture before the constructor's assert is reached, and a pixels-per-unit ratio that
// is not positive becomes 1, so dividing by it stays defined.
Sprite::Sprite(std::shared_ptr<Texture> aTexture, Rect aRect, Vec2 aPivot, float aPixelsPerUnit,
               Border aBorder)
    : _texture(std::move(aTexture)), _rect(aRect), _pivot(aPivot),
      _pixelsPerUnit(aPixelsPerUnit > 0 ? aPixelsPerUnit : 1.0f), _border(aBorder) {
    assert(_texture && "Sprite::Create needs a texture; make one with Texture::Create");
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> aTexture, Rect aRect, Vec2 aPivot,
                                       float aPixelsPerUnit, Border aBorder) {
    if (!aTexture) return nullptr;
    return std::make_shared<Sprite>(std::move(aTexture), aRect, aPivot, aPixelsPerUnit, aBorder);
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> aTexture, Vec2 aPivot, float aPixelsPerUnit,
                                      Border aBorder) {
    if (!aTexture) return nullptr;
    // The size must be read before the next line moves aTexture away.
    const Rect r{0, 0, static_cast<float>(aTexture->Width()), static_cast<float>(aTexture->Height())};
    return Create(std::move(aTexture), r, aPivot, aPixelsPerUnit, aBorder);
}

} // namespace octopad::engine

// A canvas sits on a root object and lays it out over the whole screen. Its children are
// placed in canvas units: one unit is `ScaleFactor()` screen pixels. With
// ScaleWithScreenSize the factor follows the screen so that the reference resolution fits
// (matchWidthOrHeight 0 matches the width, 1 the height, between: a logarithmic blend).
#pragma once

#include "engine/Component.h"
#include "engine/Vec2.h"

namespace octopad::engine {

class Canvas : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;             // used as is by ConstantPixelSize
    Vec2 referenceResolution{1080, 1920}; // for ScaleWithScreenSize
    float matchWidthOrHeight = 0.0f;      // 0 width .. 1 height
    bool integerScale = false;            // round a factor above 1 down to a whole number (crisp pixel art)
    int sortingOrder = 0;                 // canvases with a higher order draw on top

    // The factor in effect after the last layout.
    float ScaleFactor() const { return _effective; }
    // Size of the canvas in canvas units (the screen divided by the factor).
    Vec2 Size() const;

    // Called by the application's layout pass with the screen size in pixels.
    void Layout(int aScreenWidth, int aScreenHeight);

  private:
    float _effective = 1.0f;
};

} // namespace octopad::engine

// Layout arithmetic of the play screen: the picture's scale (the height of the layout less a
// margin in landscape, its width less a margin in portrait, capped at 55 % of the other
// side and, in landscape, leaving SIDE_MIN on each side) by the scaling mode, and where the
// picture and the keypad's button groups go. Fit: the largest scale, whole multiples from 2 up so
// every console pixel is the same size; Integer: whole multiples only (from 1 up; a window too
// small for 1 still gets a smaller picture); PixelAspect: as Fit, with each console pixel 8/7 as
// wide as it is high, as a television showed it (the scale is then the height's). Coordinates:
// canvas units, origin top-left, y down. A tiny or zero-sized window gives small positive sizes,
// never negative ones.
#pragma once

#include <string>

namespace octopad::app {

class PlayLayout {
  public:
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
    };

    static constexpr float PICTURE_W = 256.0f;
    static constexpr float PICTURE_H = 240.0f;
    static constexpr float MIN_SCALE = 0.05f;
    static constexpr float SIDE_MIN = 150.0f; // landscape: the least width beside the picture
    static constexpr float PIXEL_ASPECT = 8.0f / 7.0f;

    enum class Scaling { Fit, Integer, PixelAspect };
    // The stored names of the modes ("fit", "integer", "8:7") and back (Fit for an unknown one).
    static const char* ScalingName(Scaling aScaling);
    static Scaling ScalingOf(const std::string& aName);

    // The picture's scale for a layout of aWidth x aHeight; aLandscape as the device reports it.
    static float PictureScale(float aWidth, float aHeight, bool aLandscape, Scaling aScaling = Scaling::Fit);

    PlayLayout(float aWidth, float aHeight, Scaling aScaling = Scaling::Fit);

    bool Landscape() const { return _landscape; }
    float Scale() const { return _scale; }   // of the picture's height
    float ScaleX() const { return _scaleX; } // of its width (wider with PixelAspect)
    const Rect& Picture() const { return _picture; }
    const Rect& DirectionGroup() const { return _direction; } // square: drag pad / arrows
    const Rect& ActionGroup() const { return _action; }       // square: A, B, turbo A, turbo B
    const Rect& StartSelectGroup() const { return _startSelect; }
    const Rect& FunctionGroup() const { return _function; }

  private:
    bool _landscape;
    float _scale, _scaleX;
    Rect _picture, _direction, _action, _startSelect, _function;
};

} // namespace octopad::app

// Layout arithmetic of the play screen: the picture's scale (the height of the layout less a
// margin in landscape, its width less a margin in portrait, capped at 55 % of the other
// side and, in landscape, leaving SIDE_MIN on each side, integer when it is 2 or more so every console pixel
// is the same size) and where the picture and the keypad's button groups go. Coordinates: canvas units,
// origin top-left, y down. A tiny or zero-sized window gives small positive sizes, never negative ones.
#pragma once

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

    // The picture's scale for a layout of aWidth x aHeight; aLandscape as the device reports it.
    static float PictureScale(float aWidth, float aHeight, bool aLandscape);

    PlayLayout(float aWidth, float aHeight);

    bool Landscape() const { return _landscape; }
    float Scale() const { return _scale; }
    const Rect& Picture() const { return _picture; }
    const Rect& DirectionGroup() const { return _direction; } // square: drag pad / arrows
    const Rect& ActionGroup() const { return _action; }       // square: A, B, turbo A, turbo B
    const Rect& StartSelectGroup() const { return _startSelect; }
    const Rect& FunctionGroup() const { return _function; }

  private:
    bool _landscape;
    float _scale;
    Rect _picture, _direction, _action, _startSelect, _function;
};

} // namespace octopad::app

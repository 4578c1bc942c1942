// Our button and control pictures, drawn in code as small pixel-art images (shown with
// nearest-neighbour scaling, so they stay crisp at any size). Each picture is raw bytes in
// A, R, G, B order, ready for a texture upload.
#pragma once

#include "app/ui/Theme.h"

#include <cstdint>
#include <vector>

namespace octopad::app {

class PixelArt {
  public:
    struct Picture {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> argb; // width * height * 4 bytes, top row first

        void Fill(Rgb aColor, uint8_t aAlpha = 0xFF);
        void Set(int32_t aX, int32_t aY, Rgb aColor, uint8_t aAlpha = 0xFF);
        uint32_t At(int32_t aX, int32_t aY) const; // 0xAARRGGBB, 0 outside
    };

    enum class Arrow { Up, Down, Left, Right };

    static Picture Blank(int32_t aWidth, int32_t aHeight);
    // A round face button (A, B, turbo) in released or pressed state.
    static Picture RoundButton(Rgb aFace, Rgb aDark, bool aPressed);
    // A pill (start, select, function keys, screen buttons).
    static Picture PillButton(Rgb aFace, Rgb aDark, bool aPressed);
    // A square direction key with an arrow.
    static Picture ArrowButton(Arrow aArrow, bool aPressed);
    // The drag pad's ring with its direction marks, and its knob.
    static Picture DragPadBase();
    static Picture DragKnob(bool aPressed);
    // A free save slot: dashed frame with a plus.
    static Picture FreeSlot();
    // In place of a picture that is missing or does not decode: a frame crossed out.
    static Picture NoPicture();
    // A save slot whose file is empty or damaged: a dashed frame crossed out in the danger colour.
    static Picture DamagedSlot();
    // An on/off switch.
    static Picture Switch(bool aOn);
    // A one-colour square (panels and backgrounds, tinted by the image colour).
    static Picture Solid(Rgb aColor);
};

} // namespace octopad::app

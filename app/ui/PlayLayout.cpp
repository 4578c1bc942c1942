#include "app/ui/PlayLayout.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

const char* PlayLayout::ScalingName(Scaling aScaling) {
    switch (aScaling) {
    case Scaling::Integer: return "integer";
    case Scaling::PixelAspect: return "8:7";
    case Scaling::Fit: break;
    }
    return "fit";
}

PlayLayout::Scaling PlayLayout::ScalingOf(const std::string& aName) {
    if (aName == "integer") return Scaling::Integer;
    if (aName == "8:7") return Scaling::PixelAspect;
    return Scaling::Fit;
}

float PlayLayout::PictureScale(float aWidth, float aHeight, bool aLandscape, Scaling aScaling) {
    const float w = std::max(aWidth, 0.0f);
    const float h = std::max(aHeight, 0.0f);
    // The picture's width in units of its height's scale.
    const double pictureW = aScaling == Scaling::PixelAspect ? PICTURE_W * double(PIXEL_ASPECT) : PICTURE_W;
    float s;
    if (aLandscape) {
        s = (h - 20.0f) / PICTURE_H;
        if (double(s) * pictureW > double(w) * 0.55) s = float(w * 0.55 / pictureW);
        // Each side keeps at least SIDE_MIN for the keypad's groups (their captions stay one
        // screen pixel per font pixel however small the buttons get).
        if (s * pictureW > w - 2 * SIDE_MIN && w > 3 * SIDE_MIN) s = float((w - 2 * SIDE_MIN) / pictureW);
    } else {
        s = float((w - 20.0f) / pictureW);
        if (double(s) * PICTURE_H > double(h) * 0.55) s = float(h * 0.55 / PICTURE_H);
    }
    if (!(s >= MIN_SCALE)) return MIN_SCALE; // tiny window (or NaN): keep it drawable
    // Nearest-neighbour scaling: at 2x and above whole multiples keep every pixel square (every
    // line the same height with the pixel aspect); Integer holds to them from 1x.
    if (s >= 2.0f || (aScaling == Scaling::Integer && s >= 1.0f)) s = std::floor(s);
    return s;
}

PlayLayout::PlayLayout(float aWidth, float aHeight, Scaling aScaling) {
    const float w = std::max(aWidth, 1.0f);
    const float h = std::max(aHeight, 1.0f);
    _landscape = h < w;
    _scale = PictureScale(w, h, _landscape, aScaling);
    _scaleX = aScaling == Scaling::PixelAspect ? _scale * PIXEL_ASPECT : _scale;
    const float pw = PICTURE_W * _scaleX;
    const float ph = PICTURE_H * _scale;
    const float margin = std::max(std::min(w, h) * 0.02f, 2.0f);
    if (!_landscape) {
        _picture = {(w - pw) / 2, margin, pw, ph};
        const float funcH = std::clamp(h * 0.06f, std::min(26.0f, h * 0.08f), 64.0f);
        _function = {margin, _picture.y + ph + margin, w - 2 * margin, funcH};
        const float top = _function.y + funcH + margin;
        const float rest = std::max(h - top - margin, 4.0f);
        // (at least 24 pixels high while there is room: smaller, SELECT and START would not fit
        // their captions, which stay one screen pixel per font pixel)
        const float ssH = std::clamp(rest * 0.16f, std::min(24.0f, rest * 0.3f), 56.0f);
        const float side = std::max(std::min({rest - ssH - margin, (w - 3 * margin) / 2, w * 0.46f}), 2.0f);
        const float groupsY = top + std::max((rest - ssH - margin - side) / 2, 0.0f);
        _direction = {margin * 1.5f, groupsY, side, side};
        _action = {w - margin * 1.5f - side, groupsY, side, side};
        const float ssW = std::min(w * 0.5f, ssH * 5.0f);
        _startSelect = {(w - ssW) / 2, h - margin - ssH, ssW, ssH};
    } else {
        _picture = {(w - pw) / 2, (h - ph) / 2, pw, ph};
        const float sideW = std::max(_picture.x - 2 * margin, 2.0f);
        const float funcH = std::clamp(h * 0.09f, 8.0f, 64.0f);
        // The three function buttons across the top of the left side.
        _function = {margin, margin, sideW, funcH};
        const float ssH = std::clamp(h * 0.09f, 4.0f, 56.0f);
        const float side = std::max(std::min(sideW, h - funcH - ssH - 4 * margin), 2.0f);
        const float groupsY = funcH + 2 * margin + std::max((h - funcH - ssH - 4 * margin - side) / 2, 0.0f);
        _direction = {margin + (sideW - side) / 2, groupsY, side, side};
        const float rightX = _picture.x + pw + margin;
        _action = {rightX + (sideW - side) / 2, groupsY, side, side};
        // Select and Start under the action buttons, where the right thumb rests.
        _startSelect = {rightX, h - margin - ssH, sideW, ssH};
    }
    // A window smaller than the margins: keep every group at least one unit big and on screen.
    for (Rect* r : {&_picture, &_direction, &_action, &_startSelect, &_function}) {
        r->w = std::max(r->w, 1.0f);
        r->h = std::max(r->h, 1.0f);
        r->x = std::max(r->x, 0.0f);
        r->y = std::max(r->y, 0.0f);
    }
}

} // namespace octopad::app

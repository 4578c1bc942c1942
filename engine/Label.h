// Text in Octopad's pixel font, placed inside the object's rectangle by its alignment. One
// font pixel is `pixelSize` local units, rounded to whole screen pixels so text stays crisp.
// An optional drop shadow (one font pixel down and right) keeps text readable on pictures.
#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Component.h"

namespace octopad::engine {

class Label : public Component {
  public:
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Middle, Bottom };

    Label() = default;
    explicit Label(std::string aText, float aPixelSize = 2.0f, Color aColor = Color::White())
        : text(std::move(aText)), color(aColor), pixelSize(aPixelSize) {}

    std::string text;
    Color color;
    float pixelSize = 2.0f;
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool wrap = false;             // wrap at the rectangle's width
    Color shadow = Color::Clear(); // alpha 0: no shadow
    bool raycastTarget = false;    // text lets pointers through to what is behind

    // Size of the text in local units as it would be drawn (for layout).
    Vec2 PreferredSize() const;
    int RaycastVote() const override { return raycastTarget ? 1 : 0; }
    void Draw(Painter& aPainter) override;
};

} // namespace octopad::engine
